#pragma once

#include "XDataLayerCommand.h"

// Last row of a data layer's row range.
class XDataEndLoopPosPosLayerCommand : public XDataLayerCommand<int> {
 public:
  XDataEndLoopPosPosLayerCommand(ZnCG* cg, int row, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, int& value) override;
  void setValue(ZnXData* layer, const int& value) override;
};
