/*
 * Fits the shared range panel to picture-sequence layers: the traits supply the getters and
 * commands, and the slots hand edited values to the base, which pushes them.
 */
#pragma once

#include "propertyMediaRangeWidget.h"

#include "canvas/commands/LayerPropertyCommands.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>

struct ImageSeriesRangeTraits {
  using DelayCommand = ImageSeriesDelayLayerCommand;
  using DurationCommand = ImageSeriesDurLayerCommand;
  static int frameRate(ZnCGImageSerise& layer) { return layer.GetFrameRate(); }
  static qint64 inPoint(ZnCGImageSerise& layer) { return layer.GetMovieDelay(); }
  static qint64 duration(ZnCGImageSerise& layer) { return layer.GetMovieDuration(); }
};

// The played stretch of a picture sequence or an animated picture.
class propertyImageWidget
    : public propertyMediaRangeWidget<ZnCGImageSerise, ImageSeriesRangeTraits> {
  Q_OBJECT

 public:
  explicit propertyImageWidget(QWidget* parent = nullptr);

 public slots:
  void slotDelayEditFinish(qlonglong value) { pushInPoint(value); }
  // For the out-point field the in point is subtracted: in 2000 and out 5000 give 3000. From
  // another sender the value is the duration itself.
  void slotDurEditFinish(qlonglong value) { pushDuration(sender(), value); }
};
