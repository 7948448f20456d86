#pragma once

#include "WordSetLayerCommand.h"

// Font family. It has an id but never merges: each choice is a step.
class FontNameLayerCommad : public WordSetLayerCommand<QString> {
 public:
  FontNameLayerCommad(ZnCG* cg, const QString& value, QUndoCommand* parent = nullptr);
  int id() const override { return 1001; }

 protected:
  void getValue(ZnCGWord* layer, QString& value) override;
  void setValue(ZnCGWord* layer, const QString& value) override;
};
