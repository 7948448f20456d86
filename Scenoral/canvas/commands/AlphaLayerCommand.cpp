/*
 * Plugs the transparency getter and setter into the shared values command; old values are saved in
 * this constructor's body, where getValue already resolves here.
 */
#include "AlphaLayerCommand.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>

AlphaLayerCommand::AlphaLayerCommand(ZnCG* page, double alpha, QUndoCommand* parent)
    : LayerValuesCommand(page, alpha, true, true, parent) {
  setText(QStringLiteral("alpha layer"));
  saveOldValues();
}

double AlphaLayerCommand::getValue(ZnCGSubItem* layer) {
  return layer->GetTransparency();
}

void AlphaLayerCommand::setValue(ZnCGSubItem* layer, const double& value) {
  layer->SetTransparency(value);
}
