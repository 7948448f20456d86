#pragma once

#include "FirstLayerValueCommand.h"

#include <ZnCG/SourceItem/ZnCGMovieLayer.h>

// In-point in ms of a movie's play range.
class MovieLayerDelayCommand : public FirstLayerValueCommand<ZnCGMovieLayer, qint64> {
 public:
  MovieLayerDelayCommand(ZnCG* cg, qint64 delayMs);

 protected:
  void getValue(ZnCGMovieLayer* layer, qint64& value) override;
  void setValue(ZnCGMovieLayer* layer, const qint64& value) override;
};
