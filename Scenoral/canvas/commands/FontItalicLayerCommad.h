/*
 * Fits the generic text layer command to the italic flag; redo and undo come from the base.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Italic text.
class FontItalicLayerCommad : public WordSetLayerCommand<bool> {
 public:
  FontItalicLayerCommad(ZnCG* cg, bool value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, bool& value) override;
  void setValue(ZnCGWord* layer, const bool& value) override;
};
