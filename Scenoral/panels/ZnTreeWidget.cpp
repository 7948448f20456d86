/*
 * Maps the animation groups shared by the attached layers onto a fixed set of rows. Position i in
 * ids_, groups_ and titles_ means the same group, and within a group the animations follow the
 * order of layers_. attachModels computes the shared ids, fills the rows and opens the group that
 * all layers have selected. Opening a row runs through SignalExpanded to SlotExpanded and on to
 * setCurrentCartoonId, which selects the animations in the layers; selections made in a layer
 * enter through SlotCartoonSelected and take the same path.
 */
#include "ZnTreeWidget.h"

#include "ZnCartoonTitle.h"
#include "dialogs/WidgetStyleSheet.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/effects/ZnCartoon.h>

#include <QUuid>

ZnTreeWidget::ZnTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("CartoonTreeWidget"));
  loadWidgetStyleSheet(this, QStringLiteral("default.qss"));
  setHeaderHidden(true);
  for (int i = 0; i < kRowCount; ++i) {
    auto* item = new QTreeWidgetItem(this, 0);
    auto* title = new ZnCartoonTitle(item, this);
    setItemWidget(item, 0, title);
    connect(title, &ZnCartoonTitle::SignalExpanded, this, &ZnTreeWidget::SlotExpanded);
    connect(title, &ZnCartoonTitle::SignalIdUpdate, this, &ZnTreeWidget::SlotCartoonIdUpdate);
    connect(title, &ZnCartoonTitle::SignalPreview, this, &ZnTreeWidget::SignalPreview);
    // Rows stay hidden until attachModels of the title gives them a group.
    item->setHidden(true);
    titles_.append(title);
  }
}

ZnTreeWidget::~ZnTreeWidget() {
  detachModels();
  if (page_)
    disconnect(page_, nullptr, this, nullptr);
  clear();
}

void ZnTreeWidget::setCG(ZnCG* page) {
  detachModels();
  if (page_)
    disconnect(page_, &QObject::destroyed, this, nullptr);
  page_ = page;
  // A dying page takes its layers out of use, so the rows let go of their animations at that
  // moment.
  if (page)
    connect(page, &QObject::destroyed, this, qOverload<>(&ZnTreeWidget::detachModels));
}

// Intersects the id lists layer by layer, in the order of the layer looked at last: a, b, c in the
// first and c, a in the second give c, a. Without layers ids_ stays as it is, so callers that need
// it empty clear it themselves.
void ZnTreeWidget::commonIds() {
  if (layers_.isEmpty())
    return;
  ids_.clear();
  for (const CartoonResource& entry : layers_.first()->GetCartoonList())
    ids_.append(entry.cartoon->GetCartoonId());
  for (int i = 1; i < layers_.size(); ++i) {
    QVector<QString> shared;
    for (const CartoonResource& entry : layers_.at(i)->GetCartoonList()) {
      const QString id = entry.cartoon->GetCartoonId();
      if (ids_.contains(id))
        shared.append(id);
    }
    ids_ = shared;
  }
}

// Only rows that held a group need a reset. expandedTitle_ is cleared directly, without a signal,
// so the layers keep their selection while the rows are refilled.
void ZnTreeWidget::resetRows() {
  for (int i = 0; i < groups_.size() && i < titles_.size(); ++i)
    titles_.at(i)->resetModels();
  collapseAll();
  expandedTitle_ = nullptr;
  groups_.clear();
}

void ZnTreeWidget::rebuild() {
  resetRows();
  if (ids_.isEmpty())
    return;
  groups_.resize(ids_.size());
  for (ZnCGSubItem* layer : qAsConst(layers_)) {
    for (const CartoonResource& entry : layer->GetCartoonList()) {
      // Animations whose id is missing in some layer get -1 and are left out.
      const int index = ids_.indexOf(entry.cartoon->GetCartoonId());
      if (index >= 0)
        groups_[index].append(entry.cartoon);
    }
  }
  for (int i = 0; i < groups_.size() && i < titles_.size(); ++i) {
    if (!groups_.at(i).isEmpty())
      titles_.at(i)->attachModels(groups_.at(i));
  }
}

