/*
 * Writes the delay and duration of one animation together: redo passes the after values to apply,
 * undo the before values.
 */
#include "CartoonTimeCommand.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/effects/ZnCartoon.h>

CartoonTimeCommand::CartoonTimeCommand(ZnCG* page, ZnCGSubItem* layer, int cartoonIndex,
                                       Change delayS, Change durationS, QUndoCommand* parent)
    : CGBaseCommand(page, parent),
      layer_(refOf(layer)),
      cartoonIndex_(cartoonIndex),
      delayS_(delayS),
      durationS_(durationS) {}

void CartoonTimeCommand::redo() {
  apply(delayS_.after, durationS_.after);
}

void CartoonTimeCommand::undo() {
  apply(delayS_.before, durationS_.before);
}

void CartoonTimeCommand::apply(float delayS, float durationS) {
  ZnCGSubItem* layer = resolve(layer_);
  // The layer is looked up on each run; if it is not found or the index is outside its list,
  // nothing is written, yet the selection is still restored.
  if (layer && cartoonIndex_ >= 0 && cartoonIndex_ < layer->GetCartoonList().size()) {
    if (ZnCartoon* cartoon = layer->GetCartoonList()[cartoonIndex_].cartoon) {
      cartoon->SetDelayTime(delayS);
      cartoon->SetDuration(durationS);
    }
  }
  restoreSelection();
}
