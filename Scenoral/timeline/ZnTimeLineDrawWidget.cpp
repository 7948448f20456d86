/*
 * Draws the layers of a page as timeline rows and turns mouse drags on their bars into new times.
 * rows_ holds one chunk per layer; setCG fills it and the page's signals keep it in step. Chunk
 * changes come back through SlotChildChunkUpdate, where layoutChunks converts milliseconds to
 * frames, and painting then maps frames to pixels. A press selects and takes snapshots, each move
 * recomputes the times from those snapshots, and the release commits the result while the hover
 * state still names the dragged part. Selected items and their snapshots are paired by index.
 */
#include "ZnTimeLineDrawWidget.h"

#include "ZnCartoonChunk.h"
#include "ZnSubItemChunk.h"
#include "ZnTimelineDragUndo.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGItemSelector.h>
#include <ZnUIUtility/ZnPlainToolTip.h>

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

const QColor kRowColor(68, 68, 68);
const QColor kChosenRowColor(116, 96, 90);
const QColor kRowLineColor(50, 50, 50);
const QColor kBarColor(93, 93, 93);
const QColor kChosenBarColor(255, 102, 0);
const QColor kLayerSpanColor(246, 145, 78);
constexpr int kBarInset = 3;
constexpr int kDragScrollIntervalMs = 100;
constexpr int kDragScrollStepPx = 20;
// Hit tests treat an open end as lying this many frames past the window.
constexpr double kOpenEndFrames = 10000.0;

// Length -1 means endless; a row with an open end runs on too, even when its bar has a finite
// length.
bool rowRunsOpen(const ZnSubItemChunk* row) {
  return row->getLengthMs() == -1 || row->isOpenEnd();
}

// The part of [a, b] that f falls on, with tolerance from the left edge.
int edgeOrBody(double f, double a, double b, double tolerance) {
  // The exact ends need their own tests because the inner range is strict. With a 10, b 20 and
  // tolerance 1, 10.5 is the left edge, 15 the body and 19.5 the right. Left is asked first, so
  // inside a very narrow bar it wins.
  if (f == a)
    return ZnTimeLineDrawWidget::HoverLeft;
  if (f == b)
    return ZnTimeLineDrawWidget::HoverRight;
  if (a < f && f < b) {
    if (f - a < tolerance)
      return ZnTimeLineDrawWidget::HoverLeft;
    if (b - f < tolerance)
      return ZnTimeLineDrawWidget::HoverRight;
    return ZnTimeLineDrawWidget::HoverBody;
  }
  return ZnTimeLineDrawWidget::HoverNone;
}

// The edge lines and the arrow markers of a bar from x1 to x2.
void drawEdges(QPainter& painter, double x1, double x2, double y, bool rightEdge) {
  painter.setPen(QPen(Qt::white, 2));
  painter.drawLine(QPointF(x1, y), QPointF(x1, y + ZnTimeLineDrawWidget::kBarHeight));
  painter.setPen(QPen(Qt::white, 1));
  const int l = int(x1);
  const int t = int(y);
  painter.drawLine(l + 7, t + 7, l + 13, t + 12);
  painter.drawLine(l + 7, t + 18, l + 13, t + 13);
  if (!rightEdge)
    return;
  painter.setPen(QPen(Qt::white, 2));
  painter.drawLine(QPointF(x2, y), QPointF(x2, y + ZnTimeLineDrawWidget::kBarHeight));
  painter.setPen(QPen(Qt::white, 1));
  const int r = int(x2);
  painter.drawLine(r - 7, t + 8, r - 13, t + 12);
  painter.drawLine(r - 7, t + 17, r - 13, t + 12);
}

}  // namespace

ZnTimeLineDrawWidget::ZnTimeLineDrawWidget(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  dragTimer_ = new QTimer(this);
  connect(dragTimer_, &QTimer::timeout, this, &ZnTimeLineDrawWidget::slotUpdateDelayTimeout);
}

ZnTimeLineDrawWidget::~ZnTimeLineDrawWidget() {
  unbindCG();
  clearSnapshots();
}

