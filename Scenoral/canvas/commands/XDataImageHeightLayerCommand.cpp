/*
 * Changes the picture height of one named column and leaves its width alone.
 */
#include "XDataImageHeightLayerCommand.h"

XDataImageHeightLayerCommand::XDataImageHeightLayerCommand(ZnCG* page, QString column, int height,
                                                           QUndoCommand* parent)
    : XDataLayerCommand(page, height, parent), column_(std::move(column)) {
  // getValue reads column_, so the member has to be initialised before this call.
  saveOldValue();
}

void XDataImageHeightLayerCommand::getValue(ZnXData* layer, int& value) {
  value = layer->getImageHeight(column_);
}

void XDataImageHeightLayerCommand::setValue(ZnXData* layer, const int& value) {
  layer->setImageHeight(column_, value);
}
