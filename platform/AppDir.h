#pragma once

#include <QString>

namespace ZnPlatform {

// The folder that holds "config.ini", "zncg.db", "log", "CGPublichTemp" and
// the data files. Defaults to the program's folder; the environment variable
// ZNCG_APP_DIR overrides it so that every test gets a folder of its own.
QString AppDir();

// AppDir() joined with a relative path, with forward slashes.
QString AppFilePath(const QString& relative);

}  // namespace ZnPlatform
