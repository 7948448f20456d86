#pragma once

#include "XDataLayerCommand.h"

// Width and height of the pictures of one column of a data layer.
class XDataImageSizeLayerCommand : public XDataLayerCommand<QSize> {
 public:
  XDataImageSizeLayerCommand(ZnCG* cg, QString column, QSize size, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, QSize& value) override;
  void setValue(ZnXData* layer, const QSize& value) override;

 private:
  QString column_;
};
