#pragma once

#include "FirstLayerValueCommand.h"

#include <ZnCG/SourceItem/ZnCGTimer.h>

// One setting of the first recorded layer when it is a count timer; timer
// commands never merge.
template <typename T>
class TimerLayerCommand : public FirstLayerValueCommand<ZnCGTimer, T> {
 protected:
  TimerLayerCommand(ZnCG* cg, const T& value, QUndoCommand* parent)
      : FirstLayerValueCommand<ZnCGTimer, T>(cg, value, true, parent) {}
};
