/*
 * Paints the cursor in fixed pixels around x 7, the middle of its 14 px minimum width, shifting
 * the head's outline from its own origin into place.
 */
#include "previewWidget.h"

#include <QPainter>

previewWidget::previewWidget(QWidget* parent)
    : QWidget(parent),
      head_({QPoint(-7, 10), QPoint(-7, 0), QPoint(7, 0), QPoint(7, 10), QPoint(0, 15)}) {
  setObjectName(QStringLiteral("previewWidget"));
  setMinimumWidth(14);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void previewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int h = height();
  painter.setPen(Qt::red);
  // Drawn before the head, which then covers the line's upper end.
  painter.drawLine(7, 20, 7, h - 15);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(254, 192, 0));
  painter.drawPolygon(head_.translated(7, 20));
  painter.setPen(Qt::black);
  painter.drawLine(4, 23, 4, 27);
  painter.drawLine(10, 23, 10, 27);
}
