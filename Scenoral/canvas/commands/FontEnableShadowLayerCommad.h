/*
 * Fits the generic text layer command to the shadow switch; redo and undo come from the base
 * class.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Shadow on or off.
class FontEnableShadowLayerCommad : public WordSetLayerCommand<bool> {
 public:
  FontEnableShadowLayerCommad(ZnCG* cg, bool value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, bool& value) override;
  void setValue(ZnCGWord* layer, const bool& value) override;
};
