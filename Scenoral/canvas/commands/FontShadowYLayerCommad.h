#pragma once

#include "WordSetLayerCommand.h"

// Vertical shadow offset in pixels; a slider drag is one step.
class FontShadowYLayerCommad : public WordSetLayerCommand<double> {
 public:
  FontShadowYLayerCommad(ZnCG* cg, double value, QUndoCommand* parent = nullptr);
  int id() const override { return 1011; }
  bool mergeWith(const QUndoCommand* other) override { return mergeNewValue(other); }

 protected:
  void getValue(ZnCGWord* layer, double& value) override;
  void setValue(ZnCGWord* layer, const double& value) override;
};
