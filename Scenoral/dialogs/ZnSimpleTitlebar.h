#pragma once

#include "ZnTitleDragFrame.h"

class ZnButton;
class ZnLabel;

// Title bar with a title and a close button; looks from the style sheet,
// drags its parent window.
class ZnSimpleTitlebar : public ZnTitleDragFrame {
  Q_OBJECT

 public:
  explicit ZnSimpleTitlebar(QWidget* parent = nullptr);

  void setTitle(const QString& title);
  ZnButton* closeButton() const { return close_; }
  ZnLabel* titleLabel() const { return title_; }

 public slots:
  void onClose();

 signals:
  void newScene();

 private:
  ZnButton* close_ = nullptr;
  ZnLabel* title_ = nullptr;
};
