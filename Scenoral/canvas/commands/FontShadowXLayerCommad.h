#pragma once

#include "WordSetLayerCommand.h"

// Horizontal shadow offset in pixels; a slider drag is one step.
class FontShadowXLayerCommad : public WordSetLayerCommand<double> {
 public:
  FontShadowXLayerCommad(ZnCG* cg, double value, QUndoCommand* parent = nullptr);
  int id() const override { return 1010; }
  bool mergeWith(const QUndoCommand* other) override { return mergeNewValue(other); }

 protected:
  void getValue(ZnCGWord* layer, double& value) override;
  void setValue(ZnCGWord* layer, const double& value) override;
};
