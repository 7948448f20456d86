/*
 * Routes a layer's start time through the LayerTiming functions, for reading and writing alike.
 */
#include "TimeInLayerCommand.h"

#include "LayerTiming.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>

TimeInLayerCommand::TimeInLayerCommand(ZnCG* page, qint64 delayMs, QUndoCommand* parent)
    : LayerValuesCommand(page, delayMs, true, false, parent) {
  // Runs once this class's getValue is in force.
  saveOldValues();
}

qint64 TimeInLayerCommand::getValue(ZnCGSubItem* layer) {
  return GetLayerTimeIn(layer);
}

void TimeInLayerCommand::setValue(ZnCGSubItem* layer, const qint64& value) {
  SetLayerTimeIn(layer, value);
}
