#pragma once

#include "LayerValuesCommand.h"

// Whether every recorded layer keeps showing its last state after its time.
class LayerKeepLastCommand : public LayerValuesCommand<bool> {
 public:
  LayerKeepLastCommand(ZnCG* cg, bool keepLast, QUndoCommand* parent = nullptr);

 protected:
  bool getValue(ZnCGSubItem* layer) override;
  void setValue(ZnCGSubItem* layer, const bool& value) override;
};
