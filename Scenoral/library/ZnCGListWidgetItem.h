#pragma once

#include <QFrame>

class ZnCGLineEditLabel;
class ZnGrayButton;

// The row of one template in the library tree: its name and, while the row
// is checked, a rename button. Only user templates (type 0) can be renamed.
class ZnCGListWidgetItem : public QFrame {
  Q_OBJECT

 public:
  enum Type { UserTemplate = 0, BuiltInTemplate = 1 };

  explicit ZnCGListWidgetItem(int type, QWidget* parent = nullptr);

  QString text() const;
  int type() const { return type_; }
  void setText(const QString& text);
  void setChecked(bool checked);
  bool isChecked() const { return checked_; }
  void startEdit();

  ZnCGLineEditLabel* nameLabel() const { return label_; }
  ZnGrayButton* editButton() const { return editButton_; }

 signals:
  void updateItemName(ZnCGListWidgetItem* item, QString itemName);

 public slots:
  void updateItemName_t(QString itemName);

 private:
  ZnCGLineEditLabel* label_ = nullptr;
  bool checked_ = false;
  ZnGrayButton* editButton_ = nullptr;
  int type_ = UserTemplate;
};
