/*
 * Ignores mouse events in the edge zones, so that Qt offers them to the parent, and hands the
 * others to QListWidget. A press at an edge sets pressedAtEdge_, which keeps the moves from the
 * list wherever the pointer goes until release.
 */
#include "ZnListWidgetNoMouseEvent.h"

#include <QMouseEvent>

ZnListWidgetNoMouseEvent::ZnListWidgetNoMouseEvent(QWidget* parent) : QListWidget(parent) {}

bool ZnListWidgetNoMouseEvent::inEdgeZone(const QMouseEvent* event) const {
  // Event positions are relative to the viewport, while the edges are the list's own.
  const QPoint p = viewport()->mapTo(this, event->pos());
  // The left zone grows by the list's place in its parent: the window's
  // border lies that far further in.
  const int left = isWindow() ? 0 : pos().x();
  return p.x() <= left + kEdge || p.y() >= height() - kEdge || p.x() >= width() - kEdge;
}

void ZnListWidgetNoMouseEvent::mousePressEvent(QMouseEvent* event) {
  if (inEdgeZone(event)) {
    pressedAtEdge_ = true;
    event->ignore();
    return;
  }
  QListWidget::mousePressEvent(event);
}

void ZnListWidgetNoMouseEvent::mouseMoveEvent(QMouseEvent* event) {
  if (pressedAtEdge_ || inEdgeZone(event)) {
    event->ignore();
    return;
  }
  QListWidget::mouseMoveEvent(event);
}

void ZnListWidgetNoMouseEvent::mouseReleaseEvent(QMouseEvent* event) {
  // Read before the flag is cleared, or the release would reach the list without its press.
  const bool leave = pressedAtEdge_ || inEdgeZone(event);
  pressedAtEdge_ = false;
  if (leave) {
    event->ignore();
    return;
  }
  QListWidget::mouseReleaseEvent(event);
}
