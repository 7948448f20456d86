/*
 * Connects a count timer's format type to the shared first-layer undo logic.
 */
#include "TimerFormatTypeLayerCommand.h"

TimerFormatTypeLayerCommand::TimerFormatTypeLayerCommand(ZnCG* page, int value,
                                                         QUndoCommand* parent)
    : TimerLayerCommand(page, value, parent) {
  // Has to wait for this constructor body: earlier, the call would not reach this getValue.
  saveOldValue();
}

void TimerFormatTypeLayerCommand::getValue(ZnCGTimer* layer, int& value) {
  value = layer->GetTimerFormatType();
}

void TimerFormatTypeLayerCommand::setValue(ZnCGTimer* layer, const int& value) {
  layer->SetTimerFormatType(value);
}
