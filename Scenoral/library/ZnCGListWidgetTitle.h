#pragma once

#include <QFrame>

class QTreeWidgetItem;
class ZnLabel;

// The header row of a category: an arrow and the category's name; a click
// expands or collapses the category.
class ZnCGListWidgetTitle : public QFrame {
  Q_OBJECT

 public:
  explicit ZnCGListWidgetTitle(const QString& text, QWidget* parent = nullptr);

  void setTreeItem(QTreeWidgetItem* item) { treeItem_ = item; }
  void setExpanded(bool expanded);
  bool isExpanded() const { return expanded_; }
  QString text() const { return text_; }

 signals:
  void expandList(QTreeWidgetItem* treeWidgetItem, bool collapse);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void updateState();

  bool expanded_ = false;
  ZnLabel* arrow_ = nullptr;
  ZnLabel* label_ = nullptr;
  QTreeWidgetItem* treeItem_ = nullptr;
  QString text_;
};
