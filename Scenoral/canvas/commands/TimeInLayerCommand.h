#pragma once

#include "LayerValuesCommand.h"

// Start on the page's timeline in ms of every recorded layer.
class TimeInLayerCommand : public LayerValuesCommand<qint64> {
 public:
  TimeInLayerCommand(ZnCG* cg, qint64 delayMs, QUndoCommand* parent = nullptr);

 protected:
  qint64 getValue(ZnCGSubItem* layer) override;
  void setValue(ZnCGSubItem* layer, const qint64& value) override;
};
