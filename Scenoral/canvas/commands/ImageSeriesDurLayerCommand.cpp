/*
 * Sets a picture sequence's play length as an undoable step; the earlier length is recorded at
 * construction, before any new value is written.
 */
#include "ImageSeriesDurLayerCommand.h"

ImageSeriesDurLayerCommand::ImageSeriesDurLayerCommand(ZnCG* page, qint64 durationMs)
    : FirstLayerValueCommand(page, durationMs, true, nullptr) {
  saveOldValue();
}

void ImageSeriesDurLayerCommand::getValue(ZnCGImageSerise* layer, qint64& value) {
  value = layer->GetMovieDuration();
}

void ImageSeriesDurLayerCommand::setValue(ZnCGImageSerise* layer, const qint64& value) {
  layer->SetMovieDuration(value);
}
