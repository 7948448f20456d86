/*
 * Reads and writes the delay of an image series layer in milliseconds; with a null parent it is no
 * child of another command.
 */
#include "ImageSeriesDelayLayerCommand.h"

ImageSeriesDelayLayerCommand::ImageSeriesDelayLayerCommand(ZnCG* page, qint64 delayMs)
    : FirstLayerValueCommand(page, delayMs, true, nullptr) {
  saveOldValue();
}

void ImageSeriesDelayLayerCommand::getValue(ZnCGImageSerise* layer, qint64& value) {
  value = layer->GetMovieDelay();
}

void ImageSeriesDelayLayerCommand::setValue(ZnCGImageSerise* layer, const qint64& value) {
  layer->SetMovieDelay(value);
}
