/*
 * Moves layers between two lists of positions; undo makes the same engine call with the lists
 * swapped, so no earlier order is stored.
 */
#include "MoveLayerCommand.h"

#include <ZnCG/ZnCG.h>

MoveLayerCommand::MoveLayerCommand(ZnCG* page, const QVector<int>& source, const QVector<int>& dest,
                                   QUndoCommand* parent)
    : CGBaseCommand(page, parent), source_(source), dest_(dest) {
  setText(QStringLiteral("move layer"));
}

void MoveLayerCommand::redo() {
  if (cg)
    cg->MoveLayer(source_, dest_);
  restoreSelection();
}

void MoveLayerCommand::undo() {
  if (cg)
    cg->MoveLayer(dest_, source_);
  restoreSelection();
}
