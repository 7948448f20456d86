#pragma once

#include "CGBaseCommand.h"
#include "HeldLayer.h"
#include "canvas/LayerDescriptor.h"

// Swaps a layer of the page for a new one made from a descriptor, in the same
// place and with the same common properties and animations.
class ReplaceLayerCommand : public CGBaseCommand {
 public:
  ReplaceLayerCommand(ZnCG* cg, ZnCGSubItem* layer, LayerDescriptor descriptor,
                      QUndoCommand* parent = nullptr);
  ~ReplaceLayerCommand() override;

  // False when the descriptor gave no layer (its file cannot be read): the
  // command then changes nothing and is not to be pushed.
  bool hasNewLayer() const { return hasNewLayer_; }

  void redo() override;
  void undo() override;

 private:
  // Takes from out of the page and puts to in at its place, with its
  // common properties.
  void swap(HeldLayer& from, HeldLayer& to);

  HeldLayer oldLayer_;
  HeldLayer newLayer_;
  int index_ = -1;
  bool hasNewLayer_ = false;
};
