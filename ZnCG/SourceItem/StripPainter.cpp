#include "StripPainter.h"

#include "ZnCGImageGenerator.h"

#include <QFontMetrics>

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

void StripPainter::put(QImage& target, const QRect& window, const QImage& part) {
  ZnCGImageGenerator::copyPixels(target, window.topLeft(), part, part.rect());
}

void StripPainter::drawEntering(QImage& target, int visible) {
  const QRect window = span(extent() - visible, visible);
  QRect source = span(offset_, visible);
  put(target, window, compose(source));
}

void StripPainter::drawLooped(QImage& target, int visible) {
  const QRect window = span(extent() - visible, visible);
  QRect remainder = span(offset_, visible);
  put(target, window, compose(remainder));
  // What lies past the strip's end (the remainder) shows its start again.
  while (remainder.isValid()) {
    const int length = lengthOf(remainder);
    if (length >= lengthOf(window))
      offset_ = length - lengthOf(window);
    QRect wrapSource = span(0, length);
    put(target, span(extent() - length, length), compose(wrapSource));
    // A strip without length (no picture arrived, or only empty ones) can
    // never fill the window: drawing it again would never end.
    if (wrapSource.isValid() && lengthOf(wrapSource) == length)
      break;
    remainder = wrapSource;
  }
}
