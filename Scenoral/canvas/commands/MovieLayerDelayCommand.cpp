/*
 * Sets a movie's in-point as an undoable step, recording the current one at construction so that
 * it can be given back.
 */
#include "MovieLayerDelayCommand.h"

MovieLayerDelayCommand::MovieLayerDelayCommand(ZnCG* page, qint64 delayMs)
    : FirstLayerValueCommand(page, delayMs, true, nullptr) {
  saveOldValue();
}

void MovieLayerDelayCommand::getValue(ZnCGMovieLayer* layer, qint64& value) {
  value = layer->GetMovieDelay();
}

void MovieLayerDelayCommand::setValue(ZnCGMovieLayer* layer, const qint64& value) {
  layer->SetMovieDelay(value);
}
