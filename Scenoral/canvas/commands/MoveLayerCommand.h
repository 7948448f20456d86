#pragma once

#include "CGBaseCommand.h"

#include <QVector>

// Reorders the page's layers: the layers at the positions of source go to
// the positions of dest.
class MoveLayerCommand : public CGBaseCommand {
 public:
  MoveLayerCommand(ZnCG* cg, const QVector<int>& source, const QVector<int>& dest,
                   QUndoCommand* parent = nullptr);

  void redo() override;
  void undo() override;

 private:
  QVector<int> source_;
  QVector<int> dest_;
};
