#pragma once

#include "LayerValuesCommand.h"

// Rotation in degrees of every recorded layer.
class AngleLayerCommand : public LayerValuesCommand<double> {
 public:
  AngleLayerCommand(ZnCG* cg, double angle, QUndoCommand* parent = nullptr);

 protected:
  double getValue(ZnCGSubItem* layer) override;
  void setValue(ZnCGSubItem* layer, const double& value) override;
};
