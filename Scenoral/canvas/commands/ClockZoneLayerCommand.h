#pragma once

#include "FirstLayerValueCommand.h"

#include <ZnCG/SourceItem/ZnCGClock.h>

// The time zone of a clock layer (a ZnCG_NS::CGTimeZone). The focus stays where it is.
class ClockZoneLayerCommand : public FirstLayerValueCommand<ZnCGClock, int> {
 public:
  ClockZoneLayerCommand(ZnCG* cg, int zone, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGClock* layer, int& value) override;
  void setValue(ZnCGClock* layer, const int& value) override;
};
