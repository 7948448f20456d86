#pragma once

#include <QFrame>

class ITitleMouseMoveState;

// The part both title bars share: the mouse drags the parent window. Every
// press and release, and every move it does not consume, goes on to
// QWidget's handling, which leaves it to the window and its frameless helper.
class ZnTitleDragFrame : public QFrame {
  Q_OBJECT

 public:
  explicit ZnTitleDragFrame(QWidget* parent = nullptr);

 protected:
  // Off: moves go straight on to the window.
  void setDragsWindow(bool on) { dragsWindow_ = on; }

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  ITitleMouseMoveState* dragState_ = nullptr;
  bool dragsWindow_ = true;
};
