#pragma once

#include <QTreeWidget>
#include <QVector>

class StoryBoardItem;
class ZnCGSubItem;

// The storyboard's layer list: one top-level item per layer (index 0 = top
// layer) shown through its StoryBoardItem, each with one animation line as
// child. Rows are dragged only inside the list; a drop asks for the move and
// the rows follow when the page reports it.
class StoryBoardListWidget : public QTreeWidget {
  Q_OBJECT

 public:
  static const QString kCartoonLineText;

  explicit StoryBoardListWidget(QWidget* parent = nullptr);

  StoryBoardItem* insertItem(int index);
  void removeItem(StoryBoardItem* row);
  StoryBoardItem* rowAt(int index) const;
  StoryBoardItem* rowOf(QTreeWidgetItem* item) const;
  QModelIndex indexOfRow(int index) const;

  // The selected rows that show a layer.
  QModelIndexList layerRows() const;
  // The block of rows to move and where they go for a drop at p (viewport
  // coordinates); false when the drop is refused.
  bool dropTarget(const QPoint& p, QVector<int>& source, QVector<int>& dest) const;

 signals:
  void moveItem_s2(QVector<int> source, QVector<int> dest);
  void deleteItem_s(ZnCGSubItem* item);

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
