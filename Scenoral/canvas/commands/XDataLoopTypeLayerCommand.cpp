/*
 * Supplies the loop flag accessors of a data layer.
 */
#include "XDataLoopTypeLayerCommand.h"

XDataLoopTypeLayerCommand::XDataLoopTypeLayerCommand(ZnCG* page, bool loop, QUndoCommand* parent)
    : XDataLayerCommand(page, loop, parent) {
  // Waits until this class's getValue can be called.
  saveOldValue();
}

void XDataLoopTypeLayerCommand::getValue(ZnXData* layer, bool& value) {
  value = layer->GetCheckLoop();
}

void XDataLoopTypeLayerCommand::setValue(ZnXData* layer, const bool& value) {
  layer->SetCheckLoop(value);
}