void ZnTreeWidget::setCurrentCartoonId(const QString& id) {
  // Also ends the circle in which a selection made here comes back through SlotCartoonSelected;
  // for that currentId_ must be set before the layers are told.
  if (id == currentId_)
    return;
  currentId_ = id;
  QList<ZnCartoon*> selected;
  if (id.isNull()) {
    // Iterates over a copy, as slots run by the selection may change layers_.
    for (ZnCGSubItem* layer : QList<ZnCGSubItem*>(layers_))
      layer->SelectCartoon(nullptr);
  } else {
    const int index = ids_.indexOf(id);
    const QVector<ZnCartoon*> group = index >= 0 ? groups_.value(index) : QVector<ZnCartoon*>();
    const QList<ZnCGSubItem*> layers = layers_;
    // Pairs layer j with animation j, which relies on rebuild having filled the group in layer
    // order.
    for (int j = 0; j < layers.size() && j < group.size(); ++j) {
      layers.at(j)->SelectCartoon(group.at(j));
      selected.append(group.at(j));
    }
  }
  emit SignalCartoonSelectChanged(selected);
}

void ZnTreeWidget::expandRow(int index) {
  if (index >= 0 && index < titles_.size())
    titles_.at(index)->setExpand(true, true);
}

void ZnTreeWidget::disconnectLayers() {
  for (ZnCGSubItem* layer : qAsConst(layers_))
    disconnect(layer, nullptr, this, nullptr);
  layers_.clear();
}

void ZnTreeWidget::attachModels(const QList<ZnCGSubItem*>& layers) {
  if (layers == layers_)
    return;
  resetRows();
  disconnectLayers();
  // A value that differs from the null id, so that the later call with QString() counts as a
  // change and really clears the selection.
  currentId_ = QStringLiteral("-1");
  ids_.clear();
  for (ZnCGSubItem* layer : layers) {
    connect(layer, &ZnCGSubItem::signalCartoonAdded, this, &ZnTreeWidget::SlotCartoonAdded);
    connect(layer, &ZnCGSubItem::signalCartoonAboutToBeRemoved, this,
            &ZnTreeWidget::SlotCartoonDeled);
    connect(layer, &ZnCGSubItem::signalCartoonSelectChange, this,
            &ZnTreeWidget::SlotCartoonSelected);
    connect(layer, &QObject::destroyed, this, qOverload<QObject*>(&ZnTreeWidget::detachModels));
    layers_.append(layer);
  }
  commonIds();
  rebuild();
  if (layers_.isEmpty())
    return;
  ZnCartoon* first = layers_.first()->SelectedCartoon();
  bool shared = first != nullptr;
  // A row is opened only if every layer has an animation selected and all of these carry one id;
  // otherwise the selection is cleared everywhere.
  for (ZnCGSubItem* layer : qAsConst(layers_)) {
    ZnCartoon* selected = layer->SelectedCartoon();
    shared = shared && selected && selected->GetCartoonId() == first->GetCartoonId();
  }
  const int row = shared ? ids_.indexOf(first->GetCartoonId()) : -1;
  if (row < 0) {
    setCurrentCartoonId(QString());
    return;
  }
  expandRow(row);
}

void ZnTreeWidget::detachModels(QObject* p) {
  disconnect(p, nullptr, this, nullptr);
  for (int i = 0; i < layers_.size(); ++i) {
    // The sender of destroyed is no longer a full layer, so it is only compared as a QObject and
    // never called.
    if (static_cast<QObject*>(layers_.at(i)) == p) {
      layers_.removeAt(i);
      break;
    }
  }
  // With one layer fewer to agree, more ids can be shared than before, so the groups are worked
  // out anew.
  commonIds();
  rebuild();
}

void ZnTreeWidget::detachModels() {
  resetRows();
  disconnectLayers();
  currentId_ = QStringLiteral("-1");
  ids_.clear();
}

