/*
 * Takes layers out of the page on redo and owns them until undo inserts them again; a command
 * destroyed in between frees the layers it holds.
 */
#include "DeleteLayerCommand.h"

#include <ZnCG/ZnCG.h>

DeleteLayerCommand::DeleteLayerCommand(ZnCG* page, QList<ZnCGSubItem*> given, QUndoCommand* parent)
    : CGBaseCommand(page, parent) {
  const QString firstName = given.isEmpty() ? QString() : given.first()->GetLayerName();
  setText(QStringLiteral("delete layer,first name = %1,count=%2").arg(firstName).arg(given.size()));
  for (ZnCGSubItem* layer : given)
    removed_.push_back(RemovedLayer{HeldLayer(refOf(layer)), -1});
}

DeleteLayerCommand::~DeleteLayerCommand() = default;

void DeleteLayerCommand::redo() {
  if (!cg)
    return;
  QList<LayerRef> remaining = layers;
  for (RemovedLayer& entry : removed_) {
    ZnCGSubItem* layer = resolve(entry.held.ref());
    if (!layer)
      continue;
    // Its place now, with the layers before it already gone.
    entry.index = cg->takeCGItem(layer);
    entry.held.take(layer);
    remaining.removeOne(entry.held.ref());
  }
  select(resolve(remaining), true);
}

void DeleteLayerCommand::undo() {
  if (!cg)
    return;
  // Reverse order at the places recorded in forward order restores the list.
  for (auto it = removed_.rbegin(); it != removed_.rend(); ++it) {
    // From A B C, taking A and then B records 0 and 0; undo inserts B at 0, then A at 0, giving A
    // B C again. An entry that redo did not find holds no layer and is skipped.
    if (ZnCGSubItem* layer = it->held.release())
      cg->insertCGItem(it->index, layer);
  }
  selectRecorded(true);
}
