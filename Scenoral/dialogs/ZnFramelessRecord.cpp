/*
 * Turns one widget's mouse and hover events into moves, resizes and cursor changes. A left press
 * records the edges hit, whether it fell in the title band and its offset from the frame's corner;
 * moves use these until the release clears them. With a rubber band in use, moves change only the
 * band, and the release gives the band's geometry to the widget.
 */
#include "ZnFramelessRecord.h"

#include "ZnFramelessHelper.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>

// Both ends of each band are inclusive. For a frame at x 100, 400 wide, with border 5, left covers
// 100 to 105 and right 495 to 500, one past the last pixel at 499.
void ZnEdgeSet::update(const QPoint& global, const QRect& frame, int border) {
  const int x = global.x();
  const int y = global.y();
  const int width = frame.width();
  const int height = frame.height();
  left = x >= frame.left() && x <= frame.left() + border;
  right = x >= frame.left() + width - border && x <= frame.left() + width;
  top = y >= frame.top() && y <= frame.top() + border;
  bottom = y >= frame.top() + height - border && y <= frame.top() + height;
  topLeft = top && left;
  bottomLeft = bottom && left;
  topRight = top && right;
  bottomRight = bottom && right;
  onEdges = left || right || top || bottom;
}

ZnFramelessRecord::ZnFramelessRecord(const ZnFramelessSwitches& switches, QWidget* widget)
    : switches_(switches), widget_(widget), savedFlags_(widget->windowFlags()) {
  // Moves without a button and hover moves must arrive for the cursor.
  widget_->setAttribute(Qt::WA_MouseTracking, true);
  widget_->setAttribute(Qt::WA_Hover, true);
  updateRubberBand();
}

ZnFramelessRecord::~ZnFramelessRecord() {
  if (widget_) {
    widget_->setAttribute(Qt::WA_MouseTracking, false);
    // setWindowFlags hides a visible widget, so it is called only when the flags differ.
    if (widget_->windowFlags() != savedFlags_)
      widget_->setWindowFlags(savedFlags_);
    widget_->setAttribute(Qt::WA_Hover, false);
  }
  delete rubberBand_;
}

void ZnFramelessRecord::updateRubberBand() {
  const bool wanted = switches_.rubberBandOnMove || switches_.rubberBandOnResize;
  if (wanted && !rubberBand_) {
    // Without a parent the band is a top-level window, so its geometry is in global coordinates.
    // Moving and resizing share it.
    rubberBand_ = new QRubberBand(QRubberBand::Rectangle);
  } else if (!wanted && rubberBand_) {
    delete rubberBand_;
    rubberBand_ = nullptr;
  }
}

bool ZnFramelessRecord::handleEvent(QEvent* event) {
  if (!widget_)
    return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      return handlePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
      // Releases and moves are consumed whatever they lead to, unlike a press, which may go on to
      // the widget.
      handleRelease(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseMove:
      handleMove(static_cast<QMouseEvent*>(event)->globalPos());
      return true;
    case QEvent::Leave:
      // During a drag the pointer may leave the widget, and the cursor must hold until the
      // release.
      if (!leftPressed_)
        widget_->unsetCursor();
      return true;
    case QEvent::HoverMove:
      if (switches_.resizable)
        updateCursor(widget_->mapToGlobal(static_cast<QHoverEvent*>(event)->pos()));
      return true;
    default:
      return false;
  }
}

bool ZnFramelessRecord::handlePress(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return true;
  leftPressed_ = true;
  pressedInTitle_ = event->pos().y() < ZnFramelessHelper::titleHeight();
  const QRect frame = globalFrame();
  pressEdges_.update(event->globalPos(), frame, ZnFramelessHelper::borderWidth());
  // Pressing at (250,110) on a frame at (200,100) gives (50,10); moving to (300,150) then puts the
  // corner at (250,140).
  dragOffset_ = event->globalPos() - frame.topLeft();
  if (pressEdges_.onEdges) {
    if (switches_.rubberBandOnResize && rubberBand_) {
      rubberBand_->setGeometry(frame);
      rubberBand_->show();
    }
    return true;
  }
  if (switches_.rubberBandOnMove && rubberBand_ && pressedInTitle_) {
    rubberBand_->setGeometry(frame);
    rubberBand_->show();
    return true;
  }
  return false;
}

void ZnFramelessRecord::handleRelease(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  leftPressed_ = false;
  pressedInTitle_ = false;
  pressEdges_.reset();
  // A visible band means the widget has not followed the drag yet, so it takes over the band's
  // geometry now.
  if (rubberBand_ && rubberBand_->isVisible()) {
    rubberBand_->hide();
    setGlobalGeometry(rubberBand_->geometry());
  }
}

