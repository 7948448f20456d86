/*
 * Changes the picture width and height of one named column as a single value, so one undo restores
 * both.
 */
#include "XDataImageSizeLayerCommand.h"

XDataImageSizeLayerCommand::XDataImageSizeLayerCommand(ZnCG* page, QString column, QSize size,
                                                       QUndoCommand* parent)
    : XDataLayerCommand(page, size, parent), column_(std::move(column)) {
  // getValue reads column_, which the initialiser list has already set.
  saveOldValue();
}

void XDataImageSizeLayerCommand::getValue(ZnXData* layer, QSize& value) {
  value = QSize(layer->getImageWidth(column_), layer->getImageHeight(column_));
}

void XDataImageSizeLayerCommand::setValue(ZnXData* layer, const QSize& value) {
  layer->setImageWidth(column_, value.width());
  layer->setImageHeight(column_, value.height());
}
