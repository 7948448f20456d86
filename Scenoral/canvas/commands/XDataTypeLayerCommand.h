#pragma once

#include "XDataLayerCommand.h"

// Presentation of a data layer: 0 table, 1 marquee, other values screen stage; the layer starts
// again at row 0.
class XDataTypeLayerCommand : public XDataLayerCommand<int> {
 public:
  XDataTypeLayerCommand(ZnCG* cg, int type, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, int& value) override;
  void setValue(ZnXData* layer, const int& value) override;
};
