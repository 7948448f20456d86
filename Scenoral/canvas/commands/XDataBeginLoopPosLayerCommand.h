#pragma once

#include "XDataLayerCommand.h"

// First row of a data layer's row range.
class XDataBeginLoopPosLayerCommand : public XDataLayerCommand<int> {
 public:
  XDataBeginLoopPosLayerCommand(ZnCG* cg, int row, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, int& value) override;
  void setValue(ZnXData* layer, const int& value) override;
};
