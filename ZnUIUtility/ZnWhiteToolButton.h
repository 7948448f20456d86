#pragma once

#include "ZnToolButton.h"

// ZnToolButton for light backgrounds: dark arrow, grey caption.
class ZNUIUTILITY_EXPORT ZnWhiteToolButton : public ZnToolButton {
  Q_OBJECT
 public:
  explicit ZnWhiteToolButton(QWidget* parent = nullptr);
  ZnWhiteToolButton(const QString& objectName, QWidget* parent = nullptr);

  void resetDefaultObjectName();

 protected:
  void paintEvent(QPaintEvent* event) override;
};