void ZnTimeLineDrawWidget::setCG(ZnCG* page) {
  unbindCG();
  if (!page)
    return;
  page_ = page;
  selector_ = page->getSelector();
  const QList<ZnCGSubItem*> layers = page->GetItemList();
  for (int i = 0; i < layers.size(); ++i)
    insertChunk(i, layers[i]);
  connect(page, &ZnCG::signalItemInserted, this, &ZnTimeLineDrawWidget::slotItemInserted);
  connect(page, &ZnCG::signalItemAboutToBeRemoved, this,
          &ZnTimeLineDrawWidget::slotItemAboutToBeRemoved);
  connect(page, &ZnCG::signalItemMoved2, this, &ZnTimeLineDrawWidget::slotItemMoved2);
  if (selector_) {
    connect(selector_, &ZnCGItemSelector::signalSelectChanged, this,
            &ZnTimeLineDrawWidget::SlotCGSelectionChanged);
  }
  SlotCGSelectionChanged();
  layoutChunks();
  update();
}

void ZnTimeLineDrawWidget::unbindCG() {
  if (!page_ && rows_.isEmpty())
    return;
  dragTimer_->stop();
  dragging_ = false;
  clearSnapshots();
  // Everything that points at rows or bars is dropped before the rows are deleted, since a row's
  // destructor deletes its bars as well.
  selectedRows_.clear();
  selectedCartoons_.clear();
  hoveredRow_ = nullptr;
  hoveredCartoon_ = nullptr;
  hoverPart_ = HoverNone;
  qDeleteAll(rows_);
  rows_.clear();
  if (page_)
    disconnect(page_, nullptr, this, nullptr);
  if (selector_)
    disconnect(selector_, nullptr, this, nullptr);
  page_ = nullptr;
  selector_ = nullptr;
}

void ZnTimeLineDrawWidget::insertChunk(int index, ZnCGSubItem* layer) {
  auto* row = new ZnSubItemChunk;
  // Rounded up so the minimum is never shorter than a frame: at 33.37 ms a frame it becomes 34.
  row->setMinLengthMs(qint64(std::ceil(msPerFrame_)));
  row->setSubItem(layer);
  // Connected after setSubItem, so the row's first fill doesn't run SlotChildChunkUpdate before
  // the row is in rows_; the callers lay out themselves.
  connect(row, &ZnSubItemChunk::SignalSubItemChunkChanged, this,
          &ZnTimeLineDrawWidget::SlotChildChunkUpdate);
  rows_.insert(std::clamp(index, 0, int(rows_.size())), row);
}

void ZnTimeLineDrawWidget::removeChunk(ZnSubItemChunk* row) {
  const int selected = selectedRows_.indexOf(row);
  if (selected >= 0) {
    selectedRows_.removeAt(selected);
    // During a row drag rowSnapshots_ matches selectedRows_ index by index, so the same position
    // goes from both; otherwise later rows would be dragged from a neighbour's snapshot.
    if (selected < rowSnapshots_.size())
      delete rowSnapshots_.takeAt(selected);
  }
  if (hoveredRow_ == row) {
    hoveredRow_ = nullptr;
    hoverPart_ = HoverNone;
  }
  for (ZnCartoonChunk* bar : row->getCartoons()) {
    if (hoveredCartoon_ == bar)
      hoveredCartoon_ = nullptr;
    selectedCartoons_.removeAll(bar);
  }
  rows_.removeAll(row);
  delete row;
}

void ZnTimeLineDrawWidget::setMsPerFrame(double msPerFrame) {
  // A page always has a frame rate above 0; keep the last sound value if not.
  if (!(msPerFrame > 0.0) || !std::isfinite(msPerFrame))
    return;
  msPerFrame_ = msPerFrame;
  for (ZnSubItemChunk* row : qAsConst(rows_))
    row->setMinLengthMs(qint64(std::ceil(msPerFrame_)));
  layoutChunks();
  update();
}

