#include "ZnStyleSheet.h"

#include <platform/AppDir.h>

#include <QApplication>
#include <QFile>
#include <QPalette>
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

void ApplyEditorPalette() {
  // Our sheets give text rgb(210, 210, 210): these backgrounds keep it and
  // the palette's own texts above 4.5:1, and white on the highlight too.
  const QColor window(70, 70, 70);
  const QColor base(50, 50, 50);
  const QColor text(220, 220, 220);
  QPalette palette(window, window);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, QColor(58, 58, 58));
  palette.setColor(QPalette::Window, window);
  // Buttons and header sections are drawn lighter than this at their top.
  palette.setColor(QPalette::Button, QColor(56, 56, 56));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
  palette.setColor(QPalette::Highlight, QColor(0xcc, 0x44, 0x00));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(0xff, 0xa0, 0x70));
  palette.setColor(QPalette::LinkVisited, QColor(0xff, 0xa0, 0x70));
  palette.setColor(QPalette::ToolTipBase, QColor(50, 50, 50));
  palette.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, QColor(130, 130, 130));
  palette.setColor(QPalette::Disabled, QPalette::Base, window);
  QApplication::setPalette(palette);
}
