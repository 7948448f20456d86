#pragma once

#include <QString>
#include <QStringList>

namespace ZnTest {

// Makes the test's own application directory (ZNCG_APP_DIR) empty and copies
// the shipped data files ("hlsl/", ...) into it from the build's program
// folder (ZN_DATA_DIR); "zncg.db" comes fresh from the schema (ZN_SCHEMA_DB),
// never from the program folder, whose copy the editor changes. Returns the
// directory.
QString PrepareAppDir(const QStringList& dataFiles = {QStringLiteral("zncg.db"),
                                                      QStringLiteral("hlsl")});

}  // namespace ZnTest
