/*
 * Sets a movie's play length as an undoable step, recording the current one at construction so
 * that it can be given back.
 */
#include "MovieLayerDurationCommand.h"

MovieLayerDurationCommand::MovieLayerDurationCommand(ZnCG* page, qint64 durationMs)
    : FirstLayerValueCommand(page, durationMs, true, nullptr) {
  saveOldValue();
}

void MovieLayerDurationCommand::getValue(ZnCGMovieLayer* layer, qint64& value) {
  value = layer->GetMovieDuration();
}

void MovieLayerDurationCommand::setValue(ZnCGMovieLayer* layer, const qint64& value) {
  layer->SetMovieDuration(value);
}
