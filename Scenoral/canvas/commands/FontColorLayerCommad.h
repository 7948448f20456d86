/*
 * Fits the generic text layer command to the text colour, held as a QColor; redo and undo are
 * inherited.
 */
#pragma once

#include "WordSetLayerCommand.h"

#include <QColor>

// Text colour.
class FontColorLayerCommad : public WordSetLayerCommand<QColor> {
 public:
  FontColorLayerCommad(ZnCG* cg, const QColor& value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, QColor& value) override;
  void setValue(ZnCGWord* layer, const QColor& value) override;
};
