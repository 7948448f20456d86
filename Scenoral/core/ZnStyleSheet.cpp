#include "ZnStyleSheet.h"

#include <platform/AppDir.h>

#include <QFile>
#include <QWidget>

QString ReadEditorStyleSheet(const QString& file) {
  QFile qss(ZnPlatform::AppFilePath(QStringLiteral("qss/") + file));
  if (!qss.open(QIODevice::ReadOnly))
    return QString();
  // Our sheets are UTF-8 whatever the locale.
  return QString::fromUtf8(qss.readAll());
}

void ApplyOwnStyleSheet(QWidget* widget) {
  const QString style = ReadEditorStyleSheet(QStringLiteral("default.qss"));
  if (!style.isEmpty())
    widget->setStyleSheet(style);
}
