/*
 * Keeps a row of vertical anchor lines whose gaps stand for shares of the widget's width.
 * SetPercents and GetPercents convert between shares and anchor positions, AddAnchor and
 * DeleteAnchor change the row, and the mouse handlers select an anchor and drag it between limits
 * fixed at the press. Painting reads the same anchors and marks the current one, so currentIndex_
 * must stay a valid index.
 */
#include "EffectProgressWidget.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kHitDistance = 3.0;
constexpr double kMinLabelledGap = 40.0;
}  // namespace

EffectProgressWidget::EffectProgressWidget(int width, int height, QWidget* parent)
    : QWidget(parent), width_(width), height_(height) {
  setFixedSize(width, height);
  anchors_ << lineAt(0) << lineAt(width);
}

void EffectProgressWidget::SetMargin(int margin) {
  if (margin < 6 || margin > width_)
    return;
  margin_ = margin;
}

// Walks left until an anchor already has enough room, then moves the crowded ones while returning.
// With width 200, margin 10 and anchors at 0, 195 and 200, the anchor at 0 can stay, 195 goes to
// 180 and 200 to 190, which frees the right edge for the new anchor.
bool EffectProgressWidget::MakeRoom(int position, double x, int level) {
  if (position <= 0)
    return false;
  QLineF& before = anchors_[position - 1];
  if (x - before.x1() >= double(margin_) * level)
    return true;
  if (!MakeRoom(position - 1, x, level + 1))
    return false;
  before = lineAt(x - double(margin_) * level);
  return true;
}

bool EffectProgressWidget::AddAnchor() {
  // A failed walk has moved nothing: anchors move only once the walk below them succeeded.
  if (!MakeRoom(anchors_.size(), width_, 1))
    return false;
  anchors_ << lineAt(width_);
  update();
  return true;
}

bool EffectProgressWidget::DeleteAnchor(int index) {
  if (index <= 0 || index >= anchors_.size() - 1)
    return false;
  anchors_.remove(index);
  // The row is now shorter, and paintEvent reads the anchor at this index.
  currentIndex_ = qMin(currentIndex_, anchors_.size() - 1);
  update();
  return true;
}

bool EffectProgressWidget::IsEndAnchor(int index) const {
  return index == 0 || index == anchors_.size() - 1;
}

QVector<double> EffectProgressWidget::GetPercents() const {
  QVector<double> shares;
  double prev = 0.0;
  for (const QLineF& a : anchors_) {
    const double gap = a.x1() - prev;
    // The first anchor at 0 yields no gap and so no share. Anchors at 0, 50 and 200 on a width of
    // 200 give 0.25 and 0.75.
    if (gap > 0)
      shares << gap / width_;
    prev = a.x1();
  }
  return shares;
}

void EffectProgressWidget::SetPercents(const QVector<double>& shares) {
  if (shares.isEmpty())
    return;
  anchors_.clear();
  anchors_ << lineAt(0);
  double x = 0.0;
  for (double s : shares) {
    x += width_ * s;
    anchors_ << lineAt(x);
  }
  currentIndex_ = shares.size();
  update();
}

void EffectProgressWidget::mousePressEvent(QMouseEvent* event) {
  const double x = event->pos().x();
  int hit = -1;
  for (int i = 0; i < anchors_.size(); ++i) {
    if (std::fabs(x - anchors_[i].x1()) <= kHitDistance) {
      hit = i;
      break;
    }
  }
  if (hit <= 0)
    return;
  currentIndex_ = hit;
  update();
  emit anchorClickd(hit);
  // The last anchor can be selected but not dragged, and it has no right neighbour to take a limit
  // from.
  if (hit == anchors_.size() - 1)
    return;
  dragging_ = true;
  // The neighbours stay put during a drag, so the limits are taken once. Neighbours at 50 and 120
  // with margin 10 allow 60 to 110.
  dragLower_ = int(anchors_[hit - 1].x1() + margin_);
  dragUpper_ = int(anchors_[hit + 1].x1() - margin_);
}

void EffectProgressWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_)
    return;
  int x = event->pos().x();
  x = x < dragLower_ ? dragLower_ : qMin(x, dragUpper_);
  anchors_[currentIndex_] = lineAt(x);
  update();
}

void EffectProgressWidget::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
}

void EffectProgressWidget::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QPen(QColor(100, 100, 100), 8));
  painter.drawLine(QPointF(0, height_ - 4), QPointF(width_, height_ - 4));

  QPen pen(QBrush(QLinearGradient(0, 0, 0, height_ + 20)), 6);
  painter.setPen(pen);
  painter.drawLines(anchors_);

  pen.setBrush(Qt::NoBrush);
  pen.setColor(QColor("#ff5500"));
  painter.setPen(pen);
  painter.drawLine(anchors_.at(currentIndex_));

  double prev = 0.0;
  for (const QLineF& a : anchors_) {
    const double gap = a.x1() - prev;
    if (gap > kMinLabelledGap) {
      const QString label = QStringLiteral("%1%").arg(gap / width_ * 100, 0, 'f', 2);
      painter.drawText(QRectF(a.x1() - 45, 5, 60, 30), label, QTextOption());
    }
    prev = a.x1();
  }
}
