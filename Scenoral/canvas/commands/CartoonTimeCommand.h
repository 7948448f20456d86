#pragma once

#include "CGBaseCommand.h"

class ZnCGSubItem;

// Delay and pass duration in seconds of one animation of a layer, as dragged
// on the timeline. The animation is named by its layer and its position in
// the layer's animation list.
class CartoonTimeCommand : public CGBaseCommand {
 public:
  struct Change {
    float before;
    float after;
  };

  CartoonTimeCommand(ZnCG* cg, ZnCGSubItem* layer, int cartoonIndex, Change delayS,
                     Change durationS, QUndoCommand* parent = nullptr);

  void redo() override;
  void undo() override;

 private:
  void apply(float delayS, float durationS);

  LayerRef layer_;
  int cartoonIndex_;
  Change delayS_;
  Change durationS_;
};
