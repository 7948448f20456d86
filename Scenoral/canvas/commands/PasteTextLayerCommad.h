#pragma once

#include "WordSetLayerCommand.h"

// The whole text of every recorded text-bearing layer, pasted from the
// clipboard.
class PasteTextLayerCommad : public WordSetLayerCommand<QString> {
 public:
  PasteTextLayerCommad(ZnCG* cg, QString text, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, QString& value) override;
  void setValue(ZnCGWord* layer, const QString& value) override;
};
