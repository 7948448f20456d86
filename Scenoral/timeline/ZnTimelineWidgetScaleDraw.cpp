/*
 * Paints the ticks and labels of a QwtScaleDiv, placing a frame by its distance from the lower
 * bound times the pixels per frame. Both setters refresh that factor and schedule a repaint, while
 * the label format follows the timeline's visible frame count at the moment of painting. Only
 * major ticks are labelled, and each label is checked against the end of the last one drawn.
 */
#include "ZnTimelineWidgetScaleDraw.h"

#include "TimelineWidget.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ZnScenoral {

namespace {

constexpr int kMinorTickTop = 30;
constexpr int kMediumTickTop = 27;
constexpr int kMajorTickTop = 24;
constexpr int kTickBottom = 50;
constexpr int kLabelBaseline = 19;
// From this many visible frames on, labels are timecodes.
constexpr qint64 kTimecodeFrom = 400;
// Least room between two labels of the ruler.
constexpr int kLabelGap = 4;

QString twoDigits(qint64 value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

ZnTimelineWidgetScaleDraw::ZnTimelineWidgetScaleDraw(TimelineWidget* timeline)
    : QWidget(timeline), timeline_(timeline) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZnTimelineWidgetScaleDraw::setScaleDiv(const QwtScaleDiv& division) {
  division_ = division;
  recompute();
  update();
}

void ZnTimelineWidgetScaleDraw::setRulerWidth(int width) {
  if (width == rulerWidth_)
    return;
  rulerWidth_ = width;
  recompute();
  update();
}

// A ruler of 800 px over 200 frames gives 4 px per frame; an empty range gives 0 instead of
// dividing by zero.
void ZnTimelineWidgetScaleDraw::recompute() {
  const double range = division_.range();
  pixelsPerFrame_ = range != 0.0 ? rulerWidth_ / range : 0.0;
}

QString ZnTimelineWidgetScaleDraw::labelText(double t) const {
  if (timeline_->visibleFrames() < kTimecodeFrom)
    return QStringLiteral("%1%2").arg(t, 0, 'g').arg(suffix_);
  const int fps = timeline_->fps();
  // Without a frame rate there is no timecode to show.
  if (fps <= 0)
    return QString();
  // The label step is the frame rate rounded up to a whole ten: 24, 25 and 30 fps all label
  // multiples of 30 frames.
  const int every = int(std::ceil(fps / 10.0) * 10);
  if (qint64(t) % every != 0)
    return QString();
  // At 25 fps, frame 90 is 3600 ms with 15 frames left over, so the label reads 00:00:03:15.
  const qint64 ms = qint64(t / fps * 1000.0);
  return QStringLiteral("%1:%2:%3:%4")
      .arg(twoDigits(ms / 3600000), twoDigits(ms % 3600000 / 60000), twoDigits(ms % 60000 / 1000),
           twoDigits(qint64(std::fmod(t, fps))));
}

QRectF ZnTimelineWidgetScaleDraw::labelRect(double t) const {
  const QString text = labelText(t);
  if (text.isEmpty())
    return QRectF();
  const double x = (t - division_.lowerBound()) * pixelsPerFrame_;
  // Timecodes are wider and shift further left; a timecode at x 20 would start at -15 and is held
  // at 0.
  const int shift = timeline_->visibleFrames() < kTimecodeFrom ? 6 : 35;
  const QFontMetrics metrics = fontMetrics();
  const double left = std::max(0.0, x - shift);
  return QRectF(left, kLabelBaseline - metrics.ascent(), metrics.horizontalAdvance(text),
                metrics.height());
}

void ZnTimelineWidgetScaleDraw::drawLabel(QPainter& painter, double t, double* end) const {
  const QRectF place = labelRect(t);
  // A tick with no text gets a null rectangle from labelRect and leaves *end unchanged.
  if (place.isNull())
    return;
  // Labels wider than the gap between ticks (three digits and more at a
  // close zoom) would print over each other: such a tick goes unlabelled.
  if (place.left() < *end)
    return;
  painter.drawText(QPointF(place.left(), kLabelBaseline), labelText(t));
  *end = place.right() + kLabelGap;
}

void ZnTimelineWidgetScaleDraw::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int h = height();
  painter.drawLine(0, h - 1, rulerWidth_, h - 1);
  painter.setPen(QPen(Qt::black, 1));
  const double lower = division_.lowerBound();
  // Starts far left of the ruler so that the first label passes the overlap check.
  double labelEnd = -1e9;
  auto ticks = [&](QwtScaleDiv::TickType type, int top) {
    for (double tick : division_.ticks(type)) {
      const double x = (tick - lower) * pixelsPerFrame_;
      painter.drawLine(int(x), top, int(x), kTickBottom);
      if (type == QwtScaleDiv::MajorTick)
        drawLabel(painter, tick, &labelEnd);
    }
  };
  ticks(QwtScaleDiv::MinorTick, kMinorTickTop);
  ticks(QwtScaleDiv::MediumTick, kMediumTickTop);
  ticks(QwtScaleDiv::MajorTick, kMajorTickTop);
}

}  // namespace ZnScenoral
