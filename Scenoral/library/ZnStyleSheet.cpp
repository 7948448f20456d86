/*
 * Reads the style text afresh on each call and applies it just when there is some, so an
 * unreadable file leaves the widget's present style alone.
 */
#include "ZnStyleSheet.h"

#include <platform/AppDir.h>

#include <QFile>
#include <QWidget>

QString ReadStyleFile(const QString& file) {
  QFile qss(ZnPlatform::AppFilePath(QStringLiteral("qss/") + file));
  if (!qss.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(qss.readAll());
}

void ApplyOwnStyleSheet(QWidget* widget) {
  const QString style = ReadStyleFile(QStringLiteral("default.qss"));
  if (!style.isEmpty())
    widget->setStyleSheet(style);
}
