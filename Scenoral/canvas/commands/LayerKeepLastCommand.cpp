/*
 * Sets one keep-last flag on the recorded layers, grouping the changes of redo but not those of
 * undo.
 */
#include "LayerKeepLastCommand.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>

LayerKeepLastCommand::LayerKeepLastCommand(ZnCG* page, bool keepLast, QUndoCommand* parent)
    : LayerValuesCommand(page, keepLast, true, false, parent) {
  // The base constructor could not reach this class's getValue.
  saveOldValues();
}

bool LayerKeepLastCommand::getValue(ZnCGSubItem* layer) {
  return layer->IsKeepLast();
}

void LayerKeepLastCommand::setValue(ZnCGSubItem* layer, const bool& value) {
  layer->SetKeepLast(value);
}
