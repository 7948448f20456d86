#pragma once

#include <ZnUIUtility/ZnLineEdit.h>

// A line edit for whole numbers from -9999 to 9999.
class ZnIntLineEdit : public ZnLineEdit {
  Q_OBJECT

 public:
  explicit ZnIntLineEdit(QWidget* parent = nullptr);
};
