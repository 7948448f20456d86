/*
 * Installs and removes the process's crash reporter, which writes its dumps to a folder below the
 * user's cache directory. start() creates that folder before handing its path to the platform's
 * CrashHandler. stop() and isRunning() only forward to it, so the object holds no state of its own
 * and the platform's answer is the one that counts.
 */
#include "ZnExceptionHandler.h"

#include "Dump/ZnLog.h"

#include <platform/crash/CrashHandler.h>

#include <QDir>
#include <QStandardPaths>

namespace {

// The custom entries that travel with every dump.
const char* const kProductEntry = "Scenoral";
const char* const kVersionEntry = "1.0";
const char* const kDumpFolderPattern = "%1/dumps/ZnCG/%2";
constexpr int kDumpFolderNumber = 64;

}  // namespace

ZnExceptionHandler* ZnExceptionHandler::instance() {
  // Until exit: a crash at any time of the process is reported.
  using Handler = ZnPlatform::ProcessObject<ZnExceptionHandler, ZnPlatform::Lifetime::UntilExit>;
  return Handler::Get([] { return new ZnExceptionHandler; });
}

QString ZnExceptionHandler::DumpFolder() {
  return QString::fromLatin1(kDumpFolderPattern)
      .arg(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
      .arg(kDumpFolderNumber);
}

bool ZnExceptionHandler::start() {
  const QString folder = DumpFolder();
  // Creates missing parents as well, and succeeds when the folder is already there.
  QDir().mkpath(folder);
  if (!ZnPlatform::CrashHandler::Install(folder, QString::fromLatin1(kProductEntry),
                                         QString::fromLatin1(kVersionEntry))) {
    ZN_LOG("g_pstHandler is NULL");
    return false;
  }
  return true;
}

void ZnExceptionHandler::stop() {
  ZnPlatform::CrashHandler::Uninstall();
}

bool ZnExceptionHandler::isRunning() const {
  return ZnPlatform::CrashHandler::IsInstalled();
}
