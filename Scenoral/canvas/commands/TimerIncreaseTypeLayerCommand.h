#pragma once

#include "TimerLayerCommand.h"

// Whether a count timer counts up (0) or down (1).
class TimerIncreaseTypeLayerCommand : public TimerLayerCommand<int> {
 public:
  TimerIncreaseTypeLayerCommand(ZnCG* cg, int value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGTimer* layer, int& value) override;
  void setValue(ZnCGTimer* layer, const int& value) override;
};
