#pragma once

#include <QComboBox>

// The combo box of the shader panels: dark, 130 x 28, with a list view as
// popup so that the sheet's item rules apply.
class MyComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit MyComboBox(QWidget* parent = nullptr);
};
