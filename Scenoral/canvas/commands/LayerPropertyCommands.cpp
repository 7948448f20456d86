/*
 * Adapts engine layer calls to the property command templates, which take one getter and one
 * setter each. Plain integers are cast to engine enums or flags, and settings spread over several
 * calls travel as one struct or size, so a single undo step covers them.
 */
#include "LayerPropertyCommands.h"

namespace LayerProperty {

// The cast does not check its input: type must already be a CGTimeType value.
void setClockType(ZnCGClock* layer, int type) {
  layer->SetType(ZnCG_NS::CGTimeType(type));
}

void setClockZone(ZnCGClock* layer, int zone) {
  layer->SetTimeZone(ZnCG_NS::CGTimeZone(zone));
}

// Reads the same four settings that setChannelConfig writes, so a recorded config can be written
// back whole.
ChannelLayerConfig channelConfig(ZnCGChannel* layer) {
  ChannelLayerConfig config;
  config.channelIndex = layer->GetChannelIndex();
  config.resolution = layer->GetChannelResolution();
  config.isCliping = layer->isCliping();
  config.target = layer->GetTarget();
  return config;
}

void setChannelConfig(ZnCGChannel* layer, const ChannelLayerConfig& config) {
  layer->SetChannelIndex(config.channelIndex);
  // A new resolution may reset the target: the target goes last.
  layer->SetChannelResolution(config.resolution);
  layer->setCliping(config.isCliping);
  layer->SetTarget(config.target);
}

ZnCG_NS::TimerConfig timerConfig(ZnCGTimer* layer) {
  ZnCG_NS::TimerConfig config;
  config.displayRole = layer->GetDisplayRole();
  config.beginTick = layer->GetBeginTick();
  return config;
}

void setTimerConfig(ZnCGTimer* layer, const ZnCG_NS::TimerConfig& config) {
  // The engine clamps the begin value to what the units show: units first.
  layer->SetDisplayRole(config.displayRole);
  // Written before the units, a begin value restored by undo could be clamped to the units being
  // replaced.
  layer->SetBeginTick(config.beginTick);
}

QSize xdataImageSize(ZnXData* layer, const QString& column) {
  return QSize(layer->getImageWidth(column), layer->getImageHeight(column));
}

void setXDataImageSize(ZnXData* layer, const QString& column, const QSize& size) {
  layer->setImageWidth(column, size.width());
  layer->setImageHeight(column, size.height());
}

int alignment(ZnCGWord* layer) {
  return int(layer->GetAlignment());
}

void setAlignment(ZnCGWord* layer, int alignment) {
  layer->SetAlignment(QFlags<Qt::AlignmentFlag>(alignment));
}

void pasteWord(ZnCGWord* layer, const QString& text) {
  layer->SetWord(text, true);
}

}  // namespace LayerProperty
