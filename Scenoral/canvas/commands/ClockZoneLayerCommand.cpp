/*
 * Reads and writes the time zone of a clock layer, held as an int and cast to the enum only on
 * writing.
 */
#include "ClockZoneLayerCommand.h"

ClockZoneLayerCommand::ClockZoneLayerCommand(ZnCG* page, int zone, QUndoCommand* parent)
    : FirstLayerValueCommand(page, zone, false, parent) {
  saveOldValue();
}

void ClockZoneLayerCommand::getValue(ZnCGClock* layer, int& value) {
  value = layer->GetTimeZone();
}

void ClockZoneLayerCommand::setValue(ZnCGClock* layer, const int& value) {
  layer->SetTimeZone(ZnCG_NS::CGTimeZone(value));
}
