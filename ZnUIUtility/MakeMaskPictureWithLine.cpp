/*
 * Strokes a one-pixel grey rounded outline that, in the base class's DestinationOver mode, shows
 * only where the masked picture is not opaque.
 */
#include "MakeMaskPictureWithLine.h"

#include <QPainter>

namespace {
const qreal kOutlineRadius = 10;
}

void MakeMaskPictureWithLine::paintBehind(QPainter& painter, const QRect& rect) {
  painter.setPen(QPen(QBrush(QColor(QStringLiteral("#d7d7d7"))), 1, Qt::SolidLine, Qt::SquareCap,
                      Qt::BevelJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect, kOutlineRadius, kOutlineRadius, Qt::AbsoluteSize);
}
