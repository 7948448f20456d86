/*
 * Joins a page's layer list to its timeline and keeps both in step with the page. User actions go
 * outward: a drop or delete becomes an undo command, a selection goes to the page's selector, and
 * title clicks become preview signals. Changes come back through the page's signals, which add,
 * remove, reorder or select rows. Both directions rely on rows_, the map from layer to row widget,
 * so code that replaces a row must rebind it.
 */
#include "Storyboard.h"

#include "StoryBoardItem.h"
#include "StoryBoardListWidget.h"
#include "StoryBoardTitle.h"
#include "TimelineWidget.h"
#include "core/ZnCGManager.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/commands/DeleteLayerCommand.h"
#include "canvas/commands/MoveLayerCommand.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGItemSelector.h>

#include <QBoxLayout>
#include <QScrollBar>
#include <QUndoStack>

namespace ZnScenoral {

namespace {

QWidget* canvas() {
  ZnCGManager* registry = ZnCGManager::instance();
  return registry ? registry->GetShowWidget() : nullptr;
}

}  // namespace

Storyboard::Storyboard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Storyboard"));

  title_ = new StoryBoardTitle;
  connect(title_, &StoryBoardTitle::expandList, this, &Storyboard::expandList);
  connect(title_, &StoryBoardTitle::review, this, &Storyboard::slotPreviewFromChild);
  connect(title_, &StoryBoardTitle::SignalReset, this, &Storyboard::SlotCursorReset);

  list_ = new StoryBoardListWidget;
  connect(list_, &StoryBoardListWidget::deleteItem_s, this, &Storyboard::slotDeleteItemFromChild);
  connect(list_, &StoryBoardListWidget::moveItem_s2, this, &Storyboard::slotItemMovedFromChild2);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &Storyboard::slotSelectdChanged);

  auto* left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  left->addWidget(title_);
  left->addWidget(list_);
  left->addStretch();

  timeline_ = new TimelineWidget;
  connect(timeline_, &TimelineWidget::SignalStopPreview, this, &Storyboard::signalPreViewStop);
  auto* right = new QHBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(timeline_);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(left);
  layout->addLayout(right);

  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &Storyboard::SlotScrollValueChanged);
  // Focus requested for the list goes to the canvas instead; a null canvas leaves the list without
  // a proxy.
  list_->setFocusProxy(canvas());
}

Storyboard::~Storyboard() {
  // Deleted here, while rows_ and the other members still exist, instead of later by the QWidget
  // base. A deleted child leaves its parent, so nothing is freed twice.
  delete timeline_;
  delete list_;
  delete title_;
}

// Expects one page per storyboard: no earlier page is disconnected and no earlier rows are
// cleared. Layers already on the page get rows through the same addItem that serves later
// insertions.
void Storyboard::setCG(ZnCG* page) {
  if (!page)
    return;
  page_ = page;
  undoStack_ = ZnCGManager::instance() ? ZnCGManager::instance()->GetUndoStack(page) : nullptr;
  connect(page, &ZnCG::signalItemInserted, this, &Storyboard::addItem);
  connect(page, &ZnCG::signalItemAboutToBeRemoved, this, &Storyboard::deleteItem);
  connect(page, &ZnCG::signalItemMoved2, this, &Storyboard::slotMoved);
  connect(page, &ZnCG::signalPreviewStarted, this, &Storyboard::slotPreivewChanged);
  connect(page, &ZnCG::signalPreviewStoped, this, &Storyboard::slotPreivewChanged);
  connect(page, &ZnCG::signalLayerChoosed, this, &Storyboard::slotLayerChoosedChanged);
  const QList<ZnCGSubItem*> layers = page->GetItemList();
  for (int i = 0; i < layers.size(); ++i)
    addItem(i, layers[i]);
  timeline_->setCG(page);
}

QUndoStack* Storyboard::undoStack() {
  // Looked up again while null, because the manager may have had no stack when setCG ran. The
  // QPointer also turns null if the stack is destroyed.
  if (!undoStack_ && page_ && ZnCGManager::instance())
    undoStack_ = ZnCGManager::instance()->GetUndoStack(page_);
  return undoStack_;
}

// ---- Rows follow the page ----

void Storyboard::bindRow(StoryBoardItem* row, ZnCGSubItem* layer) {
  connect(row, &StoryBoardItem::signaldeleteItem, this, &Storyboard::slotDeleteItemFromChild);
  row->setSubItem(layer);
  rows_.insert(layer, row);
}

void Storyboard::addItem(int i, ZnCGSubItem* layer) {
  bindRow(list_->insertItem(i), layer);
}

void Storyboard::deleteItem(int, ZnCGSubItem* layer) {
  // The row is found by layer, not by index, and take drops the map entry before the widget goes.
  StoryBoardItem* row = rows_.take(layer);
  list_->removeItem(row);
}

