/*
 * Converts between a layer's stored timing and its place on the page's timeline, where movies and
 * picture sequences start at their in-point.
 */
#include "LayerTiming.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>

namespace {

// Gives 0 for other layer types, so their start is the plain delay.
qint64 mediaInPoint(ZnCGSubItem* layer) {
  if (auto* movie = qobject_cast<ZnCGMovieLayer*>(layer))
    return movie->GetMovieDelay();
  if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer))
    return sequence->GetMovieDelay();
  return 0;
}

}  // namespace

qint64 GetLayerTimeIn(ZnCGSubItem* layer) {
  return layer->GetDelayTime() + mediaInPoint(layer);
}

void SetLayerTimeIn(ZnCGSubItem* layer, qint64 value) {
  // With an in-point of 2000, a start of 5000 is stored as a delay of 3000.
  layer->SetDelayTime(value - mediaInPoint(layer));
}

qint64 GetLayerTimeDuration(ZnCGSubItem* layer) {
  if (auto* movie = qobject_cast<ZnCGMovieLayer*>(layer))
    return movie->GetMovieDuration();
  if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer))
    return sequence->GetMovieDuration();
  return layer->GetDurationTime();
}

void SetLayerTimeDuration(ZnCGSubItem* layer, qint64 value) {
  // Returning early lets callers such as LayerLoopCommand::undo pass layers of mixed types.
  if (qobject_cast<ZnCGMovieLayer*>(layer) || qobject_cast<ZnCGImageSerise*>(layer))
    return;
  layer->SetDurationTime(value);
}
