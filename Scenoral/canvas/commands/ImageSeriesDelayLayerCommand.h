#pragma once

#include "FirstLayerValueCommand.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>

// In-point in ms of a picture sequence's play range.
class ImageSeriesDelayLayerCommand : public FirstLayerValueCommand<ZnCGImageSerise, qint64> {
 public:
  ImageSeriesDelayLayerCommand(ZnCG* cg, qint64 delayMs);

 protected:
  void getValue(ZnCGImageSerise* layer, qint64& value) override;
  void setValue(ZnCGImageSerise* layer, const qint64& value) override;
};