void ZnTimeLineDrawWidget::setFramesPerPixel(double value) {
  // A widget not laid out yet has no width; the scale waits for a width.
  if (!(value > 0.0) || !std::isfinite(value) || value == framesPerPixel_)
    return;
  framesPerPixel_ = value;
  emit SignalFrameToPixelScaleChanged();
}

// The window spans the full width: 500 frames on 1000 px give 0.5 frames per pixel. Without a
// width only the frames are stored, and resizeEvent works out the scale later.
void ZnTimeLineDrawWidget::setFrameWindow(int first, qint64 count) {
  firstFrame_ = first;
  lastFrame_ = int(first + count);
  if (width() > 0)
    setFramesPerPixel(double(count) / width());
  layoutChunks();
  update();
}

void ZnTimeLineDrawWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() > 0)
    setFramesPerPixel(double(lastFrame_ - firstFrame_) / width());
}

// A row takes a second line while its animations are shown, so its top can't be computed from the
// index alone. A row not in rows_ gives -1.
int ZnTimeLineDrawWidget::rowTop(const ZnSubItemChunk* row) const {
  int y = 0;
  for (const ZnSubItemChunk* r : rows_) {
    if (r == row)
      return y;
    y += kLineHeight;
    if (r->isCartoonShown())
      y += kLineHeight;
  }
  return -1;
}

// ---- Layout ----

void ZnTimeLineDrawWidget::layoutChunks() {
  int m = 0;
  const double openFrames = framesPerPixel_ * kOpenBarPixels;
  for (ZnSubItemChunk* row : qAsConst(rows_)) {
    // At 40 ms a frame, start 1000 and length 500 give frames 25 to 37.5. An endless row collapses
    // to a point, which leaves its bar without a right edge in paintBars.
    const double s = row->getStartMs() / msPerFrame_;
    double e = row->getLengthMs() >= 0 ? (row->getStartMs() + row->getLengthMs()) / msPerFrame_ : s;
    QPointF layerRange(s, e);
    if (row->getLayerDelayMs() != row->getStartMs() ||
        row->getLayerDurationMs() != row->getLengthMs()) {
      const double ls = row->getLayerDelayMs() / msPerFrame_;
      const double le = row->getLayerDurationMs() >= 0
                            ? (row->getLayerDelayMs() + row->getLayerDurationMs()) / msPerFrame_
                            : ls;
      layerRange = QPointF(ls, le);
    }
    row->setBarFrameRange(QPointF(s, e));
    row->setLayerFrameRange(layerRange);
    // The end is widened after the ranges are stored, so only the maximum grows, leaving room past
    // an endless or empty row.
    if (e == s)
      e += openFrames;
    if (e > m)
      m = int(e);

    // The first animation counts from frame 0, each further one from the
    // end of the one before; nothing follows an endless one.
    qint64 t = 0;
    for (ZnCartoonChunk* bar : row->getCartoons()) {
      // Delay 400, duration 200 and two repeats run from 400 to 800 ms, frames 10 to 20 at 40 ms a
      // frame; the next bar's delay counts from 800. The stop at a == b leaves later bars with
      // their old frame range, so paintCartoonLine and hitCartoonLine stop at such a bar too.
      const qint64 a = t + bar->getDelayMs();
      const qint64 b = a + qint64(bar->getRepeat()) * bar->getDurationMs();
      bar->setFrameRange(QPointF(a / msPerFrame_, b / msPerFrame_));
      t = b;
      if (a == b) {
        t = qint64(openFrames * msPerFrame_ + b);
        break;
      }
    }
    if (t / msPerFrame_ > m)
      m = int(t / msPerFrame_);
  }
  if (m != reportedMax_) {
    // Stored before the signal goes out: a receiver that answers with setFrameWindow causes
    // another layout, and that one must find the new maximum already noted or it would report it
    // again.
    reportedMax_ = m;
    emit SignalMaxValueChanged(m);
  }
}

// ---- Painting ----

void ZnTimeLineDrawWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintRows(painter);
  paintBars(painter);
}

