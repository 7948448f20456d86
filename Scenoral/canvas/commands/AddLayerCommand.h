#pragma once

#include "CGBaseCommand.h"
#include "HeldLayer.h"
#include "canvas/LayerDescriptor.h"

#include <vector>

// Makes new layers from descriptors and puts them on top of the page, the
// last one topmost; they are selected.
class AddLayerCommand : public CGBaseCommand {
 public:
  AddLayerCommand(ZnCG* cg, QList<LayerDescriptor> descriptors, QUndoCommand* parent = nullptr);
  ~AddLayerCommand() override;

  void redo() override;
  void undo() override;

  int count() const { return int(made_.size()); }

 private:
  std::vector<HeldLayer> made_;
};
