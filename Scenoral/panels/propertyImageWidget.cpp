/*
 * Connects the three timecode fields to the slots; the out point shares the duration's slot, where
 * the sender tells which one was edited.
 */
#include "propertyImageWidget.h"

propertyImageWidget::propertyImageWidget(QWidget* parent) : propertyMediaRangeWidget(parent) {
  connect(inPoint_, &time_display_widget::SignalEditChanged, this,
          &propertyImageWidget::slotDelayEditFinish);
  connect(outPoint_, &time_display_widget::SignalEditChanged, this,
          &propertyImageWidget::slotDurEditFinish);
  connect(duration_, &time_display_widget::SignalEditChanged, this,
          &propertyImageWidget::slotDurEditFinish);
}
