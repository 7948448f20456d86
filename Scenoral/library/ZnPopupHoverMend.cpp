#include "ZnPopupHoverMend.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QList>
#include <QPointer>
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
  // Every widget is asked: the leaves a popup lets through can take the
  // state from a window and leave it on a child.
  const QPoint cursor = QCursor::pos();
  QList<QPointer<QWidget>> stale;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->testAttribute(Qt::WA_UnderMouse) && !isUnder(widget, cursor))
      stale << widget;
  }
  // A leave may take other widgets along.
  for (const QPointer<QWidget>& widget : qAsConst(stale)) {
    if (widget)
      leave(widget, cursor);
  }
}

bool ZnPopupHoverMend::isUnder(const QWidget* widget, const QPoint& cursor) {
  return widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(cursor));
}

void ZnPopupHoverMend::leave(QWidget* widget, const QPoint& cursor) {
  // Sending the leave takes the widget's under-mouse state with it.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &leave);
  if (widget->testAttribute(Qt::WA_Hover)) {
    QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), widget->mapFromGlobal(cursor));
    QCoreApplication::sendEvent(widget, &hover);
  }
  widget->update();
}
