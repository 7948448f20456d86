#pragma once

#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>

class QWidget;

// The pointer of the display the test runs on, pressed and moved through
// XTest like a user's hand: a drag goes through the window system's whole
// drag and drop, the drop handler and what the drag does after it. Each
// step is sent on its own timer, so the steps go on inside the drag's own
// event loop.
class RealPointer : public QObject {
  Q_OBJECT

 public:
  RealPointer();
  ~RealPointer() override;

  bool isValid() const { return display_ != nullptr; }

  // Presses at from, moves there in steps (first past the drag distance near
  // from), lets go at to. Returns once the release was handled: the drop done
  // and the drag's loop left. False when the display refused or it timed out.
  bool drag(QWidget* fromWidget, const QPoint& from, QWidget* toWidget, const QPoint& to,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // A click at at, with the modifiers held.
  bool click(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // A quick click of which at at: press and release reach the window system
  // together, as from a quick hand, after the pointer got there. A click
  // that opens a modal loop (a menu) returns once that loop is left.
  bool tap(QWidget* widget, const QPoint& at, Qt::MouseButton which);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Step = std::function<void()>;
  bool run(const QList<Step>& steps);
  void runFrom(int index);
  void moveTo(const QPoint& global);
  void button(bool down, Qt::MouseButton which = Qt::LeftButton);
  void keys(Qt::KeyboardModifiers modifiers, bool down);
  void flush();

  void* display_ = nullptr;  // Xlib Display, kept out of this header
  QList<Step> steps_;
  bool released_ = false;
};