void ZnTreeWidget::SlotExpanded(bool b) {
  // At most one row is open: the previous one is closed silently first. It can be the sender
  // itself, which then simply stays closed.
  if (expandedTitle_) {
    ZnCartoonTitle* was = expandedTitle_;
    expandedTitle_ = nullptr;
    was->treeItem()->setExpanded(false);
    was->setExpand(false, false);
  }
  // The row is found through sender(), so this slot must be reached by a title's signal.
  if (auto* title = qobject_cast<ZnCartoonTitle*>(sender())) {
    title->treeItem()->setExpanded(b);
    title->setExpand(b, false);
    if (b)
      expandedTitle_ = title;
  }
  setCurrentCartoonId(expandedTitle_ ? expandedTitle_->getId() : QString());
}

void ZnTreeWidget::slotCartoonAddClicked() {
  // Without layers there is no group to add, and the rows must not run out.
  if (layers_.isEmpty() || ids_.size() >= kRowCount)
    return;
  // All layers are checked before the first one is changed, so a full layer cannot leave the group
  // in only some of them.
  for (ZnCGSubItem* layer : qAsConst(layers_)) {
    if (layer->GetCartoonList().size() >= ZnCGSubItem::kMaxCartoons) {
      ZnMsgDlg box(QStringLiteral("动画数量达到上限") + QStringLiteral(":图层“%1”已有%2个动画")
                                                            .arg(layer->GetLayerName())
                                                            .arg(ZnCGSubItem::kMaxCartoons),
                   0);
      box.exec();
      return;
    }
  }
  // One id for the new animation of every layer is what makes them a group.
  const QString id = QUuid::createUuid().toString(QUuid::WithBraces);
  for (ZnCGSubItem* layer : QList<ZnCGSubItem*>(layers_)) {
    if (ZnCartoon* cartoon = layer->AddCartoon())
      cartoon->SetCartoonId(id);
  }
  ids_.append(id);
  rebuild();
  expandRow(ids_.size() - 1);
}

void ZnTreeWidget::slotCartoonDelClicked() {
  // Must come first: the editors would otherwise still hold animations that are about to be
  // deleted.
  resetRows();
  for (ZnCGSubItem* layer : QList<ZnCGSubItem*>(layers_))
    layer->DelCartoon(layer->SelectedCartoon());
  int index = ids_.indexOf(currentId_);
  if (index >= 0)
    ids_.remove(index);
  rebuild();
  // The next group moves up into the gap; after the last one the previous is opened. Deleting c
  // from a, b, c gives index 2, equal to the new size 2, so b at 1 opens. Deleting the only group
  // ends at -1 and opens nothing.
  if (index == ids_.size())
    --index;
  if (index < 0)
    return;
  expandRow(index);
}

void ZnTreeWidget::SlotCartoonAdded(ZnCartoon*) {}

// The rows follow at the next attachment; until then an animation removed
// by another part of the editor must not be written to.
void ZnTreeWidget::SlotCartoonDeled(ZnCartoon* cartoon) {
  for (QVector<ZnCartoon*>& group : groups_)
    group.removeAll(cartoon);
}

void ZnTreeWidget::SlotCartoonSelected(ZnCartoon* cartoon) {
  if (!cartoon) {
    setCurrentCartoonId(QString());
    return;
  }
  const int index = ids_.indexOf(cartoon->GetCartoonId());
  if (index >= 0)
    expandRow(index);
}

void ZnTreeWidget::SlotCartoonIdUpdate(QString oldId, QString newId) {
  const int index = ids_.indexOf(oldId);
  if (index < 0)
    return;
  // Replaced in place, so the group keeps its row, and currentId_ follows so that the open group
  // still counts as the current one.
  ids_[index] = newId;
  if (currentId_ == oldId)
    currentId_ = newId;
  for (ZnCartoon* cartoon : groups_.value(index))
    cartoon->SetCartoonId(newId);
}
