/*
 * Shows layers as top-level items carrying a StoryBoardItem widget, and turns drags and the Delete
 * key into signals. A drag starts from layerRows, and dropTarget works out for both the move and
 * the drop event whether the position is valid and which rows go where. A drop changes nothing in
 * the tree but emits moveItem_s2 with the old and new indices. Rows come and go through insertItem
 * and removeItem.
 */
#include "StoryBoardListWidget.h"

#include "StoryBoardItem.h"
#include "ZnListWidgetDelegate.h"
#include "library/ZnRowDrag.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

const QString StoryBoardListWidget::kCartoonLineText = QStringLiteral("            └──── 动画设置");

StoryBoardListWidget::StoryBoardListWidget(QWidget* parent) : QTreeWidget(parent) {
  setItemDelegate(new ZnListWidgetDelegate(this));
  setObjectName(QStringLiteral("StoryBoardListWidget"));
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragEnabled(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDefaultDropAction(Qt::MoveAction);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setColumnCount(1);
  setHeaderHidden(true);
  // With no indentation, the child line's inset comes from the blanks that kCartoonLineText starts
  // with.
  setIndentation(0);
}

StoryBoardItem* StoryBoardListWidget::insertItem(int index) {
  auto* item = new QTreeWidgetItem;
  // Clamped to the list: with three rows, -1 inserts at 0 and 99 appends at 3. The item has to be
  // in the tree before setItemWidget can attach the row to it.
  insertTopLevelItem(std::clamp(index, 0, topLevelItemCount()), item);
  auto* row = new StoryBoardItem(item);
  setItemWidget(item, 0, row);
  auto* line = new QTreeWidgetItem(item, QStringList{kCartoonLineText});
  // Without flags the line can be neither selected nor dragged.
  line->setFlags(Qt::NoItemFlags);
  item->setExpanded(false);
  return row;
}

void StoryBoardListWidget::removeItem(StoryBoardItem* row) {
  if (!row)
    return;
  // Read before detach, which clears it.
  QTreeWidgetItem* item = row->getTreeItem();
  // The list throws the row widget away with its item.
  row->detach();
  const int index = indexOfTopLevelItem(item);
  if (index >= 0)
    delete takeTopLevelItem(index);
}

// Null for an animation line as well, since no widget is set on it.
StoryBoardItem* StoryBoardListWidget::rowOf(QTreeWidgetItem* item) const {
  return item ? qobject_cast<StoryBoardItem*>(itemWidget(item, 0)) : nullptr;
}

StoryBoardItem* StoryBoardListWidget::rowAt(int index) const {
  return rowOf(topLevelItem(index));
}

QModelIndex StoryBoardListWidget::indexOfRow(int index) const {
  return model()->index(index, 0);
}

QModelIndexList StoryBoardListWidget::layerRows() const {
  QModelIndexList rows;
  for (const QModelIndex& index : selectionModel()->selectedRows(0)) {
    if (!index.parent().isValid() && rowAt(index.row()))
      rows.append(index);
  }
  return rows;
}

bool StoryBoardListWidget::dropTarget(const QPoint& p, QVector<int>& source,
                                      QVector<int>& dest) const {
  source.clear();
  dest.clear();
  for (const QModelIndex& index : layerRows())
    source.append(index.row());
  std::sort(source.begin(), source.end());
  if (source.isEmpty())
    return false;

  QTreeWidgetItem* item = itemAt(p);
  // A drop on an animation line means the row below it.
  if (item && item->parent())
    item = itemBelow(item);
  // Above the middle of a row the block goes before it, below the middle after it. With top 40 and
  // bottom 59 the middle is 50, so y 50 keeps the row's index and 51 adds one. Coming from an
  // animation line, p lies above the row taken, so the block goes before that row.
  int target = -1;
  if (item) {
    target = indexOfTopLevelItem(item);
    const QRect r = visualItemRect(item);
    if (p.y() > r.top() + (r.bottom() - r.top() + 1) / 2)
      ++target;
  } else {
    // Also reached from the last row's animation line, which has no item below it; p is then below
    // the last row's top, and the target is the end of the list.
    const int count = topLevelItemCount();
    // Beside the rows the drop has no place: it is refused.
    if (count == 0)
      return false;
    if (p.y() < visualItemRect(topLevelItem(0)).top())
      target = 0;
    else if (p.y() > visualItemRect(topLevelItem(count - 1)).top())
      target = count;
    else
      return false;
  }
  // target counts rows as they stand, but dest holds the indices after the move, so the dragged
  // rows above target are subtracted. Rows 1 and 3 of five dropped at target 4 give before = 2 and
  // dest 2, 3: the order becomes 0, 2, 1, 3, 4.
  const int before =
      int(std::count_if(source.begin(), source.end(), [target](int row) { return row < target; }));
  for (int k = 0; k < source.size(); ++k)
    dest.append(target - before + k);
  return true;
}

void StoryBoardListWidget::startDrag(Qt::DropActions) {
  ZnRowDrag::Exec(this, layerRows());
}

void StoryBoardListWidget::dragMoveEvent(QDragMoveEvent* event) {
  // The base class does the scrolling at the edges and the drop indicator; its verdict on the
  // event is then replaced below.
  QTreeWidget::dragMoveEvent(event);
  // A drop is taken wherever it has a place, on the dragged rows too: it
  // moves them by the same rule as anywhere else.
  QVector<int> source;
  QVector<int> dest;
  if (event->source() == this && dropTarget(event->pos(), source, dest))
    event->acceptProposedAction();
  else
    event->ignore();
}

void StoryBoardListWidget::dropEvent(QDropEvent* event) {
  QVector<int> source;
  QVector<int> dest;
  if (!dropTarget(event->pos(), source, dest)) {
    event->ignore();
    return;
  }
  // The list moves nothing itself: the rows follow when the page reports the move.
  event->acceptProposedAction();
  emit moveItem_s2(source, dest);
}

void StoryBoardListWidget::keyPressEvent(QKeyEvent* event) {
  // Other keys stop here, so the tree's own keyboard navigation does not run.
  if (event->key() != Qt::Key_Delete)
    return;
  if (StoryBoardItem* row = rowOf(currentItem()))
    emit deleteItem_s(row->getSubItem());
}
