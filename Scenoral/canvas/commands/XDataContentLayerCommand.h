#pragma once

#include "XDataLayerCommand.h"

// The format HTML of a data layer; the layer is rendered again.
class XDataContentLayerCommand : public XDataLayerCommand<QString> {
 public:
  XDataContentLayerCommand(ZnCG* cg, QString content, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, QString& value) override;
  void setValue(ZnXData* layer, const QString& value) override;
};
