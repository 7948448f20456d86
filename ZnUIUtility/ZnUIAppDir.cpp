/*
 * Finds the data folder: the environment override first, then the program's folder, and the
 * working directory without an application object.
 */
#include "ZnUIAppDir.h"

#include <QCoreApplication>
#include <QDir>

namespace ZnUI {

QString appDir() {
  const QByteArray overridden = qgetenv("ZNCG_APP_DIR");
  if (!overridden.isEmpty())
    return QDir::cleanPath(QString::fromLocal8Bit(overridden));
  if (QCoreApplication::instance())
    return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

}  // namespace ZnUI
