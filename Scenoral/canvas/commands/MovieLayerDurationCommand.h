#pragma once

#include "FirstLayerValueCommand.h"

#include <ZnCG/SourceItem/ZnCGMovieLayer.h>

// Length in ms of a movie's play range.
class MovieLayerDurationCommand : public FirstLayerValueCommand<ZnCGMovieLayer, qint64> {
 public:
  MovieLayerDurationCommand(ZnCG* cg, qint64 durationMs);

 protected:
  void getValue(ZnCGMovieLayer* layer, qint64& value) override;
  void setValue(ZnCGMovieLayer* layer, const qint64& value) override;
};
