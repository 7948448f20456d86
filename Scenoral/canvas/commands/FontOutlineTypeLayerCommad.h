/*
 * Fits the generic text layer command to the outline type, a plain bool here; redo and undo are
 * inherited.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Outline type: true outer, false inner.
class FontOutlineTypeLayerCommad : public WordSetLayerCommand<bool> {
 public:
  FontOutlineTypeLayerCommad(ZnCG* cg, bool value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, bool& value) override;
  void setValue(ZnCGWord* layer, const bool& value) override;
};
