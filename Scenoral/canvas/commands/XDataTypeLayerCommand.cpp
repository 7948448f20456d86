/*
 * Supplies the presentation type accessors of a data layer.
 */
#include "XDataTypeLayerCommand.h"

XDataTypeLayerCommand::XDataTypeLayerCommand(ZnCG* page, int type, QUndoCommand* parent)
    : XDataLayerCommand(page, type, parent) {
  // The base constructor cannot reach this getValue.
  saveOldValue();
}

void XDataTypeLayerCommand::getValue(ZnXData* layer, int& value) {
  value = layer->GetType();
}

void XDataTypeLayerCommand::setValue(ZnXData* layer, const int& value) {
  layer->SetType(value);
}
