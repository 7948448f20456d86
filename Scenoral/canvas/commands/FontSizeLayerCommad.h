/*
 * Fits the generic text layer command to a whole-number font size; redo and undo are inherited.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Font point size.
class FontSizeLayerCommad : public WordSetLayerCommand<int> {
 public:
  FontSizeLayerCommad(ZnCG* cg, int value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, int& value) override;
  void setValue(ZnCGWord* layer, const int& value) override;
};
