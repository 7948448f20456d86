/*
 * Fits the generic text layer command to the bold flag; redo and undo come from the base.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Bold text.
class FontBoldLayerCommad : public WordSetLayerCommand<bool> {
 public:
  FontBoldLayerCommad(ZnCG* cg, bool value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, bool& value) override;
  void setValue(ZnCGWord* layer, const bool& value) override;
};
