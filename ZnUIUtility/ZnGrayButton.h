#pragma once

#include "ZnButton.h"

// A ZnButton whose look variant is chosen by the dynamic property "type".
// Deliberately without Q_OBJECT: it reports ZnButton to Qt, so style sheets
// select it by object name.
class ZNUIUTILITY_EXPORT ZnGrayButton : public ZnButton {
 public:
  explicit ZnGrayButton(QWidget* parent = nullptr, const QString& type = QString());

  void setType(const QString& type);
  void resetDefaultObjectName();
  static QString objectName();
};
