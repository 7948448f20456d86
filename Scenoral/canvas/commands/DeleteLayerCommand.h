#pragma once

#include "CGBaseCommand.h"
#include "HeldLayer.h"

#include <vector>

// Takes the given layers out of the page; undo puts each back where it was.
class DeleteLayerCommand : public CGBaseCommand {
 public:
  // layers: at least one, each a layer of the page, each once.
  DeleteLayerCommand(ZnCG* cg, QList<ZnCGSubItem*> layers, QUndoCommand* parent = nullptr);
  ~DeleteLayerCommand() override;

  void redo() override;
  void undo() override;

 private:
  struct RemovedLayer {
    HeldLayer held;
    int index = -1;
  };
  std::vector<RemovedLayer> removed_;
};
