#pragma once

#include "XDataLayerCommand.h"

// Alignment of the pictures of one column of a data layer.
class XDataPictureAlignTypeLayerCommand : public XDataLayerCommand<ZnCG_NS::PictureAlignType> {
 public:
  XDataPictureAlignTypeLayerCommand(ZnCG* cg, QString column, ZnCG_NS::PictureAlignType align,
                                    QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, ZnCG_NS::PictureAlignType& value) override;
  void setValue(ZnXData* layer, const ZnCG_NS::PictureAlignType& value) override;

 private:
  QString column_;
};
