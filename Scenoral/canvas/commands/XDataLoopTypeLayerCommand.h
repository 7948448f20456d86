/*
 * Declares the loop flag leaf of XDataLayerCommand, which acts on the first recorded layer and no
 * other.
 */
#pragma once

#include "XDataLayerCommand.h"

// Whether a data layer loops forever.
class XDataLoopTypeLayerCommand : public XDataLayerCommand<bool> {
 public:
  XDataLoopTypeLayerCommand(ZnCG* cg, bool loop, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, bool& value) override;
  void setValue(ZnXData* layer, const bool& value) override;
};
