#pragma once

#include "LayerValuesCommand.h"

// Whether every recorded layer loops. Switching a layer's loop off gives it
// a fixed duration, so each layer's duration is recorded and given back on
// undo.
class LayerLoopCommand : public LayerValuesCommand<bool> {
 public:
  LayerLoopCommand(ZnCG* cg, bool loop, QUndoCommand* parent = nullptr);

  void undo() override;

 protected:
  bool getValue(ZnCGSubItem* layer) override;
  void setValue(ZnCGSubItem* layer, const bool& value) override;

 private:
  QVector<qint64> oldDurations_;
};