void ZnTimeLineDrawWidget::paintRows(QPainter& painter) {
  const int w = width();
  int y = 0;
  auto line = [&](bool chosen) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(chosen ? kChosenRowColor : kRowColor);
    painter.drawRect(0, y, w, kLineHeight);
    painter.setPen(QPen(kRowLineColor, 1));
    painter.drawLine(0, y + kLineHeight, w, y + kLineHeight);
    y += kLineHeight;
  };
  for (const ZnSubItemChunk* row : qAsConst(rows_)) {
    line(row->isChosen());
    if (row->isCartoonShown())
      line(row->isChosen());
  }
  setMinimumHeight(y + 2);
}

void ZnTimeLineDrawWidget::paintBars(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  const int w = width();
  double y = kBarInset;
  for (const ZnSubItemChunk* row : qAsConst(rows_)) {
    const QPointF range = row->getBarFrameRange();
    const double s = range.x();
    const double e = range.y();
    const double x1 = (s - firstFrame_) / framesPerPixel_;
    const double x2 = (e - firstFrame_) / framesPerPixel_;
    const QColor fill = row->isChosen() ? kChosenBarColor : kBarColor;
    if ((rowRunsOpen(row) || e >= firstFrame_) && s <= lastFrame_) {
      painter.setPen(QPen(kBarColor, 1));
      painter.setBrush(kBarColor);
      if (rowRunsOpen(row)) {
        const double from = std::max(x2, 0.0);
        painter.fillRect(QRectF(from, y, w - from, kBarHeight), fill);
      }
      const QPointF span = row->getLayerFrameRange();
      // While an edge is hovered, a chosen media row shows its layer's span in a second colour. It
      // goes in before the bar, so what stays visible is the layer time the media doesn't cover.
      if (row->isChosen() && (hoverPart_ == HoverLeft || hoverPart_ == HoverRight) &&
          (std::abs(span.x() - s) > 1e-12 || std::abs(span.y() - e) > 1e-12)) {
        const double l1 = (span.x() - firstFrame_) / framesPerPixel_;
        const double l2 = (span.y() - firstFrame_) / framesPerPixel_;
        painter.fillRect(QRectF(l1, y, l2 - l1, kBarHeight), kLayerSpanColor);
      }
      if (x2 >= 0) {
        painter.fillRect(QRectF(x1, y, x2 - x1, kBarHeight), fill);
        drawEdges(painter, x1, x2, y, x1 != x2);
      }
      painter.drawText(QRectF(x1, y, x2 - x1, kBarHeight), Qt::AlignCenter,
                       QStringLiteral("%1").arg(row->getName()));
    }
    y += kLineHeight;
    if (row->isCartoonShown()) {
      paintCartoonLine(painter, row, y);
      y += kLineHeight;
    }
  }
}

void ZnTimeLineDrawWidget::paintCartoonLine(QPainter& painter, const ZnSubItemChunk* row,
                                            double y) {
  const int w = width();
  for (const ZnCartoonChunk* bar : row->getCartoons()) {
    const double a = bar->getFrameRange().x();
    const double b = bar->getFrameRange().y();
    if (a != b && b < firstFrame_)
      continue;
    if (a > lastFrame_)
      break;
    const double a2 = (a - firstFrame_) / framesPerPixel_;
    const double b2 = (b - firstFrame_) / framesPerPixel_;
    const QString name = QStringLiteral("%1").arg(bar->getName());
    if (b2 < 0) {
      // An endless bar that began before the window fills the line.
      const QRectF rect(0, y, w, kBarHeight);
      painter.setPen(QPen(kBarColor, 1));
      painter.setBrush(bar->isSelected() ? kChosenBarColor : kBarColor);
      painter.drawRect(rect);
      painter.setPen(Qt::white);
      painter.drawText(rect, Qt::AlignCenter, name);
    } else {
      // Endless and zero-length bars run to the end of the window.
      const QRectF rect(a2, y, a2 == b2 ? w - a2 : b2 - a2, kBarHeight);
      painter.setPen(QPen(kBarColor, 1));
      painter.setBrush(row->isChosen() && bar->isSelected() ? kChosenBarColor : kBarColor);
      painter.drawRect(rect);
      painter.setPen(Qt::white);
      painter.drawText(rect, Qt::AlignCenter, name);
      drawEdges(painter, a2, rect.right(), y, a != b);
    }
    if (a == b)
      break;
  }
}

