/*
 * Fits the generic text layer command to the underline flag; redo and undo come from the base.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Underlined text.
class FontUnderlineLayerCommad : public WordSetLayerCommand<bool> {
 public:
  FontUnderlineLayerCommad(ZnCG* cg, bool value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, bool& value) override;
  void setValue(ZnCGWord* layer, const bool& value) override;
};
