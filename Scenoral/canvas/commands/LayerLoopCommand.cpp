/*
 * Sets a loop flag on the recorded layers and keeps their durations beside the old flags, so undo
 * can restore both.
 */
#include "LayerLoopCommand.h"

#include "LayerTiming.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>

LayerLoopCommand::LayerLoopCommand(ZnCG* page, bool loop, QUndoCommand* parent)
    : LayerValuesCommand(page, loop, true, false, parent) {
  saveOldValues();
  // A null layer still takes a slot, keeping indexes in step.
  for (ZnCGSubItem* layer : recordedLayers())
    oldDurations_.append(layer ? GetLayerTimeDuration(layer) : -1);
}

void LayerLoopCommand::undo() {
  // Flags go first: switching loop off sets a duration, which would overwrite a restored one.
  LayerValuesCommand::undo();
  const QList<ZnCGSubItem*> recorded = recordedLayers();
  for (int i = 0; i < recorded.size() && i < oldDurations_.size(); ++i) {
    if (recorded[i])
      SetLayerTimeDuration(recorded[i], oldDurations_[i]);
  }
}

bool LayerLoopCommand::getValue(ZnCGSubItem* layer) {
  return layer->IsLoop();
}

void LayerLoopCommand::setValue(ZnCGSubItem* layer, const bool& value) {
  layer->SetLoop(value);
}
