#include "ZnPopupHoverMend.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QTimer>
#include <QWidget>

ZnPopupHoverMend::ZnPopupHoverMend(QObject* parent) : QObject(parent) {}

bool ZnPopupHoverMend::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
    // After what the popup's closing sets off (its action, the window
    // system's own crossing events), with the pointer where it is then.
    QTimer::singleShot(0, this, &ZnPopupHoverMend::mend);
  }
  return false;
}

void ZnPopupHoverMend::mend() {
  if (QApplication::activePopupWidget())
    return;
  // By geometry: the window system may not have taken the popup away yet,
  // so asking it which window is under the pointer could name the popup.
  const QPoint cursor = QCursor::pos();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->testAttribute(Qt::WA_UnderMouse))
      leaveUnlessUnder(window, cursor);
  }
}

// Innermost first, as leaves are given.
void ZnPopupHoverMend::leaveUnlessUnder(QWidget* widget, const QPoint& cursor) {
  for (QObject* child : widget->children()) {
    auto* inner = qobject_cast<QWidget*>(child);
    if (inner && inner->testAttribute(Qt::WA_UnderMouse))
      leaveUnlessUnder(inner, cursor);
  }
  if (widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(cursor)))
    return;
  // Sending the leave takes the widget's under-mouse state with it.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &leave);
  if (widget->testAttribute(Qt::WA_Hover)) {
    QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), widget->mapFromGlobal(cursor));
    QCoreApplication::sendEvent(widget, &hover);
  }
  widget->update();
}
