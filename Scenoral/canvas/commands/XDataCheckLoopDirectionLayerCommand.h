#pragma once

#include "XDataLayerCommand.h"

// Where a data layer's rows start: 0 first row, 1 last row, 2 a row range.
class XDataCheckLoopDirectionLayerCommand : public XDataLayerCommand<int> {
 public:
  XDataCheckLoopDirectionLayerCommand(ZnCG* cg, int direction, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, int& value) override;
  void setValue(ZnXData* layer, const int& value) override;
};
