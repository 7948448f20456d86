/*
 * Drives the pointer of an X display with synthetic events and waits in Qt's event loop until the
 * button release comes back to the application. Each gesture turns its points into global ones and
 * builds a list of small steps. run() stores that list and starts runFrom(), which does one step
 * and leaves the next to a timer. An event filter on the whole application sets released_, and
 * that ends the wait.
 */
#include "RealPointer.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cmath>

// After Qt's headers: Xlib defines names Qt uses.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Long enough for the window system to hand each step over on its own.
constexpr int kStepMs = 15;
// Checked between rounds of event handling, so a nested loop still running can stretch the wait
// past it.
constexpr int kTimeoutMs = 15000;
constexpr int kPathSteps = 6;

Display* x(void* display) {
  return static_cast<Display*>(display);
}

}  // namespace

RealPointer::RealPointer() {
  Display* display = XOpenDisplay(nullptr);
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // A display without XTest is closed again and display_ stays null, which makes run() refuse
  // every gesture.
  if (display && !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    XCloseDisplay(display);
    display = nullptr;
  }
  display_ = display;
}

RealPointer::~RealPointer() {
  qApp->removeEventFilter(this);
  if (display_)
    XCloseDisplay(x(display_));
}

// Xlib buffers its requests; XSync sends them and waits until the server has taken them. False
// keeps the events already queued.
void RealPointer::flush() {
  XSync(x(display_), False);
}

void RealPointer::moveTo(const QPoint& global) {
  XTestFakeMotionEvent(x(display_), -1, global.x(), global.y(), CurrentTime);
}

void RealPointer::button(bool down, Qt::MouseButton which) {
  const unsigned int number = which == Qt::RightButton ? 3 : which == Qt::MiddleButton ? 2 : 1;
  XTestFakeButtonEvent(x(display_), number, down ? True : False, CurrentTime);
}

// Control and Shift are the modifiers handled. Each press needs its release with the same set, or
// the server keeps the key down for later gestures.
void RealPointer::keys(Qt::KeyboardModifiers modifiers, bool down) {
  const QList<QPair<Qt::KeyboardModifier, KeySym>> held{{Qt::ControlModifier, XK_Control_L},
                                                        {Qt::ShiftModifier, XK_Shift_L}};
  for (const auto& key : held) {
    if (modifiers & key.first)
      XTestFakeKeyEvent(x(display_), XKeysymToKeycode(x(display_), key.second), down ? True : False,
                        CurrentTime);
  }
}

bool RealPointer::drag(QWidget* fromWidget, const QPoint& from, QWidget* toWidget, const QPoint& to,
                       Qt::KeyboardModifiers modifiers) {
  const QPoint a = fromWidget->mapToGlobal(from);
  const QPoint b = toWidget->mapToGlobal(to);
  // Away from the press towards the goal (down when it is the same place),
  // past the distance that starts a drag.
  const QPointF way =
      a == b ? QPointF(0, 1) : QPointF(b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
  const int start = QApplication::startDragDistance() + 4;
  QList<Step> steps;
  steps << [=] {
    keys(modifiers, true);
    moveTo(a);
  };
  steps << [=] { button(true); };
  for (int d : {2, start / 2, start, start * 2}) {
    // With a drag distance of 10, start is 14 and the moves lie 2, 7, 14 and 28 pixels from the
    // press.
    const QPoint p = a + (way * d).toPoint();
    steps << [=] { moveTo(p); };
  }
  const QPoint lead = a + (way * start * 2).toPoint();
  for (int k = 1; k <= kPathSteps; ++k) {
    const QPoint p = lead + (QPointF(b - lead) * k / kPathSteps).toPoint();
    steps << [=] { moveTo(p); };
  }
  // Once more beside and back, so the target has answered for this very place.
  steps << [=] { moveTo(b + QPoint(0, 1)); };
  steps << [=] { moveTo(b); };
  // The button goes up before the modifiers, so the drop still sees them held.
  steps << [=] {
    button(false);
    keys(modifiers, false);
  };
  return run(steps);
}

bool RealPointer::click(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers) {
  const QPoint a = widget->mapToGlobal(at);
  QList<Step> steps;
  steps << [=] {
    keys(modifiers, true);
    moveTo(a);
  };
  steps << [=] { button(true); };
  steps << [=] {
    button(false);
    keys(modifiers, false);
  };
  return run(steps);
}

bool RealPointer::tap(QWidget* widget, const QPoint& at, Qt::MouseButton which) {
  const QPoint a = widget->mapToGlobal(at);
  QList<Step> steps;
  steps << [=] { moveTo(a); };
  // Both events belong to one step, so no kStepMs passes between them and one flush() sends them.
  steps << [=] {
    button(true, which);
    button(false, which);
  };
  return run(steps);
}

bool RealPointer::run(const QList<Step>& steps) {
  if (!display_)
    return false;
  steps_ = steps;
  released_ = false;
  // Queued rather than called, so that the first step already runs inside the wait below.
  QTimer::singleShot(0, this, [this] { runFrom(0); });
  const bool done = QTest::qWaitFor([this] { return released_; }, kTimeoutMs);
  qApp->removeEventFilter(this);
  // After a timeout a step timer may still be pending; with the list empty, runFrom() finds its
  // index out of range and stops.
  steps_.clear();
  return done;
}

void RealPointer::runFrom(int index) {
  if (index >= steps_.size())
    return;
  // In front of the filter a drag puts up when it starts, which eats the
  // release: the release is seen either way.
  qApp->removeEventFilter(this);
  qApp->installEventFilter(this);
  steps_[index]();
  flush();
  QTimer::singleShot(kStepMs, this, [this, index] { runFrom(index + 1); });
}

// The flag is set before the receiver handles the release, but the wait looks at it only once that
// handling, nested loops included, has returned.
bool RealPointer::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease)
    released_ = true;
  return false;
}
