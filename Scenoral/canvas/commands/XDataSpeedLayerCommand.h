#pragma once

#include "XDataLayerCommand.h"

// Milliseconds a data layer shows each row.
class XDataSpeedLayerCommand : public XDataLayerCommand<int> {
 public:
  XDataSpeedLayerCommand(ZnCG* cg, int speed, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, int& value) override;
  void setValue(ZnXData* layer, const int& value) override;
};
