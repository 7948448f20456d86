/*
 * Shows a window of frames, firstFrame_ to firstFrame_ + visibleFrames_, and turns keys and ruler
 * drags into page ticks. Zoom and scroll change the window, then refresh ruler, rows, scroll bar
 * and cursor together. Seeking sets the page's tick and leaves currentFrame_ alone;
 * SlotCGTickUpdate changes it when the page reports a tick, scrolling if the frame lies outside
 * the window. Pixels and frames are converted with the scale held by the rows widget.
 */
#include "TimelineWidget.h"

#include "ZnTimeLineDrawScrollArea.h"
#include "ZnTimeLineDrawWidget.h"
#include "ZnTimelineWidgetScaleDraw.h"
#include "previewWidget.h"

#include <ZnCG/ZnCG.h>

#include <qwt_scale_engine.h>

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ZnScenoral {

namespace {

constexpr int kCursorHalfWidth = 7;
// The cursor is 14 pixels wide, so at -15 it lies wholly left of the widget.
constexpr int kCursorHiddenX = -15;
constexpr int kScrubIntervalMs = 100;
// One step per 100 ms timer tick, so a drag held outside the rows advances 200 pixels a second.
constexpr int kScrubStepPx = 20;
constexpr int kKeyEqual = 61;
constexpr int kKeyMinus = 45;

}  // namespace

TimelineWidget::TimelineWidget(QWidget* parent) : QWidget(parent) {
  ruler_ = new ZnTimelineWidgetScaleDraw(this);
  ruler_->setFixedHeight(kRulerHeight);
  ruler_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  // 350 frames give a limit of 70 major steps, which later zooming leaves unchanged.
  majorStepLimit_ = int(totalFrames_ / 5);
  scaleDiv_ = QwtLinearScaleEngine(10).divideScale(0, double(totalFrames_), majorStepLimit_,
                                                   minorStepLimit_, 0.0);
  ruler_->setScaleDiv(scaleDiv_);

  auto* top = new QHBoxLayout;
  top->setAlignment(Qt::AlignCenter);
  top->addWidget(ruler_);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 15, 0);
  scrollBar_ = new QScrollBar(Qt::Horizontal);
  scrollBar_->setMinimum(0);
  scrollBar_->setMaximum(0);
  scrollBar_->setSingleStep(1);
  // SlotValueChanged uses rows_ and cursor_, so the bar's value must not change until both have
  // been created below.
  connect(scrollBar_, &QScrollBar::valueChanged, this, &TimelineWidget::SlotValueChanged);
  bottom->addWidget(scrollBar_);

  rowsArea_ = new ZnTimeLineDrawScrollArea;
  rowsArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  rowsArea_->setWidgetResizable(true);
  rowsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rowsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rowsArea_->setStyleSheet(QStringLiteral("QWidget{border:none;background:rgb(93,93,93);}"));
  connect(rowsArea_, &ZnTimeLineDrawScrollArea::SignalLeftOrRightKey, this,
          &TimelineWidget::SlotLeftOrRightKey);
  connect(rowsArea_, &ZnTimeLineDrawScrollArea::SignalPlusOrMinus, this,
          &TimelineWidget::SlotPlusOrMinus);

  rows_ = new ZnTimeLineDrawWidget;
  connect(rows_, &ZnTimeLineDrawWidget::SignalCurrentValueChanged, this,
          &TimelineWidget::SlotCurrentValueChanged);
  connect(rows_, &ZnTimeLineDrawWidget::SignalMaxValueChanged, this,
          &TimelineWidget::SlotMaxValueChanged);
  connect(rows_, &ZnTimeLineDrawWidget::SignalFrameToPixelScaleChanged, this,
          &TimelineWidget::updatePreviewCursor);
  rowsArea_->setWidget(rows_);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(top);
  column->addWidget(rowsArea_);
  column->addLayout(bottom);
  setLayout(column);
  rows_->show();

  // Created after the layout has adopted the ruler and rows area, so it stacks above these
  // siblings.
  cursor_ = new previewWidget(this);
  cursor_->move(-kCursorHalfWidth, 0);
  cursor_->resize(14, rowsArea_->height() + ruler_->height() - 11);
  cursor_->show();

  scrubTimer_ = new QTimer(this);
  connect(scrubTimer_, &QTimer::timeout, this, &TimelineWidget::slotMouseMove);

  zoomLevel_ = 3.0;
  // Level 3 shows 50 * 2^2 = 200 frames; each level up doubles the window.
  visibleFrames_ = qint64(kBaseFrames * std::pow(2.0, zoomLevel_ - 1));
  showWindow();

  cursor_->setFocusPolicy(Qt::NoFocus);
  setFocusPolicy(Qt::StrongFocus);
}

TimelineWidget::~TimelineWidget() = default;

