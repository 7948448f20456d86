/*
 * Supplies the loop direction accessors of a data layer; the rows of a range have commands of
 * their own.
 */
#include "XDataCheckLoopDirectionLayerCommand.h"

XDataCheckLoopDirectionLayerCommand::XDataCheckLoopDirectionLayerCommand(ZnCG* page, int direction,
                                                                         QUndoCommand* parent)
    : XDataLayerCommand(page, direction, parent) {
  // Needs this class's getValue in force.
  saveOldValue();
}

void XDataCheckLoopDirectionLayerCommand::getValue(ZnXData* layer, int& value) {
  value = layer->getLoopDirection();
}

void XDataCheckLoopDirectionLayerCommand::setValue(ZnXData* layer, const int& value) {
  layer->setloopDirection(value);
}
