/*
 * Lets QPushButton paint itself first, then draws the text and icon on top.
 */
#include "ZnLoginPushButton.h"

#include <QPainter>

ZnLoginPushButton::ZnLoginPushButton(QWidget* parent)
    : QPushButton(parent), icon_(QStringLiteral(":/ZnOnair_Studio/Resources/cartoon/hide.png")) {}

void ZnLoginPushButton::setButtonText(const QString& text) {
  text_ = text;
  update();
}

void ZnLoginPushButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  const int w = width();
  const int h = height();
  const int p = icon_.width();
  // QRect includes both corners, hence the -1: at width 200 with a 20 pixel icon, text spans 0 to
  // 179.
  painter.drawText(QRect(QPoint(0, 0), QPoint(w - p - 1, h - 1)), Qt::AlignCenter, text_);
  painter.drawPixmap(w - p, 0, icon_);
}
