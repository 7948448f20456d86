/*
 * Talks to an X server directly through Xlib, apart from any Qt connection of the calling program.
 * PrivateDisplay starts an Xvfb process and learns its display name through a pipe; findWindows
 * and click take such a name. Both open a connection of their own for the call and close it on
 * return, so no state is kept between calls.
 */
#include "XDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <QByteArray>

#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace XDesktop {

namespace {

// unique_ptr skips its deleter for null, so a failed open does not reach XCloseDisplay.
struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A window property of that type: its items and their format (8 or 32).
QByteArray propertyOf(Display* display, ::Window window, const char* name, Atom wanted,
                      int* format) {
  Atom type = None;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  QByteArray bytes;
  // Reads at most 1024 units of 32 bits, that is 4096 bytes. A property that is absent or of
  // another type yields no items, and so an empty result.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, wanted,
                         &type, format, &count, &after, &data) != Success ||
      !data)
    return bytes;
  // Items of format 32 are longs in memory, whatever their size on the wire.
  const int itemBytes = *format == 32 ? int(sizeof(long)) : *format / 8;
  bytes = QByteArray(reinterpret_cast<const char*>(data), int(count) * itemBytes);
  XFree(data);
  return bytes;
}

QString titleOf(Display* display, ::Window window) {
  int format = 0;
  return QString::fromUtf8(propertyOf(display, window, "_NET_WM_NAME",
                                      XInternAtom(display, "UTF8_STRING", False), &format));
}

qint64 pidOf(Display* display, ::Window window) {
  int format = 0;
  const QByteArray pid = propertyOf(display, window, "_NET_WM_PID", XA_CARDINAL, &format);
  // Accepts exactly one 32-bit item, held in one long; otherwise 0 stands for no known process.
  if (format != 32 || pid.size() != int(sizeof(long)))
    return 0;
  return qint64(*reinterpret_cast<const long*>(pid.constData()));
}

// Walks the whole tree below the window, since a window manager may put a program's window inside
// a frame of its own. A match does not end the descent.
void collect(Display* display, ::Window window, const QString& title, qint64 pid,
             QList<Window>& out) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      titleOf(display, window) == title && pidOf(display, window) == pid) {
    int x = 0;
    int y = 0;
    ::Window child;
    // The position in the attributes is relative to the parent, so the window's own origin is
    // translated to root coordinates instead.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    out.append(Window{window, title, pid, QRect(x, y, attributes.width, attributes.height)});
  }
  ::Window root;
  ::Window parent;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count))
    return;
  for (unsigned int i = 0; i < count; ++i)
    collect(display, children[i], title, pid, out);
  if (children)
    XFree(children);
}

DisplayPtr open(const QString& name) {
  return DisplayPtr(XOpenDisplay(name.toLocal8Bit().constData()));
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
  int fds[2];
  if (::pipe(fds) != 0)
    return;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const QByteArray fd = QByteArray::number(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1920x1080x24",
             "+extension", "GLX", "+render", "-noreset", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (child < 0) {
    ::close(fds[0]);
    return;
  }
  // Kept before the number is read, so the destructor also reaps a child that failed to start the
  // server.
  pid_ = child;
  // The server writes its display number once it accepts connections.
  QByteArray number;
  char c = 0;
  // Blocks until the newline or the end of the pipe. The parent has closed its own write end, so a
  // child that exits early ends the loop instead of hanging it. The digits "99" followed by a
  // newline become the name ":99".
  while (::read(fds[0], &c, 1) == 1 && c != '\n')
    number.append(c);
  ::close(fds[0]);
  if (!number.isEmpty())
    name_ = QStringLiteral(":") + QString::fromLatin1(number);
}

PrivateDisplay::~PrivateDisplay() {
  // Without a child there is nothing to stop, and kill with pid 0 would signal the test's own
  // process group.
  if (pid_ <= 0)
    return;
  ::kill(pid_t(pid_), SIGTERM);
  ::waitpid(pid_t(pid_), nullptr, 0);
}

QList<Window> findWindows(const QString& name, const QString& title, qint64 pid) {
  QList<Window> found;
  DisplayPtr display = open(name);
  if (!display)
    return found;
  collect(display.get(), DefaultRootWindow(display.get()), title, pid, found);
  return found;
}

bool click(const QString& name, const QPoint& global) {
  DisplayPtr display = open(name);
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!display || !XTestQueryExtension(display.get(), &event, &error, &major, &minor))
    return false;
  Display* d = display.get();
  // Screen -1 means the one the pointer is on. The motion goes first because the button events
  // happen wherever the pointer then is.
  XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  // Sends the queued events and waits until the server has handled them, before the connection
  // closes. It does not wait for the clicked program to react.
  XSync(d, False);
  return true;
}

}  // namespace XDesktop
