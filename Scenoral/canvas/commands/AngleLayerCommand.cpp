/*
 * Plugs the angle getter and setter into the shared values command, saving old values once virtual
 * calls reach this class's getValue.
 */
#include "AngleLayerCommand.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>

AngleLayerCommand::AngleLayerCommand(ZnCG* page, double angle, QUndoCommand* parent)
    : LayerValuesCommand(page, angle, false, false, parent) {
  setText(QStringLiteral("Angle layer"));
  saveOldValues();
}

double AngleLayerCommand::getValue(ZnCGSubItem* layer) {
  return layer->GetAngle();
}

void AngleLayerCommand::setValue(ZnCGSubItem* layer, const double& value) {
  layer->SetAngle(value);
}
