/*
 * Fits the generic text layer command to the writing direction, with the engine's own enum as the
 * value type; redo and undo are inherited.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Writing direction: horizontal, vertical or vertical stacked.
class FontDirectionLayerCommad : public WordSetLayerCommand<ZnCG_NS::TextDirection> {
 public:
  FontDirectionLayerCommad(ZnCG* cg, const ZnCG_NS::TextDirection& value,
                           QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, ZnCG_NS::TextDirection& value) override;
  void setValue(ZnCGWord* layer, const ZnCG_NS::TextDirection& value) override;
};
