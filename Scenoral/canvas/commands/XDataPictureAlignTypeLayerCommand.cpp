/*
 * Changes the picture alignment of one named column; other columns are not addressed.
 */
#include "XDataPictureAlignTypeLayerCommand.h"

XDataPictureAlignTypeLayerCommand::XDataPictureAlignTypeLayerCommand(
    ZnCG* page, QString column, ZnCG_NS::PictureAlignType align, QUndoCommand* parent)
    : XDataLayerCommand(page, align, parent), column_(std::move(column)) {
  // getValue looks the alignment up by column_, so this runs after the member is set.
  saveOldValue();
}

void XDataPictureAlignTypeLayerCommand::getValue(ZnXData* layer, ZnCG_NS::PictureAlignType& value) {
  value = layer->getPictureAlignType(column_);
}

void XDataPictureAlignTypeLayerCommand::setValue(ZnXData* layer,
                                                 const ZnCG_NS::PictureAlignType& value) {
  layer->setPictureAlignType(column_, value);
}
