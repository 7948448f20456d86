/*
 * Builds the six type panels on the stack and routes pages and layers to them. A page goes to all
 * six together, while attach picks one panel by the layer's item type. The layer is handed over
 * only if it also casts to the class that panel takes.
 */
#include "TypePanelSet.h"

#include "propertyChannelWidget.h"
#include "propertyClockWidget.h"
#include "propertyImageWidget.h"
#include "propertyMovieWidget.h"
#include "propertyTimerWidget.h"
#include "propertyXDataWidget.h"

#include <QStackedWidget>

TypePanelSet::TypePanelSet(QStackedWidget* stack)
    : timer_(new propertyTimerWidget(stack)),
      clock_(new propertyClockWidget(stack)),
      data_(new propertyXDataWidget(stack)),
      channel_(new propertyChannelWidget(stack)),
      image_(new propertyImageWidget(stack)),
      movie_(new propertyMovieWidget(stack)) {
  // The order of this list sets the stack's page indexes: in an empty stack, timer gets 0 and
  // movie 5.
  for (QWidget* panel :
       std::initializer_list<QWidget*>{timer_, clock_, data_, channel_, image_, movie_})
    stack->addWidget(panel);
}

void TypePanelSet::setCG(ZnCG* page) {
  timer_->setCG(page);
  clock_->setCG(page);
  data_->setCG(page);
  channel_->setCG(page);
  image_->setCG(page);
  movie_->setCG(page);
}

void TypePanelSet::detachAll() {
  timer_->detachModel();
  clock_->detachModel();
  data_->detachModel();
  channel_->detachModel();
  image_->detachModel();
  movie_->detachModel();
}

namespace {

template <typename Panel, typename Layer>
bool attachAs(Panel* panel, ZnCGSubItem* layer) {
  // A layer whose item type does not match its class fails this cast; the panel is then left
  // untouched and attach returns false.
  auto* typed = qobject_cast<Layer*>(layer);
  if (!typed)
    return false;
  panel->attachModel(typed);
  return true;
}

}  // namespace

// The layer must not be null, as its type is read at once. Panels attached earlier stay attached
// until detachAll or their own detachModel.
bool TypePanelSet::attach(ZnCGSubItem* layer) {
  switch (layer->ItemType()) {
    case ZnCG_NS::CSoureType_Timer:
      return attachAs<propertyTimerWidget, ZnCGTimer>(timer_, layer);
    case ZnCG_NS::CSoureType_Clock:
      return attachAs<propertyClockWidget, ZnCGClock>(clock_, layer);
    case ZnCG_NS::CSoureType_XData:
      return attachAs<propertyXDataWidget, ZnXData>(data_, layer);
    case ZnCG_NS::CSoureType_Channel:
      return attachAs<propertyChannelWidget, ZnCGChannel>(channel_, layer);
    // Both types go to the image panel as ZnCGImageSerise layers.
    case ZnCG_NS::CSoureType_ImageSerise:
    case ZnCG_NS::CSoureType_Gif:
      return attachAs<propertyImageWidget, ZnCGImageSerise>(image_, layer);
    case ZnCG_NS::CSoureType_Movie:
      return attachAs<propertyMovieWidget, ZnCGMovieLayer>(movie_, layer);
    default:
      return false;
  }
}
