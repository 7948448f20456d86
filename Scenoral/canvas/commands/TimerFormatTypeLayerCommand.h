#pragma once

#include "TimerLayerCommand.h"

// The text format of a count timer.
class TimerFormatTypeLayerCommand : public TimerLayerCommand<int> {
 public:
  TimerFormatTypeLayerCommand(ZnCG* cg, int value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGTimer* layer, int& value) override;
  void setValue(ZnCGTimer* layer, const int& value) override;
};