void Storyboard::slotMoved(ZnCGLayerMoves source, QVector<int> dest) {
  // Taking rows out changes the list's selection; blocked until the method returns, this does not
  // reach slotSelectdChanged and overwrite the page's selection.
  const QSignalBlocker quiet(list_);
  QList<QTreeWidgetItem*> taken;
  // Runs from the last entry back so that, with source rows in ascending order, the remaining
  // indices stay valid. For A B C D with sources 1 and 3 and destinations 0 and 1, D and B are
  // taken, then B and D inserted, giving B D A C.
  for (int k = source.size() - 1; k >= 0; --k) {
    const int at = source[k].second;
    if (StoryBoardItem* row = list_->rowAt(at))
      row->detach();
    QTreeWidgetItem* item = list_->takeTopLevelItem(at);
    // A null item is kept too, so that taken stays aligned with source and dest.
    taken.prepend(item);
  }
  QItemSelection selection;
  for (int k = 0; k < taken.size() && k < dest.size(); ++k) {
    if (!taken[k])
      continue;
    list_->insertTopLevelItem(dest[k], taken[k]);
    // The old row widget went with the take.
    auto* row = new StoryBoardItem(taken[k]);
    list_->setItemWidget(taken[k], 0, row);
    // Overwrites the layer's entry in rows_, which still points at the old row widget.
    bindRow(row, source[k].first);
    const QModelIndex index = list_->indexOfRow(list_->indexOfTopLevelItem(taken[k]));
    selection.select(index, index);
  }
  list_->selectionModel()->select(
      selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
}

// ---- Selection both ways ----

void Storyboard::slotLayerChoosedChanged() {
  if (!page_)
    return;
  QItemSelection selection;
  for (ZnCGSubItem* layer : page_->SelectedLayer()) {
    StoryBoardItem* row = rows_.value(layer);
    if (!row || !row->getTreeItem())
      continue;
    const QModelIndex index = list_->indexOfRow(list_->indexOfTopLevelItem(row->getTreeItem()));
    selection.select(index, index);
  }
  list_->selectionModel()->select(
      selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
}

QList<ZnCGSubItem*> Storyboard::selectedLayers() const {
  QList<ZnCGSubItem*> layers;
  for (QTreeWidgetItem* item : list_->selectedItems()) {
    StoryBoardItem* row = list_->rowOf(item);
    if (row && row->getSubItem())
      layers.append(row->getSubItem());
  }
  return layers;
}

void Storyboard::slotSelectdChanged() {
  if (page_)
    page_->getSelector()->setSelectItem(selectedLayers());
}

// ---- Move and delete ----

void Storyboard::slotItemMovedFromChild2(QVector<int> source, QVector<int> dest) {
  // Moves no rows itself: push runs the command at once, and the rows follow in slotMoved when the
  // page reports the move.
  if (QUndoStack* stack = undoStack())
    stack->push(new MoveLayerCommand(page_, source, dest));
}

// Ignores the layer it is given and deletes the whole selection as one undo step, whether the
// request came from a row or the list.
void Storyboard::slotDeleteItemFromChild(ZnCGSubItem*) {
  const QList<ZnCGSubItem*> layers = selectedLayers();
  QUndoStack* stack = undoStack();
  if (layers.isEmpty() || !stack)
    return;
  stack->push(new DeleteLayerCommand(page_, layers));
}

// ---- Preview, cursor, scroll, collapse ----

void Storyboard::slotPreviewFromChild(bool b) {
  if (b)
    emit signalPreViewStart();
  else
    emit signalPreViewStop();
}

void Storyboard::slotPreivewChanged() {
  // Serves both the started and the stopped signal, so the state is read from the page.
  if (page_)
    title_->setReviewChecked(page_->GetPreviewStatus() != 0);
}

void Storyboard::SlotCursorReset() {
  // The stop goes out before the tick is set to 0.
  emit signalPreViewStop();
  timeline_->resetTick();
}

void Storyboard::SlotScrollValueChanged() {
  // Converts the list's scroll value to the pixels the timeline rows scroll by: 3 becomes 93.
  timeline_->setRowsScrollValue(list_->verticalScrollBar()->value() * 31);
}

void Storyboard::expandList(bool opened) {
  list_->setVisible(!opened);
  setProperty("type", opened ? QStringLiteral("collapse") : QStringLiteral("expanded"));
  // Setting the style again makes style-sheet rules that depend on the "type" property apply;
  // changing the property alone does not.
  setStyle(style());
  QWidget* parent = parentWidget();
  if (parent && parent->parentWidget())
    parent->parentWidget()->setFixedHeight(height());
}

}  // namespace ZnScenoral
