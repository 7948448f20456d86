/*
 * Updates the selection list and calls Choose on layers entering or leaving it, then emits the
 * change signal last, so directly connected slots see list and flags already in step.
 */
#include "ZnCGItemSelector.h"

#include "SourceItem/ZnCGSubItem.h"

#include <platform/GuiThread.h>

ZnCGItemSelector::ZnCGItemSelector() : QObject(nullptr) {}

// The layers belong to the page; their chosen flags are left as they are.
ZnCGItemSelector::~ZnCGItemSelector() = default;

void ZnCGItemSelector::setSelectItem(ZnCGSubItem* layer, bool select, SelectionMode mode) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  if (!select) {
    if (layer)
      layer->Choose(false);
    selected_.removeOne(layer);
    emit signalSelectChanged();
    return;
  }
  // Clears silently so that listeners get one signal for the whole switch; a null layer in this
  // mode just empties the selection.
  if (mode == SelectOnly)
    clearSelected(false);
  if (selected_.contains(layer)) {
    emit signalSelectChanged();
    return;
  }
  if (layer) {
    layer->Choose(true);
    selected_.append(layer);
  }
  emit signalSelectChanged();
}

void ZnCGItemSelector::setSelectItem(const QList<ZnCGSubItem*>& layers) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  if (layers == selected_)
    return;
  // Ends up holding the layers not selected before, so one in both lists is not toggled: going
  // from A, B to B, C unchooses A and chooses C.
  QList<ZnCGSubItem*> newcomers = layers;
  for (ZnCGSubItem* layer : qAsConst(selected_)) {
    if (!newcomers.removeOne(layer) && layer)
      layer->Choose(false);
  }
  for (ZnCGSubItem* layer : qAsConst(newcomers)) {
    if (layer)
      layer->Choose(true);
  }
  selected_ = layers;
  emit signalSelectChanged();
}

void ZnCGItemSelector::clearSelected(bool emitSignal) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  const bool hadAny = !selected_.isEmpty();
  for (ZnCGSubItem* layer : qAsConst(selected_)) {
    if (layer)
      layer->Choose(false);
  }
  selected_.clear();
  if (hadAny && emitSignal)
    emit signalSelectChanged();
}
