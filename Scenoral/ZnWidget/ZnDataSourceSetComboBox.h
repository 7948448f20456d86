#pragma once

#include <QWidget>

class QAbstractItemModel;
class ZnComboBoxListView;
class ZnGrayButton;

// The column choice of the data-layer panel: a list of a source's column
// titles and "添加", which asks to put the chosen column into the layer.
class ZnDataSourceSetComboBox : public QWidget {
  Q_OBJECT

 public:
  explicit ZnDataSourceSetComboBox(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model);
  QAbstractItemModel* model() const;
  QString currentText() const;
  void setCurrentIndex(int index);
  void setCurrentText(QString text);

  ZnComboBoxListView* choice() const { return choice_; }
  ZnGrayButton* addButton() const { return add_; }

 signals:
  void addItem(QString text);
  void currentTextChanged(QString text);

 public slots:
  void SlotCurrentTextChanged(QString text);

 private:
  ZnComboBoxListView* choice_ = nullptr;
  ZnGrayButton* add_ = nullptr;
};
