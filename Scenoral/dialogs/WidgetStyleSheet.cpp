/*
 * Turns a sheet name into a file path and hands that file's text to a non-null widget.
 */
#include "WidgetStyleSheet.h"

#include <platform/AppDir.h>

#include <QFile>
#include <QWidget>

void loadWidgetStyleSheet(QWidget* widget, const QString& name) {
  QFile file(ZnPlatform::AppFilePath(QStringLiteral("qss/") + name));
  if (!widget || !file.open(QIODevice::ReadOnly))
    return;
  widget->setStyleSheet(QString::fromUtf8(file.readAll()));
}
