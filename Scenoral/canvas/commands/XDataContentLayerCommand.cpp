/*
 * Reads a data layer's content with GetData and writes it with SetFormat_S.
 */
#include "XDataContentLayerCommand.h"

XDataContentLayerCommand::XDataContentLayerCommand(ZnCG* page, QString content,
                                                   QUndoCommand* parent)
    : XDataLayerCommand(page, content, parent) {
  // The base constructor could not yet call this getValue.
  saveOldValue();
}

void XDataContentLayerCommand::getValue(ZnXData* layer, QString& value) {
  value = layer->GetData();
}

void XDataContentLayerCommand::setValue(ZnXData* layer, const QString& value) {
  layer->SetFormat_S(value);
}