void ZnFramelessRecord::handleMove(const QPoint& global) {
  if (!leftPressed_) {
    if (switches_.resizable)
      updateCursor(global);
    return;
  }
  // A press along the top can be on an edge and in the title band; resizing wins while it is
  // switched on.
  if (switches_.resizable && pressEdges_.onEdges)
    resizeTo(global);
  else if (switches_.movable && pressedInTitle_)
    moveTo(global);
}

void ZnFramelessRecord::moveTo(const QPoint& global) {
  const QPoint topLeft = global - dragOffset_;
  if (switches_.rubberBandOnMove && rubberBand_)
    rubberBand_->move(topLeft);
  else if (widget_->isWindow() || !widget_->parentWidget())
    widget_->move(topLeft);
  else
    widget_->move(widget_->parentWidget()->mapFromGlobal(topLeft));
}

void ZnFramelessRecord::resizeTo(const QPoint& global) {
  const bool onBand = switches_.rubberBandOnResize && rubberBand_;
  // The widget keeps its old size while the band is dragged, so each step must start from the
  // band.
  const QRect start = onBand ? rubberBand_->frameGeometry() : globalFrame();
  int left = start.left();
  int top = start.top();
  int right = start.right();
  int bottom = start.bottom();
  const int x = global.x();
  const int y = global.y();
  // Corners are tested before sides because a corner also sets both of its side flags.
  if (pressEdges_.topLeft) {
    left = x;
    top = y;
  } else if (pressEdges_.bottomLeft) {
    left = x;
    bottom = y;
  } else if (pressEdges_.topRight) {
    right = x;
    top = y;
  } else if (pressEdges_.bottomRight) {
    right = x;
    bottom = y;
  } else if (pressEdges_.left) {
    left = x;
  } else if (pressEdges_.right) {
    right = x;
  } else if (pressEdges_.top) {
    top = y;
  } else if (pressEdges_.bottom) {
    bottom = y;
  }
  if (left > right || top > bottom)
    return;
  // Undercutting the minimum size puts the moved edge back where it was.
  if (widget_->minimumWidth() > right - left + 1) {
    // With right at 499 and a minimum width of 200, dragging left from 100 to 350 leaves 150, so
    // left returns to 100 instead of stopping at 300.
    if (left != start.left())
      left = start.left();
    else
      right = start.right();
  }
  if (widget_->minimumHeight() > bottom - top + 1) {
    if (top != start.top())
      top = start.top();
    else
      bottom = start.bottom();
  }
  const QRect target(QPoint(left, top), QPoint(right, bottom));
  if (onBand)
    rubberBand_->setGeometry(target);
  else
    setGlobalGeometry(target);
}

void ZnFramelessRecord::updateCursor(const QPoint& global) {
  if (widget_->isMaximized() || widget_->isFullScreen()) {
    if (cursorChanged_)
      widget_->unsetCursor();
    return;
  }
  hoverEdges_.update(global, globalFrame(), ZnFramelessHelper::borderWidth());
  Qt::CursorShape shape = Qt::ArrowCursor;
  bool chosen = true;
  if (hoverEdges_.topLeft || hoverEdges_.bottomRight)
    shape = Qt::SizeFDiagCursor;
  else if (hoverEdges_.topRight || hoverEdges_.bottomLeft)
    shape = Qt::SizeBDiagCursor;
  else if (hoverEdges_.left || hoverEdges_.right)
    shape = Qt::SizeHorCursor;
  else if (hoverEdges_.top || hoverEdges_.bottom)
    shape = Qt::SizeVerCursor;
  else
    chosen = false;
  if (chosen) {
    widget_->setCursor(shape);
    cursorChanged_ = true;
  } else if (cursorChanged_) {
    // cursorChanged_ limits this to a cursor set above, so one given to the widget elsewhere is
    // not cleared.
    widget_->unsetCursor();
    cursorChanged_ = false;
  }
}

QRect ZnFramelessRecord::globalFrame() const {
  if (widget_->isWindow())
    return widget_->frameGeometry();
  return QRect(widget_->mapToGlobal(QPoint(0, 0)), widget_->size());
}

void ZnFramelessRecord::setGlobalGeometry(const QRect& frame) {
  if (widget_->isWindow() || !widget_->parentWidget()) {
    widget_->setGeometry(frame);
    return;
  }
  // A child's position is relative to its parent, so the corner is mapped while the size stays.
  widget_->setGeometry(
      QRect(widget_->parentWidget()->mapFromGlobal(frame.topLeft()), frame.size()));
}
