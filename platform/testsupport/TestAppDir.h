#pragma once

#include <QString>
#include <QStringList>

namespace ZnTest {

// Makes the test's own application directory (ZNCG_APP_DIR) empty and copies
// the shipped data files ("zncg.db", "hlsl/", ...) into it from the build's
// program folder (ZN_DATA_DIR). Returns the directory.
QString PrepareAppDir(const QStringList& dataFiles = {QStringLiteral("zncg.db"),
                                                      QStringLiteral("hlsl")});

}  // namespace ZnTest
