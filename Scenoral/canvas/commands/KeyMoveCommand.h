#pragma once

#include "CGBaseCommand.h"

#include <QPoint>

// Shifts the recorded layers by whole page pixels (arrow keys); a move of
// the same layers pushed right after merges into it.
class KeyMoveCommand : public CGBaseCommand {
 public:
  static constexpr int kId = 1013;

  KeyMoveCommand(ZnCG* cg, QPoint delta, QUndoCommand* parent = nullptr);

  void redo() override;
  void undo() override;
  int id() const override { return kId; }
  bool mergeWith(const QUndoCommand* other) override;

  QPoint delta() const { return delta_; }

 private:
  void shift(const QPoint& by);

  QPoint delta_;
};