// ---- Hover and hit test ----

void ZnTimeLineDrawWidget::hitTest(const QPoint& p) {
  hoverPart_ = HoverNone;
  hoveredRow_ = nullptr;
  hoveredCartoon_ = nullptr;
  // The inverse of the painting formula: with frame 100 at the left and 0.5 frames per pixel,
  // pixel 100 is frame 150. The tolerance is 2 px expressed in frames, so the grab zone keeps its
  // width on screen at any zoom.
  const double f = p.x() * framesPerPixel_ + firstFrame_;
  const double tolerance = 2 * framesPerPixel_;
  int bottom = 0;
  for (ZnSubItemChunk* row : qAsConst(rows_)) {
    bottom += kLineHeight;
    const bool onMain = p.y() < bottom;
    bool onCartoons = false;
    if (!onMain && row->isCartoonShown()) {
      bottom += kLineHeight;
      onCartoons = p.y() < bottom;
    }
    if (!onMain && !onCartoons)
      continue;
    hoveredRow_ = row;
    // An unchosen row is reported without a part, so the cursor offers no drag; mousePressEvent
    // selects the row and tests again.
    if (!row->isChosen())
      return;
    if (onCartoons) {
      hitCartoonLine(row, f, tolerance);
      return;
    }
    const double a = row->getBarFrameRange().x();
    double b = row->getBarFrameRange().y();
    // The end is put far outside the window, so an open row offers its left edge and body but no
    // right edge to pull.
    if (rowRunsOpen(row))
      b = lastFrame_ + kOpenEndFrames;
    hoverPart_ = edgeOrBody(f, a, b, tolerance);
    return;
  }
}

void ZnTimeLineDrawWidget::hitCartoonLine(const ZnSubItemChunk* row, double f, double tolerance) {
  for (ZnCartoonChunk* bar : row->getCartoons()) {
    const double a = bar->getFrameRange().x();
    const bool open = a == bar->getFrameRange().y();
    const double b = open ? lastFrame_ + kOpenEndFrames : bar->getFrameRange().y();
    if (!open && b < firstFrame_)
      continue;
    // Edges answer only on a selected bar. An unselected one is all body, so the press that
    // selects it starts a move, not a resize.
    if (bar->isSelected()) {
      const int part = edgeOrBody(f, a, b, tolerance);
      if (part != HoverNone) {
        hoveredCartoon_ = bar;
        hoverPart_ = part;
        return;
      }
    } else if (a <= f && f <= b) {
      hoveredCartoon_ = bar;
      hoverPart_ = HoverBody;
      return;
    }
    if (open)
      return;
  }
}

void ZnTimeLineDrawWidget::updateHover(const QPoint& p) {
  hitTest(p);
  if (hoverPart_ == HoverLeft || hoverPart_ == HoverRight)
    setCursor(Qt::SplitHCursor);
  else if (hoverPart_ == HoverBody)
    setCursor(Qt::SizeAllCursor);
  else
    setCursor(Qt::ArrowCursor);
  if (hoveredCartoon_) {
    setToolTip(ZnPlainToolTip(hoveredCartoon_->getName()));
  } else if (hoveredRow_ && hoverPart_ != HoverNone) {
    setToolTip(ZnPlainToolTip(hoveredRow_->getName()));
  } else {
    setToolTip(QString());
    QToolTip::hideText();
  }
}

// ---- Mouse ----

void ZnTimeLineDrawWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->pos();
  pressX_ = lastX_ = p.x();
  updateHover(p);
  dragging_ = true;
  pressFirstFrame_ = firstFrame_;
  // Old snapshots outlive the release, so they go before the selection changes and new ones are
  // paired with it.
  clearSnapshots();
  if (hoveredRow_ && selector_) {
    selector_->setSelectItem(QList<ZnCGSubItem*>{hoveredRow_->getSubItem()});
    // With the row now chosen, a second test can find the edge or bar under the pointer, which the
    // first pass withheld.
    updateHover(p);
  }
  if (!hoveredCartoon_) {
    if (hoveredRow_) {
      for (const ZnSubItemChunk* row : qAsConst(selectedRows_)) {
        auto* copy = new ZnSubItemChunk;
        *copy = *row;
        rowSnapshots_.append(copy);
      }
    }
    update();
    return;
  }
  if (!(selectedCartoons_.size() == 1 && selectedCartoons_.first() == hoveredCartoon_)) {
    if (hoveredRow_ && hoveredRow_->getSubItem())
      hoveredRow_->getSubItem()->SelectCartoon(hoveredCartoon_->getCartoon());
    rebuildSelectedCartoons();
  }
  for (const ZnCartoonChunk* bar : qAsConst(selectedCartoons_)) {
    auto* copy = new ZnCartoonChunk;
    *copy = *bar;
    cartoonSnapshots_.append(copy);
  }
  update();
}

void ZnTimeLineDrawWidget::mouseMoveEvent(QMouseEvent* event) {
  const int x = event->pos().x();
  const int w = width();
  if (!dragging_ || (!hoveredRow_ && !hoveredCartoon_)) {
    updateHover(event->pos());
    update();
    return;
  }
  if (0 <= x && x <= w) {
    dragTimer_->stop();
    accumulatedDx_ += x - lastX_;
    lastX_ = x;
    applyDrag();
    update();
    return;
  }
  if (dragTimer_->isActive())
    return;
  if (x < 0) {
    // lastX_ is put on the crossed border, so when the pointer returns the distance counts from
    // there, on top of what the timer has added.
    lastX_ = 0;
    scrollDirection_ = 1;
  } else {
    lastX_ = w;
    scrollDirection_ = 2;
  }
  dragTimer_->start(kDragScrollIntervalMs);
  slotUpdateDelayTimeout();
  update();
}

void ZnTimeLineDrawWidget::slotUpdateDelayTimeout() {
  if (scrollDirection_ == 1)
    accumulatedDx_ -= kDragScrollStepPx;
  else if (scrollDirection_ == 2)
    accumulatedDx_ += kDragScrollStepPx;
  // The absolute pixel of the press: a drag never reaches before frame 0.
  const int pressPixel = int(pressFirstFrame_ / framesPerPixel_ + pressX_);
  // Pressed at x 30 with frame 100 at the left and 0.5 frames per pixel, pressPixel is 230, so
  // accumulatedDx_ stops at -230. At -20 the signal reports frame 105. The frame noted at the
  // press is used because firstFrame_ can move while the drag scrolls.
  accumulatedDx_ = std::max(accumulatedDx_, -pressPixel);
  applyDrag();
  emit SignalCurrentValueChanged(int((accumulatedDx_ + pressPixel) * framesPerPixel_));
  update();
}

void ZnTimeLineDrawWidget::mouseReleaseEvent(QMouseEvent* event) {
  dragTimer_->stop();
  // Committed first, because updateHover below overwrites the part and bar that say what was
  // dragged.
  commitDrag();
  dragging_ = false;
  lastX_ = pressX_ = pressFirstFrame_ = 0;
  updateHover(event->pos());
  scrollDirection_ = 0;
  // A press doesn't reset the sum, so the next drag relies on this zero.
  accumulatedDx_ = 0;
  update();
}

// ---- Drag ----

int ZnTimeLineDrawWidget::roundToFrames(double ms) const {
  return qRound(ms / msPerFrame_);
}

void ZnTimeLineDrawWidget::applyDrag() {
  // The whole distance since the press is converted, not the last step: 30 px at 0.5 frames per
  // pixel is 15 frames. Working from the total and the snapshots keeps rounding errors from piling
  // up over many small moves.
  const int dF = qRound(accumulatedDx_ * framesPerPixel_);
  if (hoveredCartoon_)
    applyCartoonDrag(dF);
  else
    applyRowDrag(dF);
}

