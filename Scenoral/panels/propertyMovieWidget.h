/*
 * Supplies the shared range panel with movie getters and undo commands; the base does the layout,
 * the redraw and the checks before a push.
 */
#pragma once

#include "propertyMediaRangeWidget.h"

#include "canvas/commands/LayerPropertyCommands.h"

#include <ZnCG/SourceItem/ZnCGMovieLayer.h>

struct MovieRangeTraits {
  using DelayCommand = MovieLayerDelayCommand;
  using DurationCommand = MovieLayerDurationCommand;
  static int frameRate(ZnCGMovieLayer& layer) { return layer.GetFps(); }
  static qint64 inPoint(ZnCGMovieLayer& layer) { return layer.GetMovieDelay(); }
  static qint64 duration(ZnCGMovieLayer& layer) { return layer.GetMovieDuration(); }
};

// The played stretch of a movie file.
class propertyMovieWidget : public propertyMediaRangeWidget<ZnCGMovieLayer, MovieRangeTraits> {
  Q_OBJECT

 public:
  explicit propertyMovieWidget(QWidget* parent = nullptr);

 public slots:
  void slotDelayEditFinish(qlonglong value) { pushInPoint(value); }
  // Relies on sender(), which is null outside a signal; the value then counts as a duration,
  // raised to one frame if shorter.
  void slotDurEditFinish(qlonglong value) { pushDuration(sender(), value); }
};
