/*
 * Ticks are built lazily: painting extends three cached lists to the ruler's current length, and
 * moving the origin empties them so that the next paint starts over. The ratio of page to shown
 * length affects only the labels, which are worked out at each paint, so zooming leaves the tick
 * lines alone. The page size has to be set before the shown size, because the ratio is taken from
 * the stored page size and setting a page resets it to 1.
 */
#include "scaleWidget.h"

#include <QPainter>
#include <QVariant>

#include <cmath>

namespace ZnScenoral {
namespace {

constexpr int kSmallStep = 10, kSmallLength = 5;
constexpr int kMiddleStep = 50, kMiddleLength = 8;
constexpr int kLargeStep = 100, kLargeLength = 15;
constexpr int kLabelPointSize = 7;

}  // namespace

scaleWidget::scaleWidget(int orientation, double ratio, QWidget* parent)
    : QWidget(parent), ratio_(ratio), orientation_(orientation) {
  setObjectName(QStringLiteral("scaleWidget"));
  setProperty("type", horizontal() ? QStringLiteral("horizontal") : QStringLiteral("vertical"));
  // Setting the style again re-polishes the widget, so style sheet rules that select on the type
  // property see its value.
  setStyle(style());
}

void scaleWidget::setCGSize(QSize size) {
  ratio_ = 1.0;
  pageSize_ = size;
  // A hidden ruler only stores the page size; a visible one is resized here but never made
  // shorter.
  if (!isVisible())
    return;
  if (horizontal() && size.width() >= width())
    resize(size.width(), kThickness);
  else if (!horizontal() && size.height() >= height())
    resize(kThickness, size.height());
}

void scaleWidget::setShowSize(QSize shown) {
  const int page = horizontal() ? pageSize_.width() : pageSize_.height();
  const int shownLength = horizontal() ? shown.width() : shown.height();
  if (shownLength <= 0)
    return;  // a ratio of a zero length would be infinite
  // A 1920 px page shown 960 px wide gives 2, so the tick 100 px from the origin is labelled 200.
  ratio_ = double(page) / shownLength;
  if (shownLength < page && length() < page)
    return;
  if (length() == shownLength)
    return;
  if (horizontal())
    resize(shownLength + 10, kThickness);
  else
    resize(kThickness, shownLength + 10);
}

void scaleWidget::setOrigin(QPoint origin) {
  origin_ = horizontal() ? origin.x() : origin.y();
  // buildTicks continues from the last cached tick, so ticks kept from the old origin would stay
  // in place.
  smallTicks_.clear();
  middleTicks_.clear();
  largeTicks_.clear();
  repaint();
}

void scaleWidget::slotUpdatePos(QPoint pos) {
  if (horizontal())
    marker_ = QLine(origin_ + pos.x(), 0, origin_ + pos.x(), kThickness);
  else
    marker_ = QLine(0, origin_ + pos.y(), kThickness, origin_ + pos.y());
  repaint();
}

QString scaleWidget::labelAt(int k) const {
  return QString::number(qRound64(k * ratio_ * kLargeStep));
}

void scaleWidget::buildTicks(QVector<QLine>& ticks, int step, int tickLength) {
  const int total = length();
  const int n = ticks.size();
  if (n * step >= total)
    return;
  // Only the missing ticks are added: with step 10, a length of 95 gives 10 ticks, and growing to
  // 120 adds ceil(20 / 10) = 2 more.
  const int count = int(std::ceil(double(total - n * step) / step));
  int at = n == 0 ? origin_ : (horizontal() ? ticks.last().x1() : ticks.last().y1()) + step;
  for (int i = 0; i < count; ++i, at += step) {
    if (horizontal())
      ticks.append(QLine(at, height() - tickLength, at, height()));
    else
      ticks.append(QLine(width() - tickLength, at, width(), at));
  }
}

void scaleWidget::paintEvent(QPaintEvent* e) {
  Q_UNUSED(e);
  QWidget* holder = parentWidget();
  // The ruler first grows to its parent; the resize paints again.
  if (holder && !horizontal() && height() < holder->height()) {
    resize(kThickness, holder->height());
    return;
  }
  if (holder && horizontal() && width() < holder->width()) {
    resize(holder->width(), kThickness);
    return;
  }
  QPainter painter(this);
  painter.setBrush(QColor(83, 83, 83));
  painter.setPen(QColor(192, 194, 204));
  // Only the edge toward the canvas shows a border.
  painter.drawRect(horizontal() ? rect().marginsRemoved(QMargins(-1, -1, -1, 1))
                                : rect().marginsRemoved(QMargins(-1, -1, 1, -1)));
  buildTicks(smallTicks_, kSmallStep, kSmallLength);
  buildTicks(middleTicks_, kMiddleStep, kMiddleLength);
  buildTicks(largeTicks_, kLargeStep, kLargeLength);
  painter.drawLines(smallTicks_);
  painter.drawLines(middleTicks_);
  painter.drawLines(largeTicks_);
  QFont font = painter.font();
  font.setPointSize(kLabelPointSize);
  painter.setFont(font);
  painter.setPen(QColor(170, 170, 170));
  for (int k = 0; k < largeTicks_.size(); ++k) {
    // Each label moves the painter's axes; without the restore, the shifts and rotations would add
    // up from label to label.
    painter.save();
    if (horizontal()) {
      painter.translate(largeTicks_[k].x1() + 2, 11);
    } else {
      painter.translate(11, largeTicks_[k].y1() - 2);
      painter.rotate(270);
    }
    painter.drawText(0, 0, labelAt(k));
    painter.restore();
  }
  QPen markerPen(Qt::black);
  markerPen.setDashPattern({1, 1});
  painter.setPen(markerPen);
  painter.drawLine(marker_);
}

}  // namespace ZnScenoral
