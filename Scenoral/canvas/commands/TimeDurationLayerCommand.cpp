/*
 * Reads and writes a layer's duration through the LayerTiming functions, leaving the walk over the
 * recorded layers to the base class.
 */
#include "TimeDurationLayerCommand.h"

#include "LayerTiming.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>

TimeDurationLayerCommand::TimeDurationLayerCommand(ZnCG* page, qint64 durationMs,
                                                   QUndoCommand* parent)
    : LayerValuesCommand(page, durationMs, true, false, parent) {
  // Not possible in the base constructor, where getValue is not yet this class's.
  saveOldValues();
}

qint64 TimeDurationLayerCommand::getValue(ZnCGSubItem* layer) {
  return GetLayerTimeDuration(layer);
}

void TimeDurationLayerCommand::setValue(ZnCGSubItem* layer, const qint64& value) {
  SetLayerTimeDuration(layer, value);
}
