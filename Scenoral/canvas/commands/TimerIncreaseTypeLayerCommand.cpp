/*
 * Connects a count timer's rise type to the shared first-layer undo logic.
 */
#include "TimerIncreaseTypeLayerCommand.h"

TimerIncreaseTypeLayerCommand::TimerIncreaseTypeLayerCommand(ZnCG* page, int value,
                                                             QUndoCommand* parent)
    : TimerLayerCommand(page, value, parent) {
  // Virtual calls reach this class's getValue only from here on, not in the base constructor.
  saveOldValue();
}

void TimerIncreaseTypeLayerCommand::getValue(ZnCGTimer* layer, int& value) {
  value = layer->GetRiseType();
}

void TimerIncreaseTypeLayerCommand::setValue(ZnCGTimer* layer, const int& value) {
  layer->SetRiseType(value);
}
