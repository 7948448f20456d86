/*
 * Wires the range fields to the movie slots: the in point has its own, while out point and
 * duration both end in slotDurEditFinish.
 */
#include "propertyMovieWidget.h"

propertyMovieWidget::propertyMovieWidget(QWidget* parent) : propertyMediaRangeWidget(parent) {
  connect(inPoint_, &time_display_widget::SignalEditChanged, this,
          &propertyMovieWidget::slotDelayEditFinish);
  connect(outPoint_, &time_display_widget::SignalEditChanged, this,
          &propertyMovieWidget::slotDurEditFinish);
  connect(duration_, &time_display_widget::SignalEditChanged, this,
          &propertyMovieWidget::slotDurEditFinish);
}
