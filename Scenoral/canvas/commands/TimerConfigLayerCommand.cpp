#include "TimerConfigLayerCommand.h"

TimerConfigLayerCommand::TimerConfigLayerCommand(ZnCG* page, const ZnCG_NS::TimerConfig& config,
                                                 QUndoCommand* parent)
    : TimerLayerCommand(page, config, parent) {
  saveOldValue();
}

void TimerConfigLayerCommand::getValue(ZnCGTimer* layer, ZnCG_NS::TimerConfig& value) {
  value.displayRole = layer->GetDisplayRole();
  value.beginTick = layer->GetBeginTick();
}

void TimerConfigLayerCommand::setValue(ZnCGTimer* layer, const ZnCG_NS::TimerConfig& value) {
  // The engine clamps the begin value to what the units show: units first.
  layer->SetDisplayRole(value.displayRole);
  layer->SetBeginTick(value.beginTick);
}