void ZnTimeLineDrawWidget::applyRowDrag(int dF) {
  const int n = std::min(selectedRows_.size(), rowSnapshots_.size());
  for (int i = 0; i < n; ++i) {
    ZnSubItemChunk* row = selectedRows_[i];
    const ZnSubItemChunk* snapshot = rowSnapshots_[i];
    switch (hoverPart_) {
      case HoverLeft:
        row->setStartMs(qint64((roundToFrames(snapshot->getStartMs()) + dF) * msPerFrame_));
        break;
      case HoverRight:
        row->setLengthMs(qint64((roundToFrames(snapshot->getLengthMs()) + dF) * msPerFrame_));
        break;
      case HoverBody:
        // This shifts the layer's own delay rather than the bar's start, which on media rows also
        // includes the in-point.
        row->moveToMs(qint64((roundToFrames(snapshot->getLayerDelayMs()) + dF) * msPerFrame_));
        // The layer's animations move with it.
        if (!row->getCartoons().isEmpty() && !snapshot->getCartoons().isEmpty()) {
          // Animation times count from frame 0, not from the layer's start, so they have to be
          // shifted as well. Setting the first is enough because layoutChunks chains the others to
          // its end.
          const int delay = roundToFrames(snapshot->getCartoons().first()->getDelayMs());
          row->getCartoons().first()->setDelayMs((delay + dF) * msPerFrame_);
        }
        break;
      default:
        break;
    }
  }
}

void ZnTimeLineDrawWidget::applyCartoonDrag(int dF) {
  const int count = std::min(selectedCartoons_.size(), cartoonSnapshots_.size());
  for (int i = 0; i < count; ++i) {
    ZnCartoonChunk* bar = selectedCartoons_[i];
    const ZnCartoonChunk* snapshot = cartoonSnapshots_[i];
    const int d = roundToFrames(snapshot->getDelayMs());
    const int u = roundToFrames(snapshot->getDurationMs());
    const int n = snapshot->getRepeat();
    if (n <= 0) {
      // An endless animation has no end to keep: its edges move its start.
      if (hoverPart_ != HoverRight && d + dF >= 0)
        bar->setDelayMs((d + dF) * msPerFrame_);
      continue;
    }
    // Whole frames per pass; a pass keeps at least one frame.
    int k = qRound(double(dF) / n);
    switch (hoverPart_) {
      case HoverLeft:
        if (d + dF < 0)
          break;
        // Each of n passes loses k frames and the start moves by n * k, which keeps the end in
        // place. With d 10, u 5, n 2 and dF 4, k is 2: the delay becomes 14, a pass 3 frames, and
        // the end stays at 20. The cap u - 1 leaves one frame per pass.
        k = std::min(k, u - 1);
        bar->setDelayMs((n * k + d) * msPerFrame_);
        bar->setDurationMs(qint64((u - k) * msPerFrame_));
        break;
      case HoverRight:
        // The change is spread over the passes: 2 extra frames in each of 2 passes move the end by
        // 4. With u 5, k stops at -4 and one frame remains.
        k = std::max(k, 1 - u);
        bar->setDurationMs(qint64((u + k) * msPerFrame_));
        break;
      case HoverBody:
        bar->setDelayMs((d + dF) * msPerFrame_);
        break;
      default:
        break;
    }
  }
}

void ZnTimeLineDrawWidget::commitDrag() {
  if (!page_ || hoverPart_ == HoverNone)
    return;
  if (hoveredCartoon_) {
    const int n = std::min(selectedCartoons_.size(), cartoonSnapshots_.size());
    for (int i = 0; i < n; ++i) {
      ZnSubItemChunk* owner = nullptr;
      for (ZnSubItemChunk* row : qAsConst(selectedRows_)) {
        if (row->getCartoons().contains(selectedCartoons_[i]))
          owner = row;
      }
      ZnTimelineDragUndo::commitCartoon(page_, owner, selectedCartoons_[i], *cartoonSnapshots_[i]);
    }
    return;
  }
  const int n = std::min(selectedRows_.size(), rowSnapshots_.size());
  // The live row holds the new times and the snapshot those from the press, so the commit gets
  // both sides of the change.
  for (int i = 0; i < n; ++i)
    ZnTimelineDragUndo::commitRow(page_, selectedRows_[i], *rowSnapshots_[i]);
}

