#pragma once

#include "FirstLayerValueCommand.h"

#include <ZnCG/SourceItem/ZnCGClock.h>

// What a clock layer shows (a ZnCG_NS::CGTimeType). The focus stays where it is.
class ClockTypeLayerCommand : public FirstLayerValueCommand<ZnCGClock, int> {
 public:
  ClockTypeLayerCommand(ZnCG* cg, int type, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGClock* layer, int& value) override;
  void setValue(ZnCGClock* layer, const int& value) override;
};
