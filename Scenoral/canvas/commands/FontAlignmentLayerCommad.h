/*
 * Fits the generic text layer command to alignment, with the flag bits carried as an int; redo and
 * undo are inherited.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Horizontal alignment (Qt::AlignLeft, Qt::AlignCenter or Qt::AlignRight bits).
class FontAlignmentLayerCommad : public WordSetLayerCommand<int> {
 public:
  FontAlignmentLayerCommad(ZnCG* cg, int value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, int& value) override;
  void setValue(ZnCGWord* layer, const int& value) override;
};
