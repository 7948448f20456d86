/*
 * Applies one frame rate to the recorded picture sequences and gives each its own earlier rate
 * back on undo. The constructor and undo filter the layers the same way, which keeps stored rates
 * and sequences paired.
 */
#include "ImageSeriesLayerCommand.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>

ImageSeriesLayerCommand::ImageSeriesLayerCommand(ZnCG* page, int frameRate, QUndoCommand* parent)
    : CGBaseCommand(page, parent), newValue_(frameRate) {
  for (ZnCGSubItem* layer : recordedLayers()) {
    if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer))
      oldValues_.append(sequence->GetFrameRate());
  }
}

void ImageSeriesLayerCommand::redo() {
  for (ZnCGSubItem* layer : recordedLayers()) {
    if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer))
      sequence->SetFrameRate(double(newValue_));
  }
  selectRecorded(true);
}

void ImageSeriesLayerCommand::undo() {
  int k = 0;
  for (ZnCGSubItem* layer : recordedLayers()) {
    auto* sequence = qobject_cast<ZnCGImageSerise*>(layer);
    if (!sequence)
      continue;
    if (k < oldValues_.size())
      sequence->SetFrameRate(oldValues_[k]);
    // Counts sequences only: for text, A, B the rates are A at 0 and B at 1.
    ++k;
  }
  selectRecorded(true);
}
