/*
 * Fits the generic text layer command to the outline switch; redo and undo come from the base
 * class.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Outline on or off.
class FontEnableOutlineLayerCommad : public WordSetLayerCommand<bool> {
 public:
  FontEnableOutlineLayerCommad(ZnCG* cg, bool value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, bool& value) override;
  void setValue(ZnCGWord* layer, const bool& value) override;
};
