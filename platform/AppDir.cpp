/*
 * Finds the data folder afresh on each call: the environment override first, then the program's
 * folder, then the working directory.
 */
#include "AppDir.h"

#include <QCoreApplication>
#include <QDir>

namespace ZnPlatform {

QString AppDir() {
  const QByteArray overridden = qgetenv("ZNCG_APP_DIR");
  if (!overridden.isEmpty()) {
    return QDir::cleanPath(QString::fromLocal8Bit(overridden));
  }
  // applicationDirPath() needs an existing application object.
  if (QCoreApplication::instance()) {
    return QCoreApplication::applicationDirPath();
  }
  return QDir::currentPath();
}

QString AppFilePath(const QString& relative) {
  return AppDir() + QLatin1Char('/') + relative;
}

}  // namespace ZnPlatform
