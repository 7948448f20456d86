/*
 * Reads and writes the type of a clock layer, held as an int and cast to the enum on writing.
 */
#include "ClockTypeLayerCommand.h"

ClockTypeLayerCommand::ClockTypeLayerCommand(ZnCG* page, int type, QUndoCommand* parent)
    : FirstLayerValueCommand(page, type, false, parent) {
  saveOldValue();
}

void ClockTypeLayerCommand::getValue(ZnCGClock* layer, int& value) {
  value = layer->GetType();
}

void ClockTypeLayerCommand::setValue(ZnCGClock* layer, const int& value) {
  layer->SetType(ZnCG_NS::CGTimeType(value));
}
