/*
 * Fills the ellipse inscribed in the rectangle with white, visible wherever the masked picture is
 * not opaque.
 */
#include "MakeRoundPictureHandlePolicy.h"

#include <QPainter>

void MakeRoundPictureHandlePolicy::paintBehind(QPainter& painter, const QRect& rect) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(rect);
}
