/*
 * Handles dragging through a state object that press and release swap, while moves are passed to
 * whichever state is current.
 */
#include "ZnTitleDragFrame.h"

#include "TitleMouseMoveState.h"

#include <QMouseEvent>

ZnTitleDragFrame::ZnTitleDragFrame(QWidget* parent)
    : QFrame(parent), dragState_(TitleMouseMoveReleaseState::shared()) {}

void ZnTitleDragFrame::mousePressEvent(QMouseEvent* event) {
  dragState_ = TitleMouseMovePressState::begin(this, event);
  QWidget::mousePressEvent(event);
}

void ZnTitleDragFrame::mouseReleaseEvent(QMouseEvent* event) {
  dragState_ = TitleMouseMoveReleaseState::shared();
  QWidget::mouseReleaseEvent(event);
}

void ZnTitleDragFrame::mouseMoveEvent(QMouseEvent* event) {
  // A false result means the move was consumed. With dragging off, the state is not even asked.
  if (dragsWindow_ && !dragState_->handleMove(parentWidget(), event))
    return;
  QWidget::mouseMoveEvent(event);
}
