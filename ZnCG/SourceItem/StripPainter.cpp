#include "StripPainter.h"

#include "ZnCGImageGenerator.h"

#include <QFontMetrics>
#include <QPainter>

StripPainter::StripPainter(Qt::Orientation axis) : axis_(axis) {}

StripPainter::~StripPainter() = default;

void StripPainter::prepare(const QRect& area, const QFont& font, bool loop,
                           ZnCGImageGenerator* generator) {
  area_ = area;
  font_ = font;
  loop_ = loop;
  generator_ = generator;
  offset_ = 0;
  entry_ = 0;
  loopExtent_ = 0;
  // Measured once per start, on the thread that starts the display.
  const QFontMetrics metrics(font);
  gap_ = qMin(metrics.horizontalAdvance(QStringLiteral("  ")),
              metrics.horizontalAdvance(QStringLiteral("测")));
  lineStep_ = int(1.2 * metrics.height());
}

int StripPainter::extent() const {
  return axis_ == Qt::Horizontal ? area_.width() : area_.height();
}

// A rectangle along the axis that spans the layer across it.
QRect StripPainter::span(int start, int length) const {
  return axis_ == Qt::Horizontal ? QRect(start, 0, length, area_.height())
                                 : QRect(0, start, area_.width(), length);
}

int StripPainter::lengthOf(const QRect& r) const {
  return axis_ == Qt::Horizontal ? r.width() : r.height();
}

QImage StripPainter::compose(QRect& source) {
  return axis_ == Qt::Horizontal ? generator_->composeHorizontal(source)
                                 : generator_->composeVertical(source);
}

void StripPainter::drawEntering(QPainter& painter, int visible) {
  const QRect window = span(extent() - visible, visible);
  QRect source = span(offset_, visible);
  painter.drawImage(window.topLeft(), compose(source));
}

void StripPainter::drawLooped(QPainter& painter, int visible) {
  const QRect window = span(extent() - visible, visible);
  QRect remainder = span(offset_, visible);
  const QImage strip = compose(remainder);
  while (remainder.isValid()) {
    const int length = lengthOf(remainder);
    if (length >= lengthOf(window))
      offset_ = length - lengthOf(window);
    QRect wrapSource = span(0, length);
    painter.drawImage(span(extent() - length, length).topLeft(), compose(wrapSource));
    // A strip without length (no picture arrived, or only empty ones) can
    // never fill the window: drawing it again would never end.
    if (wrapSource.isValid() && lengthOf(wrapSource) == length)
      break;
    remainder = wrapSource;
  }
  painter.drawImage(window.topLeft(), strip);
}
