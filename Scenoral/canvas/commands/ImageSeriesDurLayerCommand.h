#pragma once

#include "FirstLayerValueCommand.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>

// Length in ms of a picture sequence's play range.
class ImageSeriesDurLayerCommand : public FirstLayerValueCommand<ZnCGImageSerise, qint64> {
 public:
  ImageSeriesDurLayerCommand(ZnCG* cg, qint64 durationMs);

 protected:
  void getValue(ZnCGImageSerise* layer, qint64& value) override;
  void setValue(ZnCGImageSerise* layer, const qint64& value) override;
};
