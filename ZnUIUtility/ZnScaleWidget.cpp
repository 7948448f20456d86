/*
 * Draws a frame ruler, moves a play head along it by timer or mouse, and keeps sign markers in a
 * map sorted by frame. Timer ticks, presses, drags and the back and forward jumps set
 * m_currentFrame and then call updatePlayHead, which moves the head, emits valueChanged and asks
 * for a repaint. Changes to the signs repaint and then emit the distance between the outermost
 * ones. Pixel positions come from the Qwt scale map and hold only for the current widget size.
 */
#include "ZnScaleWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_map.h>

namespace {
const int kFirstFrame = 0;
const int kLastFrame = 100;  // shown as frame 0: the ruler wraps there
const int kForwardFrame = 153;
// 40 ms per tick makes 25 frames a second.
const int kPlayIntervalMs = 40;
const int kMaxMajorSteps = 20;
const int kMaxMinorSteps = 10;
// Marker shapes: pentagons pointing down to kTipY, y from the ruler's top.
const int kTipY = 36;
const int kHeadShoulderY = 28;
const int kHeadTopY = 18;
const int kInitialHeadHalfWidth = 4;  // the head widens on its first placement
const int kHeadHalfWidth = 6;
const int kSignShoulderY = 30;
const int kSignTopY = 24;
const int kSignHalfWidth = 4;
const QColor kHeadColor(255, 109, 11);
const QColor kSignColor(165, 165, 165);
const QColor kTraceColor(213, 48, 48);

// Moves a marker sideways and keeps its heights. It relies on the point order used wherever
// markers are built: tip, left shoulder, left top, right top, right shoulder.
void setMarkerX(QPolygon& polygon, int x, int halfWidth) {
  polygon.setPoint(0, x, polygon.point(0).y());
  polygon.setPoint(1, x - halfWidth, polygon.point(1).y());
  polygon.setPoint(2, x - halfWidth, polygon.point(2).y());
  polygon.setPoint(3, x + halfWidth, polygon.point(3).y());
  polygon.setPoint(4, x + halfWidth, polygon.point(4).y());
}
}  // namespace

ZnScaleWidget::ZnScaleWidget(QwtScaleDraw::Alignment alignment, QWidget* parent)
    : QwtScaleWidget(alignment, parent) {
  setObjectName(QStringLiteral("ZnScaleWidget"));
  QwtLinearScaleEngine engine(10);
  // A step size of 0.0 lets the engine choose the step within the given maximum numbers of major
  // and minor steps.
  setScaleDiv(engine.divideScale(kFirstFrame, kLastFrame, kMaxMajorSteps, kMaxMinorSteps, 0.0));
  // Moves now arrive without a button held too, so mouseMoveEvent has to check m_pressed.
  setMouseTracking(true);
  // Markers hang down to kTipY: keep them on the ruler unless the style
  // sheet sizes it otherwise.
  setMinimumHeight(kTipY + 2);
  const int x = frameToPixel(0);
  const int half = kInitialHeadHalfWidth;
  m_playHead << QPoint(x, kTipY) << QPoint(x - half, kHeadShoulderY) << QPoint(x - half, kHeadTopY)
             << QPoint(x + half, kHeadTopY) << QPoint(x + half, kHeadShoulderY);
  m_playTimer = new QTimer(this);
  connect(m_playTimer, &QTimer::timeout, this, &ZnScaleWidget::startPlay);
}

int ZnScaleWidget::frameToPixel(int frame) const {
  return qRound(scaleDraw()->scaleMap().transform(frame));
}

int ZnScaleWidget::pixelToFrame(int x) const {
  // Rounds to the nearest frame: if the scale runs from pixel 10 to 510, pixel 262 gives 50.4 and
  // so frame 50.
  return qRound(scaleDraw()->scaleMap().invTransform(x));
}

QList<int> ZnScaleWidget::signs() const {
  QList<int> frames;
  for (const auto& sign : m_signs)
    frames.append(sign.first);
  return frames;
}

// Replaces all signs. The map sorts the frames and keeps one marker for a frame listed twice.
void ZnScaleWidget::setSigns(const QList<int>& frames) {
  m_signs.clear();
  for (int frame : frames)
    m_signs.emplace(frame, signMarker(frame));
  update();
  announceSpan();
}

void ZnScaleWidget::removeCurrentSign() {
  // Erasing by key does nothing when the current frame has no sign.
  m_signs.erase(m_currentFrame);
  update();
  announceSpan();
}

