#pragma once

#include <QPoint>

#include <memory>

class QMouseEvent;
class QWidget;

// What a title bar does with a mouse move: the state after a press drags
// the window, the state after a release does nothing. One of each exists
// in the process, shared by every title bar.
class ITitleMouseMoveState {
 public:
  virtual ~ITitleMouseMoveState() = default;
  // True: the bar then passes the move on to QWidget's own handling.
  virtual bool handleMove(QWidget* parent, QMouseEvent* event) = 0;
};

class TitleMouseMoveReleaseState : public ITitleMouseMoveState {
 public:
  static TitleMouseMoveReleaseState* shared();
  bool handleMove(QWidget* parent, QMouseEvent* event) override;
};

class TitleMouseMovePressState : public ITitleMouseMoveState {
 public:
  static TitleMouseMovePressState* shared();
  // A press on bar: remembers where it lies in the bar's parent window.
  static TitleMouseMovePressState* begin(QWidget* bar, QMouseEvent* event);
  void setPressOffset(const QPoint& offset) { pressOffset_ = offset; }
  QPoint pressOffset() const { return pressOffset_; }
  bool handleMove(QWidget* parent, QMouseEvent* event) override;

 private:
  // Where the cursor sat across the title of a maximized window, so the
  // restored window is placed under the cursor at the same proportion.
  struct Restore {
    float ratio = 0.0f;
    int width = 0;
  };

  QPoint pressOffset_;
  std::unique_ptr<Restore> restore_;
};
