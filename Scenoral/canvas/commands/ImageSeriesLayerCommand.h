#pragma once

#include "CGBaseCommand.h"

#include <QVector>

// Playback rate in frames per second of every recorded picture sequence
// layer; other layers are skipped.
class ImageSeriesLayerCommand : public CGBaseCommand {
 public:
  ImageSeriesLayerCommand(ZnCG* cg, int frameRate, QUndoCommand* parent = nullptr);

  void redo() override;
  void undo() override;

 private:
  QVector<double> oldValues_;  // one per recorded sequence, in order
  int newValue_;
};