void TimelineWidget::setCG(ZnCG* page) {
  if (!page)
    return;
  page_ = page;
  rows_->setCG(page);
  fps_ = page->getCGFPS();
  // A page's frame rate is above 0; without one the timeline keeps 25.
  msPerFrame_ = fps_ > 0 ? 1000.0 / fps_ : 40.0;
  rows_->setMsPerFrame(msPerFrame_);
  currentFrame_ = qint64(page->GetCurTick() / msPerFrame_);
  connect(page, &ZnCG::signalPreviewTick, this, &TimelineWidget::SlotCGTickUpdate);
  updatePreviewCursor();
}

void TimelineWidget::selectCartoons(const QList<ZnCartoon*>&) {
  rows_->rebuildSelectedCartoons();
}

void TimelineWidget::setRowsScrollValue(int px) {
  rowsArea_->verticalScrollBar()->setValue(px);
}

void TimelineWidget::resetTick() {
  setPageTick(0);
}

// Seeks from keys, ruler and reset all pass through here. Without a page, or once it is destroyed,
// they do nothing.
void TimelineWidget::setPageTick(qint64 ms) {
  if (page_)
    page_->SetCurTick(ms);
}

double TimelineWidget::framesPerPixel() const {
  return rows_->framesPerPixel();
}

// ---- Window ----

void TimelineWidget::updateScrollRange() {
  // The bar's value is the first visible frame. With 350 frames and 200 visible the maximum is
  // 150, whose window ends exactly at 350.
  scrollBar_->setMaximum(int(std::max<qint64>(totalFrames_ - visibleFrames_, 0)));
  scrollBar_->setPageStep(int(totalFrames_ < visibleFrames_ ? totalFrames_ : visibleFrames_));
}

void TimelineWidget::updateScaleDiv() {
  if (zoomLevel_ == 1.0)
    minorStepLimit_ = 1;
  else if (zoomLevel_ == 2.0)
    minorStepLimit_ = 2;
  else
    minorStepLimit_ = 5;
  scaleDiv_ = QwtLinearScaleEngine(10).divideScale(double(firstFrame_),
                                                   double(firstFrame_ + visibleFrames_),
                                                   majorStepLimit_, minorStepLimit_, 0.0);
  ruler_->setScaleDiv(scaleDiv_);
}

void TimelineWidget::showWindow() {
  // The range comes first because the bar clamps its value to it. Widening from 200 to 400 frames
  // at first frame 150 drops the maximum to 0; the clamped value then sets firstFrame_ to 0
  // through SlotValueChanged before the steps below read it.
  updateScrollRange();
  updateScaleDiv();
  rows_->setFrameWindow(int(firstFrame_), visibleFrames_);
  scrollBar_->setValue(int(firstFrame_));
  updatePreviewCursor();
}

void TimelineWidget::SlotValueChanged(int value) {
  firstFrame_ = value;
  updateScaleDiv();
  rows_->setFrameWindow(int(firstFrame_), visibleFrames_);
  // Moves the bar when the call did not come from it. Setting the value it already holds emits
  // nothing, which ends the recursion.
  scrollBar_->setValue(int(firstFrame_));
  updatePreviewCursor();
}

void TimelineWidget::SlotCurrentValueChanged(int frame) {
  if (firstFrame_ <= frame && frame <= firstFrame_ + visibleFrames_)
    return;
  // Scrolls just far enough: from window 0 to 200, frame 260 gives first frame 60, at the right
  // edge; a frame to the left becomes the first one.
  SlotValueChanged(int(frame < firstFrame_ ? frame : frame - visibleFrames_));
}

void TimelineWidget::SlotMaxValueChanged(int value) {
  const qint64 m = std::max<qint64>(value, kMinimumTotal);
  // The total may shrink as well as grow, but not below 350 or the visible window.
  if (m >= visibleFrames_ && m != totalFrames_) {
    totalFrames_ = m;
    updateScrollRange();
  }
}

void TimelineWidget::SlotPlusOrMinus(int step) {
  // A positive step widens the window until it covers the total; a negative one halves it, down to
  // 50 frames. From level 3, one step up shows 400 frames and lifts a total of 350 to 400, so the
  // next step up returns early.
  if (step > 0) {
    if (visibleFrames_ >= totalFrames_)
      return;
    zoomLevel_ += 1.0;
  } else {
    zoomLevel_ = std::max(zoomLevel_ - 1.0, 1.0);
  }
  visibleFrames_ = qint64(std::pow(2.0, zoomLevel_ - 1) * kBaseFrames);
  if (visibleFrames_ > totalFrames_)
    totalFrames_ = visibleFrames_;
  showWindow();
}

void TimelineWidget::SlotLeftOrRightKey(int step) {
  if (msPerFrame_ <= 0.0)
    return;
  // At 40 ms per frame, a left step from frame 10 seeks to 360 ms; from frame 0 the result is
  // negative and becomes 0.
  const qint64 ms = qRound(currentFrame_ * msPerFrame_ + 1.0 * msPerFrame_ * step);
  setPageTick(ms < 1 ? 0 : ms);
}

