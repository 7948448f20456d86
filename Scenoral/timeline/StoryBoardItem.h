#pragma once

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCGNamespace.h>

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidgetItem;
class ZnCGLineEditLabel;
class ZnCGSubItem;

// One row of the storyboard's layer list: the layer's type, name and state,
// with its visibility, animation-line and delete buttons. Visibility,
// animation-line and name go straight to the layer; deleting goes through
// the storyboard's undoable delete of the selection.
class StoryBoardItem : public QWidget {
  Q_OBJECT

 public:
  StoryBoardItem(QTreeWidgetItem* treeItem, QWidget* parent = nullptr);

  // A layer made from its stored form got its animations before any row
  // listened: its line opens as its first animation would have opened it.
  static void openLineOfStoredLayer(ZnCGSubItem* layer);

  void setSubItem(ZnCGSubItem* layer);
  // Lets go of the layer and the tree item before the row is thrown away.
  void detach();
  ZnCGSubItem* getSubItem() const { return layer_; }
  QTreeWidgetItem* getTreeItem() const { return treeItem_; }
  void updateUi();

  ZnCGLineEditLabel* nameLabel() const { return nameLabel_; }
  QPushButton* deleteButton() const { return deleteButton_; }
  QPushButton* eyeButton() const { return eyeButton_; }
  QPushButton* cartoonButton() const { return cartoonButton_; }
  QLabel* typeLabel() const { return typeLabel_; }

 signals:
  void signaldeleteItem(ZnCGSubItem* item);

 public slots:
  void deleteItem();
  void closeEye_t(bool closed);
  void lineEditclicked();
  void slotModelUpdata(ZnCG_NS::CG_Update_Level level);
  void slotNameEditFinished(QString itemName);
  void slotModeSelectChanged();
  void SlotShowCartoonClicked(bool shown);
  void SlotCartoonAdd();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ZnCGLineEditLabel* nameLabel_ = nullptr;
  QTreeWidgetItem* treeItem_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* eyeButton_ = nullptr;
  QPushButton* cartoonButton_ = nullptr;
  QLabel* typeLabel_ = nullptr;
  QPointer<ZnCGSubItem> layer_;
};
