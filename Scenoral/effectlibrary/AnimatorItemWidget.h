#pragma once

#include <QFrame>

class QLabel;
class QTreeWidgetItem;

// The row widget of one stored effect in the library tree: its name and a
// delete mark that shows while the row is selected.
class AnimatorItemWidget : public QFrame {
  Q_OBJECT

 public:
  explicit AnimatorItemWidget(QWidget* parent = nullptr);

  void SetItem(QTreeWidgetItem* item);
  void Refresh();
  void ClearItem() { item_ = nullptr; }

  QLabel* nameLabel() const { return name_label_; }
  QLabel* deleteLabel() const { return delete_label_; }

 signals:
  void SignalDelete(QTreeWidgetItem* item);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void setType(const QString& type);

  QLabel* name_label_ = nullptr;
  QLabel* delete_label_ = nullptr;
  QTreeWidgetItem* item_ = nullptr;
};
