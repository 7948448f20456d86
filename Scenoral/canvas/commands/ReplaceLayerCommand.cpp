/*
 * Makes the replacement layer once, at construction, and then exchanges it with the old one on
 * each redo and undo. Of the two HeldLayers, the one whose layer is off the page owns it. If the
 * descriptor yields no layer, both directions return at once.
 */
#include "ReplaceLayerCommand.h"

#include "canvas/LayerFactory.h"

#include <ZnCG/ZnCG.h>

ReplaceLayerCommand::ReplaceLayerCommand(ZnCG* page, ZnCGSubItem* layer, LayerDescriptor descriptor,
                                         QUndoCommand* parent)
    : CGBaseCommand(page, parent), oldLayer_(refOf(layer)), newLayer_(LayerRef{}) {
  const QList<ZnCGSubItem*> made = CreateLayers(page, {descriptor});
  if (made.isEmpty())
    return;
  newLayer_ = HeldLayer(refOf(made.first()), made.first());
  hasNewLayer_ = true;
  // The factory makes one layer per descriptor; anything more is not ours.
  for (int i = 1; i < made.size(); ++i)
    delete made[i];
}

ReplaceLayerCommand::~ReplaceLayerCommand() = default;

void ReplaceLayerCommand::swap(HeldLayer& from, HeldLayer& to) {
  ZnCGSubItem* leaving = resolve(from.ref());
  if (!leaving || !to.owned())
    return;
  index_ = cg->takeCGItem(leaving);
  from.take(leaving);
  ZnCGSubItem* entering = to.release();
  // Copied on every swap, so edits made to the layer that leaves, such as a move after redo, carry
  // over to the one that enters.
  entering->DepriveLayerProperty(*leaving);
  cg->insertCGItem(index_, entering);
}

void ReplaceLayerCommand::redo() {
  if (!cg || !hasNewLayer())
    return;
  swap(oldLayer_, newLayer_);
  select({resolve(newLayer_.ref())}, true);
}

void ReplaceLayerCommand::undo() {
  if (!cg || !hasNewLayer())
    return;
  swap(newLayer_, oldLayer_);
  restoreSelection();
}
