#pragma once

#include "XDataLayerCommand.h"

// Height of the pictures of one column of a data layer.
class XDataImageHeightLayerCommand : public XDataLayerCommand<int> {
 public:
  XDataImageHeightLayerCommand(ZnCG* cg, QString column, int height,
                               QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, int& value) override;
  void setValue(ZnXData* layer, const int& value) override;

 private:
  QString column_;
};
