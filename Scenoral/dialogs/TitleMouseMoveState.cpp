/*
 * Moves a window by its title bar, using one shared object for each state. A press stores its
 * offset in the parent, and each move places the parent at the cursor minus that offset.
 */
#include "TitleMouseMoveState.h"

#include <QMouseEvent>
#include <QWidget>

TitleMouseMoveReleaseState* TitleMouseMoveReleaseState::shared() {
  static TitleMouseMoveReleaseState state;
  return &state;
}

bool TitleMouseMoveReleaseState::handleMove(QWidget*, QMouseEvent*) {
  return true;
}

TitleMouseMovePressState* TitleMouseMovePressState::shared() {
  static TitleMouseMovePressState state;
  return &state;
}

TitleMouseMovePressState* TitleMouseMovePressState::begin(QWidget* bar, QMouseEvent* event) {
  TitleMouseMovePressState* state = shared();
  QWidget* parent = bar->parentWidget();
  state->pressOffset_ = parent ? bar->mapTo(parent, event->pos()) : event->pos();
  return state;
}

bool TitleMouseMovePressState::handleMove(QWidget* parent, QMouseEvent* event) {
  if (!parent)
    return true;
  // Leaving the maximized state takes two moves: this one restores the window, and the next can
  // use its new width.
  if (parent->isMaximized()) {
    restore_ = std::make_unique<Restore>();
    restore_->ratio = parent->width() > 0 ? float(event->pos().x()) / float(parent->width()) : 0;
    restore_->width = parent->width();
    parent->showNormal();
    return false;
  }
  if (restore_) {
    // Pressed at 480 of 1920, the ratio is 0.25; at a restored width of 800 the offset becomes
    // 200.
    pressOffset_.setX(int(float(parent->width()) * restore_->ratio));
    parent->move(event->globalPos() - pressOffset_);
    restore_.reset();
    return false;
  }
  parent->move(event->globalPos() - pressOffset_);
  return true;
}
