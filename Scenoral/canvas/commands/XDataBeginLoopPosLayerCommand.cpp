/*
 * Supplies the accessors for the first row of a data layer's range; the last row is a separate
 * step.
 */
#include "XDataBeginLoopPosLayerCommand.h"

XDataBeginLoopPosLayerCommand::XDataBeginLoopPosLayerCommand(ZnCG* page, int row,
                                                             QUndoCommand* parent)
    : XDataLayerCommand(page, row, parent) {
  // Needs this class's getValue.
  saveOldValue();
}

void XDataBeginLoopPosLayerCommand::getValue(ZnXData* layer, int& value) {
  value = layer->GetBeginLoopPos();
}

void XDataBeginLoopPosLayerCommand::setValue(ZnXData* layer, const int& value) {
  layer->SetBeginLoopPos(value);
}