void ZnScaleWidget::removeAllSigns() {
  for (auto it = m_signs.begin(); it != m_signs.end();) {
    // The sign at frame 0 stays. erase returns the next valid iterator, so the loop must not
    // advance it a second time.
    it = it->first == 0 ? std::next(it) : m_signs.erase(it);
  }
  update();
  announceSpan();
}

void ZnScaleWidget::normalPlay() {
  m_playMode = NormalPlay;
  m_playTimer->start(kPlayIntervalMs);
}

void ZnScaleWidget::loopPlay() {
  m_playMode = LoopPlay;
  m_playTimer->start(kPlayIntervalMs);
}

void ZnScaleWidget::stopPlay() {
  m_playMode = Stopped;
  m_playTimer->stop();
}

// Leaves the timer alone: a running playback goes on from frame 0.
void ZnScaleWidget::backPlay() {
  m_currentFrame = 0;
  updatePlayHead();
}

void ZnScaleWidget::forwardPlay() {
  m_currentFrame = kForwardFrame;
  updatePlayHead();
}

void ZnScaleWidget::updatePlayHead() {
  // Wrap before the head is moved and the signal sent, so that listeners get 0 and not 100.
  if (m_currentFrame == kLastFrame)
    m_currentFrame = 0;
  setMarkerX(m_playHead, frameToPixel(m_currentFrame), kHeadHalfWidth);
  emit valueChanged(m_currentFrame);
  update();
}

// One timer tick. Starting from frame 42 it shows 43; from 99 it reaches 100, which updatePlayHead
// turns into 0.
void ZnScaleWidget::startPlay() {
  if (m_currentFrame == kForwardFrame) {
    if (m_playMode == LoopPlay) {
      m_currentFrame = 0;
    } else {
      // The increment below brings this to 0, so the head comes to rest at the start while the
      // timer is stopped.
      m_currentFrame = -1;
      m_playTimer->stop();
    }
  }
  ++m_currentFrame;
  updatePlayHead();
}

void ZnScaleWidget::mousePressEvent(QMouseEvent* event) {
  m_pressed = true;
  m_currentFrame = pixelToFrame(event->x());
  updatePlayHead();
  QWidget::mousePressEvent(event);
}

void ZnScaleWidget::mouseReleaseEvent(QMouseEvent* event) {
  m_pressed = false;
  emit valueChanged(m_currentFrame);
  QWidget::mouseReleaseEvent(event);
}

void ZnScaleWidget::mouseMoveEvent(QMouseEvent* event) {
  if (m_pressed) {
    m_currentFrame = pixelToFrame(event->x());
    updatePlayHead();
    announceSpan();
  }
  QWidget::mouseMoveEvent(event);
}

void ZnScaleWidget::paintEvent(QPaintEvent* event) {
  QwtScaleWidget::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(QBrush(kHeadColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(QBrush(kHeadColor, Qt::SolidPattern));

  // Markers follow the scale after a resize; the head waits for its next frame.
  for (auto& sign : m_signs)
    setMarkerX(sign.second, frameToPixel(sign.first), kSignHalfWidth);
  painter.drawPolygon(m_playHead);

  pen.setColor(kSignColor);
  painter.setPen(pen);
  painter.setBrush(QBrush(kSignColor, Qt::SolidPattern));
  QPolygon tips;
  for (const auto& sign : m_signs) {
    painter.drawPolygon(sign.second);
    // Point 0 is the tip. The map yields the signs in frame order, so the tips run from left to
    // right and the closed polygon forms a line joining them at tip height.
    tips << sign.second.point(0);
  }

  pen.setColor(kTraceColor);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPolygon(tips, Qt::OddEvenFill);
}

void ZnScaleWidget::resizeEvent(QResizeEvent* event) {
  update();
  QwtScaleWidget::resizeEvent(event);
}

QPolygon ZnScaleWidget::signMarker(int frame) const {
  const int x = frameToPixel(frame);
  QPolygon marker;
  marker << QPoint(x, kTipY) << QPoint(x - kSignHalfWidth, kSignShoulderY)
         << QPoint(x - kSignHalfWidth, kSignTopY) << QPoint(x + kSignHalfWidth, kSignTopY)
         << QPoint(x + kSignHalfWidth, kSignShoulderY);
  return marker;
}

// Sends the distance from the first to the last sign, relying on the map's order: signs at 0, 20
// and 45 give 45. A single sign gives 0, as does an empty map.
void ZnScaleWidget::announceSpan() {
  if (m_signs.empty()) {
    emit updateFrameNum(0);
    return;
  }
  emit updateFrameNum(m_signs.rbegin()->first - m_signs.begin()->first);
}
