#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;
class QTreeWidgetItem;
class ZnCGLineEditLabel;
class ZnCartoon;
class ZnCartoonSetWidget;

// The header of one row of the animation tree: arrow, group name and rename
// mark; it makes the row's editor as the child of its tree item.
class ZnCartoonTitle : public QWidget {
  Q_OBJECT

 public:
  ZnCartoonTitle(QTreeWidgetItem* item, QWidget* parent);

  void setExpand(bool expanded, bool notify);
  bool isExpanded() const { return expanded_; }
  void resetModels();
  void attachModels(const QVector<ZnCartoon*>& group);
  QTreeWidgetItem* treeItem() const { return item_; }
  QString getId() const;

  ZnCartoonSetWidget* editor() const { return editor_; }
  ZnCGLineEditLabel* nameLabel() const { return name_; }
  QLabel* editLabel() const { return edit_; }

 signals:
  void SignalExpanded(bool expanded);
  void SignalIdUpdate(QString oldId, QString newId);
  void SignalPreview(bool on);

 public slots:
  void SlotNameEditFinish(QString name);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QTreeWidgetItem* item_ = nullptr;
  ZnCartoonSetWidget* editor_ = nullptr;
  QLabel* arrow_ = nullptr;
  ZnCGLineEditLabel* name_ = nullptr;
  QLabel* edit_ = nullptr;
  // Starts collapsed, so the first click on a newly shown row expands it.
  bool expanded_ = false;
};
