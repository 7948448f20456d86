#pragma once

#include "LayerValuesCommand.h"

// Transparency in percent (0 opaque) of every recorded layer.
class AlphaLayerCommand : public LayerValuesCommand<double> {
 public:
  AlphaLayerCommand(ZnCG* cg, double alpha, QUndoCommand* parent = nullptr);

 protected:
  double getValue(ZnCGSubItem* layer) override;
  void setValue(ZnCGSubItem* layer, const double& value) override;
};
