/*
 * Reports each new size through signalSizeChanged, once QWidget has handled the event.
 */
#include "ZnCG_Canvas.h"

#include <QResizeEvent>

ZnCG_Canvas::ZnCG_Canvas(QWidget* parent) : QWidget(parent) {}

void ZnCG_Canvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit signalSizeChanged(event->size());
}
