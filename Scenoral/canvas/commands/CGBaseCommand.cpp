/*
 * Records the page's selection as page UUID and layer index pairs when a command is made, and
 * looks the layers up again whenever it runs. Derived commands go through resolve to reach layers,
 * select to restore the selection and takeOut to pull layers into their own keeping.
 */
#include "CGBaseCommand.h"

#include "HeldLayer.h"
#include "core/ZnCGManager.h"
#include "canvas/ZnCGShowWidget.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGItemSelector.h>

#include <QHash>

CGBaseCommand::CGBaseCommand(ZnCG* page, QUndoCommand* parent) : QUndoCommand(parent), cg(page) {
  if (page)
    layers = refsOf(page->SelectedLayer());
}

CGBaseCommand::~CGBaseCommand() = default;

void CGBaseCommand::restoreSelection() {
  select(recordedLayers(), true);
}

// The order counts too: the same layers selected in another order do not match.
bool CGBaseCommand::sameLayers(const CGBaseCommand& other) const {
  return other.cg == cg && other.layers == layers;
}

void CGBaseCommand::focusCanvas() {
  ZnCGManager* registry = ZnCGManager::instance();
  ZnCGShowWidget* canvas = registry ? registry->GetShowWidget() : nullptr;
  if (canvas)
    canvas->setFocus(Qt::OtherFocusReason);
}

LayerRef CGBaseCommand::refOf(ZnCGSubItem* layer) const {
  if (!layer || !cg)
    return {};
  return LayerRef{cg->GetUUID(), layer->GetLayerIndex()};
}

QList<LayerRef> CGBaseCommand::refsOf(const QList<ZnCGSubItem*>& list) const {
  QList<LayerRef> refs;
  refs.reserve(list.size());
  for (ZnCGSubItem* layer : list)
    refs.append(refOf(layer));
  return refs;
}

QList<ZnCGSubItem*> CGBaseCommand::resolve(const QList<LayerRef>& refs) const {
  QList<ZnCGSubItem*> found;
  if (refs.isEmpty())
    return found;
  QHash<int, ZnCGSubItem*> byIndex;
  if (cg) {
    const QList<ZnCGSubItem*> items = cg->GetItemList();
    // The first of two layers sharing an index (a damaged file) wins.
    for (int i = items.size() - 1; i >= 0; --i)
      byIndex.insert(items[i]->GetLayerIndex(), items[i]);
  }
  const QUuid uuid = cg ? cg->GetUUID() : QUuid();
  found.reserve(refs.size());
  // The result has one entry per reference, null where the layer is missing, so callers can pair
  // it by index with saved values.
  for (const LayerRef& ref : refs)
    found.append(ref.page == uuid ? byIndex.value(ref.index) : nullptr);
  return found;
}

// first() is valid here because one reference gives exactly one entry, null or not.
ZnCGSubItem* CGBaseCommand::resolve(const LayerRef& ref) const {
  return resolve(QList<LayerRef>{ref}).first();
}

ZnCGSubItem* CGBaseCommand::firstRecorded() const {
  return layers.isEmpty() ? nullptr : resolve(layers.first());
}

void CGBaseCommand::select(const QList<ZnCGSubItem*>& list, bool giveFocus) const {
  if (!cg)
    return;
  QList<ZnCGSubItem*> present;
  present.reserve(list.size());
  for (ZnCGSubItem* layer : list) {
    if (layer)
      present.append(layer);
  }
  cg->getSelector()->setSelectItem(present);
  if (giveFocus)
    focusCanvas();
}

// Without a page resolve gives null, so cg is not touched then. The layer leaves the page before
// the holder takes ownership, so the two never own it together.
void CGBaseCommand::takeOut(std::vector<HeldLayer>& held) const {
  for (HeldLayer& one : held) {
    ZnCGSubItem* layer = resolve(one.ref());
    if (!layer)
      continue;
    cg->takeCGItem(layer);
    one.take(layer);
  }
}