void TimelineWidget::SlotCGTickUpdate(qlonglong tick) {
  if (msPerFrame_ <= 0.0)
    return;
  // Rounding recovers the frame from a truncated tick: at 30 fps frame 1 is sent as 33 ms, and 33
  // / 33.33 rounds back to 1.
  const qint64 f = qRound64(tick / msPerFrame_);
  if (f == currentFrame_)
    return;
  currentFrame_ = f;
  // Past the total, the frame is held there without scrolling or moving the cursor.
  if (f > totalFrames_) {
    currentFrame_ = totalFrames_;
    return;
  }
  if (f < firstFrame_) {
    SlotValueChanged(int(f));
    return;
  }
  if (f <= firstFrame_ + visibleFrames_) {
    updatePreviewCursor();
    return;
  }
  SlotValueChanged(int(f - visibleFrames_));
}

void TimelineWidget::updatePreviewCursor() {
  ruler_->setRulerWidth(rows_->width());
  if (firstFrame_ <= currentFrame_ && currentFrame_ <= firstFrame_ + visibleFrames_) {
    // Centres the cursor on the frame: 50 frames into the window at 0.25 frames per pixel is x
    // 200, so the left edge goes to 193.
    cursor_->move(int((currentFrame_ - firstFrame_) / framesPerPixel() - kCursorHalfWidth), 0);
  } else {
    cursor_->move(kCursorHiddenX, 0);
  }
  update();
}

// ---- Keys ----

void TimelineWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case kKeyEqual:
      SlotPlusOrMinus(1);
      break;
    case kKeyMinus:
      SlotPlusOrMinus(-1);
      break;
    case Qt::Key_Left:
      SlotLeftOrRightKey(-1);
      break;
    case Qt::Key_Right:
      SlotLeftOrRightKey(1);
      break;
    default:
      break;
  }
  // Unhandled keys are accepted too, so they do not travel on to the parent widget.
  event->accept();
}

// ---- Scrubbing on the ruler ----

void TimelineWidget::mousePressEvent(QMouseEvent* event) {
  // A press anywhere on the widget stops the preview, even below the ruler where no scrub begins.
  emit SignalStopPreview();
  if (event->pos().y() >= kRulerHeight || msPerFrame_ <= 0.0)
    return;
  const int x = event->pos().x();
  const double frame = x * framesPerPixel() + firstFrame_;
  if (qRound(frame) != currentFrame_)
    setPageTick(qRound64(frame * msPerFrame_));
  // Position and first frame at the press anchor the whole drag, since the window may scroll
  // during it.
  pressX_ = lastX_ = x;
  pressFirstFrame_ = int(firstFrame_);
  scrubbing_ = true;
}

void TimelineWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!scrubbing_)
    return;
  const int x = event->pos().x();
  const int w = rows_->width();
  if (0 <= x && x <= w) {
    scrubTimer_->stop();
    accumulatedDx_ += x - lastX_;
    lastX_ = x;
    seekToDragPosition();
    return;
  }
  // While the timer runs, further moves outside the rows add no steps. lastX_ is pinned to the
  // edge so that re-entry counts from there.
  if (scrubTimer_->isActive())
    return;
  if (x < 0) {
    scrubDirection_ = 1;
    lastX_ = 0;
  } else {
    scrubDirection_ = 2;
    lastX_ = w;
  }
  scrubTimer_->start(kScrubIntervalMs);
  slotMouseMove();
}

void TimelineWidget::mouseReleaseEvent(QMouseEvent*) {
  scrubbing_ = false;
  // Must be zero before the next drag, as a press does not clear it.
  accumulatedDx_ = 0;
  pressX_ = pressFirstFrame_ = lastX_ = scrubDirection_ = 0;
  scrubTimer_->stop();
}

void TimelineWidget::slotMouseMove() {
  if (scrubDirection_ == 1)
    accumulatedDx_ -= kScrubStepPx;
  else if (scrubDirection_ == 2)
    accumulatedDx_ += kScrubStepPx;
  // Never before frame 0 nor past the total.
  const qint64 lowest = -(pressX_ + qRound(pressFirstFrame_ / framesPerPixel()));
  const qint64 highest = qRound((totalFrames_ - pressFirstFrame_) / framesPerPixel()) - pressX_;
  // std::clamp needs a lower bound no greater than the upper, hence the inner max.
  accumulatedDx_ = std::clamp(accumulatedDx_, lowest, std::max(lowest, highest));
  seekToDragPosition();
}

void TimelineWidget::SlotStartMove(bool) {
  scrubTimer_->start(10);
}

void TimelineWidget::SlotStopMove() {
  scrubTimer_->stop();
}

void TimelineWidget::seekToDragPosition() {
  if (msPerFrame_ <= 0.0)
    return;
  // Measured from the press anchor: x 100 plus 40 dragged pixels at 0.25 is 35 frames, added to
  // the first frame at the press.
  const qint64 f = qRound64((pressX_ + accumulatedDx_) * framesPerPixel());
  setPageTick(qint64((pressFirstFrame_ + f) * msPerFrame_));
}

}  // namespace ZnScenoral
