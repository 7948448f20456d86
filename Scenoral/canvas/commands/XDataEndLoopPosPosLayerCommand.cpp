/*
 * Supplies the accessors for the last row of a data layer's range; the first row is a separate
 * step.
 */
#include "XDataEndLoopPosPosLayerCommand.h"

XDataEndLoopPosPosLayerCommand::XDataEndLoopPosPosLayerCommand(ZnCG* page, int row,
                                                               QUndoCommand* parent)
    : XDataLayerCommand(page, row, parent) {
  // Needs this class's getValue.
  saveOldValue();
}

void XDataEndLoopPosPosLayerCommand::getValue(ZnXData* layer, int& value) {
  value = layer->GetEndLoopPos();
}

void XDataEndLoopPosPosLayerCommand::setValue(ZnXData* layer, const int& value) {
  layer->SetEndLoopPos(value);
}
