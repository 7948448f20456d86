#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// The X display a test runs on, seen from outside the program under test:
// its viewable top-level windows and a mouse that clicks like a user's.
namespace XDesktop {

struct Window {
  unsigned long id = 0;
  QString title;
  qint64 pid = 0;
  QRect geometry;  // in root coordinates
};

// A display of its own (Xvfb) for programs a test starts, so that no window
// of another test is found or clicked. Empty name when it cannot start.
class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  QString name() const { return name_; }

 private:
  qint64 pid_ = 0;
  QString name_;
};

// Viewable windows on that display whose title is title, of that process
// (its _NET_WM_PID).
QList<Window> findWindows(const QString& display, const QString& title, qint64 pid);
// Moves the pointer there and clicks the left button (XTest).
bool click(const QString& display, const QPoint& global);

}  // namespace XDesktop
