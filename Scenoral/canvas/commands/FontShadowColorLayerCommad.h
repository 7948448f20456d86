/*
 * Fits the generic text layer command to the shadow colour, held as a QColor; redo and undo are
 * inherited.
 */
#pragma once

#include "WordSetLayerCommand.h"

#include <QColor>

// Shadow colour.
class FontShadowColorLayerCommad : public WordSetLayerCommand<QColor> {
 public:
  FontShadowColorLayerCommad(ZnCG* cg, const QColor& value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, QColor& value) override;
  void setValue(ZnCGWord* layer, const QColor& value) override;
};
