#pragma once

#include <QLineEdit>

// The number field of the shader panels: dark, 130 x 28.
class MyLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit MyLineEdit(QWidget* parent = nullptr);
};
