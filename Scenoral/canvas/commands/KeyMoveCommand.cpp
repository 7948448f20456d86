/*
 * Moves the recorded layers by an offset; undo applies the same offset negated.
 */
#include "KeyMoveCommand.h"

#include <ZnCG/ZnCG.h>

KeyMoveCommand::KeyMoveCommand(ZnCG* page, QPoint delta, QUndoCommand* parent)
    : CGBaseCommand(page, parent), delta_(delta) {}

void KeyMoveCommand::shift(const QPoint& by) {
  {
    // The inner scope ends the macro before the selection is restored.
    ZnCGMacro macro(cg);
    for (ZnCGSubItem* layer : recordedLayers()) {
      if (layer)
        layer->setNormalPos(layer->GetNormalPos() + QPointF(by));
    }
  }
  selectRecorded(true);
}

void KeyMoveCommand::redo() {
  shift(delta_);
}

void KeyMoveCommand::undo() {
  shift(-delta_);
}

bool KeyMoveCommand::mergeWith(const QUndoCommand* other) {
  if (other->id() != id())
    return false;
  // A move of other layers is a step of its own.
  const auto* move = static_cast<const KeyMoveCommand*>(other);
  if (!sameLayers(*move))
    return false;
  // The other move has already run, so only the offset grows: (1,0) and (2,0) give (3,0).
  delta_ += move->delta_;
  return true;
}
