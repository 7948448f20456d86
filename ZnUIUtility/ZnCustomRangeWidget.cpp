/*
 * Lets the user drag a frameless widget around or resize it by its border. A press only records
 * the starting point and size; the first move with the button held decides between resize and
 * move, and that choice stays latched until release. Resizing computes from the recorded press
 * data rather than from the previous step, so errors do not add up. Listeners learn of border
 * gestures through startResizeMove.
 */
#include "ZnCustomRangeWidget.h"

#include <QCursor>
#include <QMouseEvent>

#include "VNsNmLayout.h"

namespace {
// Width of the border band in which a press starts a resize.
const int kBorder = 5;
}  // namespace

ZnCustomRangeWidget::ZnCustomRangeWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ZnCustomRangeWidget"));
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setFocusPolicy(Qt::ClickFocus);
  m_canMoveResize = true;
  setLayout(new VNsNmLayout(nullptr));
  m_resizeRegion = None;
}

void ZnCustomRangeWidget::mousePressEvent(QMouseEvent* event) {
  if (!m_canMoveResize || event->button() != Qt::LeftButton)
    return;
  m_leftPressed = true;
  m_pressPos = event->pos();
  // Needed besides the local position because the widget itself shifts under the cursor during a
  // gesture.
  m_pressGlobalPos = event->globalPos();
  m_pressRect = rect();
}

void ZnCustomRangeWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!m_canMoveResize)
    return;
  // A running gesture goes on before any region test, so it cannot change kind midway.
  if (m_resizeRegion != None) {
    handleResize();
    return;
  }
  if (m_moving) {
    moveWith(event->globalPos());
    return;
  }
  const QRect r = rect();
  // For a 200x100 widget this spans 5 to 194 across and 5 to 94 down; the rest is the resize band.
  const QRect inner(kBorder, kBorder, r.width() - 2 * kBorder, r.height() - 2 * kBorder);
  const bool leftHeld = m_leftPressed && (event->buttons() & Qt::LeftButton);
  // The press position, not the current one, decides the gesture.
  if (r.contains(m_pressPos) && !inner.contains(m_pressPos)) {
    const ResizeRegion region = getResizeRegion(m_pressPos);
    setResizeCursor(region);
    if (leftHeld) {
      m_resizeRegion = region;
      handleResize();
    }
    emit startResizeMove(true);
    return;
  }
  setCursor(Qt::ArrowCursor);
  if (leftHeld) {
    m_moving = true;
    moveWith(event->globalPos());
  }
}

void ZnCustomRangeWidget::mouseReleaseEvent(QMouseEvent*) {
  // Both flags are cleared even while moving and resizing is disabled, so no stale press survives.
  m_leftPressed = false;
  m_moving = false;
  if (!m_canMoveResize)
    return;
  m_resizeRegion = None;
  setCursor(Qt::ArrowCursor);
  emit startResizeMove(false);
}

// Expects a point in the border band, as the caller ensures: in the middle rows whatever is not
// Left counts as Right. In a 200x100 widget (3, 50) gives Left, (198, 50) Right, (198, 2) TopRight
// and (100, 97) Bottom.
ZnCustomRangeWidget::ResizeRegion ZnCustomRangeWidget::getResizeRegion(const QPoint& p) const {
  const int w = width();
  const int h = height();
  if (p.y() <= kBorder) {
    if (p.x() <= kBorder)
      return TopLeft;
    return p.x() < w - kBorder ? Top : TopRight;
  }
  if (p.y() < h - kBorder)
    return p.x() < kBorder + 1 ? Left : Right;
  if (p.x() <= kBorder)
    return BottomLeft;
  return p.x() < w - kBorder ? Bottom : BottomRight;
}

// Opposite edges and opposite corners share a cursor, since they resize along the same axis.
void ZnCustomRangeWidget::setResizeCursor(ResizeRegion region) {
  switch (region) {
    case Top:
    case Bottom:
      setCursor(Qt::SizeVerCursor);
      break;
    case TopRight:
    case BottomLeft:
      setCursor(Qt::SizeBDiagCursor);
      break;
    case Right:
    case Left:
      setCursor(Qt::SizeHorCursor);
      break;
    case BottomRight:
    case TopLeft:
      setCursor(Qt::SizeFDiagCursor);
      break;
    default:
      setCursor(Qt::ArrowCursor);
      break;
  }
}

void ZnCustomRangeWidget::handleResize() {
  // Total travel since the press. Dragging the right edge of a 200 wide widget by 30 gives 230;
  // dragging the left edge by 30 gives 170 and also moves the widget.
  const QPoint d = QCursor::pos() - m_pressGlobalPos;
  const int dx = d.x();
  const int dy = d.y();
  const int pressW = m_pressRect.width();
  const int pressH = m_pressRect.height();
  const QPoint pg = m_pressGlobalPos;
  switch (m_resizeRegion) {
    case Top:
      resize(width(), pressH - dy);
      // pg.y() + dy is the cursor's current height on screen, so the top edge lands there. The
      // Left and Bottom-left cases do the same with x.
      move(x(), pg.y() + dy);
      break;
    case TopRight:
      resize(pressW + dx, pressH - dy);
      move(x(), pg.y() + dy);
      break;
    case Right:
      resize(pressW + dx, height());
      break;
    case BottomRight:
      resize(pressW + dx, pressH + dy);
      break;
    case Bottom:
      resize(width(), pressH + dy);
      break;
    case BottomLeft:
      resize(pressW - dx, pressH + dy);
      move(pg.x() + dx, y());
      break;
    case Left:
      resize(pressW - dx, height());
      move(pg.x() + dx, y());
      break;
    case TopLeft:
      resize(pressW - dx, pressH - dy);
      move(pg.x() + dx, pg.y() + dy);
      break;
    default:
      break;
  }
}

// Keeps the pressed point under the cursor: pressed at (50, 20) with the cursor now at (400, 300),
// the corner goes to (350, 280). That is a screen position, which is what move() expects for a
// top-level widget.
void ZnCustomRangeWidget::moveWith(const QPoint& globalPos) {
  move(globalPos - m_pressPos);
}
