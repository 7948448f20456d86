/*
 * Creates the layers once, in the constructor, and then passes the same objects back and forth:
 * redo inserts them into the page, undo takes them back into made_.
 */
#include "AddLayerCommand.h"

#include "canvas/LayerFactory.h"
#include "canvas/TextEditing.h"

#include <ZnCG/ZnCG.h>

AddLayerCommand::AddLayerCommand(ZnCG* page, QList<LayerDescriptor> descriptors,
                                 QUndoCommand* parent)
    : CGBaseCommand(page, parent) {
  EndTextEditing();
  for (ZnCGSubItem* layer : CreateLayers(page, std::move(descriptors)))
    made_.emplace_back(refOf(layer), layer);
  setText(QStringLiteral("add layers,count = %1").arg(made_.size()));
  // Nothing made (every file refused): no step to undo.
  setObsolete(made_.empty());
}

AddLayerCommand::~AddLayerCommand() = default;

void AddLayerCommand::redo() {
  if (!cg || made_.empty())
    return;
  QList<LayerRef> refs;
  for (HeldLayer& held : made_) {
    // release hands over ownership; when it yields null nothing is inserted, but the layer is
    // still selected.
    if (ZnCGSubItem* layer = held.release())
      cg->insertCGItem(0, layer);
    refs.append(held.ref());
  }
  select(resolve(refs), true);
}

void AddLayerCommand::undo() {
  if (!cg)
    return;
  takeOut(made_);
  selectRecorded(true);
}
