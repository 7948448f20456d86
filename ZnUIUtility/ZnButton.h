#pragma once

#include <QPushButton>

#include "ZnUIUtility_global.h"

// Flat push button whose whole look comes from the style sheet, selected by
// its object name.
class ZNUIUTILITY_EXPORT ZnButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ZnButton(QWidget* parent = nullptr);
  ZnButton(const QString& objectName, QWidget* parent = nullptr);

  void resetDefaultObjectName();

 protected:
  // Sets a dynamic property and re-applies the current style so that rules
  // selecting on the property take effect at once.
  void setPropertyAndRepolish(const char* name, const QString& value);

 private:
  void initUI(const QString& name);
};
