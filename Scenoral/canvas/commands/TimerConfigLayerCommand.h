#pragma once

#include "TimerLayerCommand.h"

// The units a count timer shows and its begin value, as one step.
class TimerConfigLayerCommand : public TimerLayerCommand<ZnCG_NS::TimerConfig> {
 public:
  TimerConfigLayerCommand(ZnCG* cg, const ZnCG_NS::TimerConfig& config,
                          QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGTimer* layer, ZnCG_NS::TimerConfig& value) override;
  void setValue(ZnCGTimer* layer, const ZnCG_NS::TimerConfig& value) override;
};
