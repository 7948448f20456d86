#pragma once

#include "ZnTitleDragFrame.h"

class ZnButton;
class ZnLabel;

// Title bar of dialogs built in code: icon, title, minimize, maximize and
// close. It has no look of its own (style sheet by object names) and drags
// its parent window.
class ZnTitlebar : public ZnTitleDragFrame {
  Q_OBJECT

 public:
  explicit ZnTitlebar(QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void hideMinimizeButton();
  void hideMaximizeButton();
  void setMovable(bool movable) { setDragsWindow(movable); }
  void setEmitCloseSignal(bool on) { closeEmitsSignal_ = on; }
  // "max" of the maximize button tells the style sheet which picture to use.
  void updateMaximizeState();

  ZnButton* minimizeButton() const { return minimize_; }
  ZnButton* maximizeButton() const { return maximize_; }
  ZnButton* closeButton() const { return close_; }
  ZnLabel* iconLabel() const { return icon_; }
  ZnLabel* titleLabel() const { return title_; }

 public slots:
  void showSmall();
  void onClose();

 signals:
  void newScene();
  void closeWidget();

 private:
  ZnButton* minimize_ = nullptr;
  ZnButton* maximize_ = nullptr;
  ZnButton* close_ = nullptr;
  ZnLabel* icon_ = nullptr;
  ZnLabel* title_ = nullptr;
  bool closeEmitsSignal_ = false;
};
