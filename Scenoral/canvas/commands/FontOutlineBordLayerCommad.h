#pragma once

#include "WordSetLayerCommand.h"

// Outline width in pixels; a slider drag is one step.
class FontOutlineBordLayerCommad : public WordSetLayerCommand<double> {
 public:
  FontOutlineBordLayerCommad(ZnCG* cg, double value, QUndoCommand* parent = nullptr);
  int id() const override { return 1012; }
  bool mergeWith(const QUndoCommand* other) override { return mergeNewValue(other); }

 protected:
  void getValue(ZnCGWord* layer, double& value) override;
  void setValue(ZnCGWord* layer, const double& value) override;
};
