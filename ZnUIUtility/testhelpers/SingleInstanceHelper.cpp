// A program for the single-instance tests: starts an OnlyOneApplication
// under the name given as the first argument and reports on stdout what it
// sees, so that a test can run several real instances against each other.
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "OnlyOneApplication.h"

namespace {
void report(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  const QString name = QString::fromLocal8Bit(argv[1]);
  OnlyOneApplication app(argc, argv, name);
  if (app.isRunning()) {
    report("running=1");
    return 0;
  }
  report("running=0");

  QWidget window;
  window.resize(200, 100);
  window.showMinimized();
  app.mainWindow = &window;

  // The window's state is what a second start changes; report it once.
  QTimer poll;
  bool reported = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (reported || !window.isMaximized())
      return;
    reported = true;
    report("maximized");
  });
  poll.start(20);
  const int rc = app.exec();
  report("quit");
  return rc;
}