void ZnTimeLineDrawWidget::clearSnapshots() {
  qDeleteAll(rowSnapshots_);
  rowSnapshots_.clear();
  qDeleteAll(cartoonSnapshots_);
  cartoonSnapshots_.clear();
}

// ---- Page signals ----

void ZnTimeLineDrawWidget::SlotDataChanged() {
  update();
}

void ZnTimeLineDrawWidget::SlotSelectedChanged() {
  update();
}

void ZnTimeLineDrawWidget::slotItemInserted(int i, ZnCGSubItem* item) {
  insertChunk(i, item);
  layoutChunks();
  update();
}

void ZnTimeLineDrawWidget::slotItemAboutToBeRemoved(int i, ZnCGSubItem* item) {
  ZnSubItemChunk* row = (i >= 0 && i < rows_.size()) ? rows_[i] : nullptr;
  // The index counts only if its row shows this very layer; otherwise the row is looked up by
  // layer, so a mismatched index can't remove the wrong one.
  if (!row || row->getSubItem() != item) {
    row = nullptr;
    for (ZnSubItemChunk* r : qAsConst(rows_)) {
      if (r->getSubItem() == item)
        row = r;
    }
  }
  if (row)
    removeChunk(row);
  layoutChunks();
  update();
}

void ZnTimeLineDrawWidget::slotItemMoved2(ZnCGLayerMoves source, QVector<int> dest) {
  QList<ZnSubItemChunk*> taken;
  // Taken from the back so that, with indexes in rising order, the earlier ones still fit. Moving
  // 0 and 2 of A B C D to 1 and 3 leaves B D; then A goes in at 1 and C at 3, giving B A D C.
  for (int k = source.size() - 1; k >= 0; --k) {
    const int at = source[k].second;
    if (at >= 0 && at < rows_.size())
      taken.prepend(rows_.takeAt(at));
  }
  for (int k = 0; k < taken.size(); ++k) {
    const int at = k < dest.size() ? dest[k] : rows_.size();
    rows_.insert(std::clamp(at, 0, int(rows_.size())), taken[k]);
  }
  // Frame ranges don't depend on row order and painting works out each y afresh, so no new layout
  // is needed.
  update();
}

void ZnTimeLineDrawWidget::SlotCGSelectionChanged() {
  selectedRows_.clear();
  for (ZnSubItemChunk* row : qAsConst(rows_)) {
    // Asks the layer itself rather than the row's cached isChosen, which may not have been
    // refreshed yet.
    if (row->getSubItem() && row->getSubItem()->Choose())
      selectedRows_.append(row);
  }
  rebuildSelectedCartoons();
}

void ZnTimeLineDrawWidget::rebuildSelectedCartoons() {
  selectedCartoons_.clear();
  for (const ZnSubItemChunk* row : qAsConst(selectedRows_)) {
    // A row adds at most one bar. The order follows selectedRows_, so a rebuild during a drag with
    // an unchanged selection keeps bars and snapshots paired.
    if (row->getSelectedCartoon())
      selectedCartoons_.append(row->getSelectedCartoon());
  }
}

void ZnTimeLineDrawWidget::SlotChildChunkUpdate() {
  // A removed animation takes its bar along: forget references to it.
  if (hoveredCartoon_) {
    // Only pointers are compared here, so the check works for a bar that has already left its
    // row's list.
    bool present = false;
    for (const ZnSubItemChunk* row : qAsConst(rows_))
      present = present || row->getCartoons().contains(hoveredCartoon_);
    if (!present) {
      hoveredCartoon_ = nullptr;
      hoverPart_ = HoverNone;
    }
  }
  rebuildSelectedCartoons();
  layoutChunks();
  update();
}
