/*
 * Supplies the speed accessors of a data layer.
 */
#include "XDataSpeedLayerCommand.h"

XDataSpeedLayerCommand::XDataSpeedLayerCommand(ZnCG* page, int speed, QUndoCommand* parent)
    : XDataLayerCommand(page, speed, parent) {
  // The base constructor cannot reach this getValue yet.
  saveOldValue();
}

void XDataSpeedLayerCommand::getValue(ZnXData* layer, int& value) {
  value = layer->GetSpeed();
}

void XDataSpeedLayerCommand::setValue(ZnXData* layer, const int& value) {
  layer->SetSpeed(value);
}
