#pragma once

#include "LayerValuesCommand.h"

// Duration in ms (-1 endless) of every recorded layer but movies and picture sequences, whose media
// range has commands of its own.
class TimeDurationLayerCommand : public LayerValuesCommand<qint64> {
 public:
  TimeDurationLayerCommand(ZnCG* cg, qint64 durationMs, QUndoCommand* parent = nullptr);

 protected:
  qint64 getValue(ZnCGSubItem* layer) override;
  void setValue(ZnCGSubItem* layer, const qint64& value) override;
};
