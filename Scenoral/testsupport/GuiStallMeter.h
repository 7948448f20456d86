#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Measures how long the GUI thread goes without coming back to its event
// loop: a fine timer ticks on it, and the longest time between two ticks is
// the longest stall. Time the thread spent ready to run but waiting for a
// processor (read from the kernel's scheduler statistics) is left out, so
// that a loaded machine does not look like a blocked thread.
class GuiStallMeter : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTickMs = 5;

  GuiStallMeter();

  void start();
  void stop() { timer_.stop(); }
  // Longest time between two ticks, less the waits for a processor.
  qint64 longestStallMs() const { return longestNs_ / 1000000; }

 private:
  void tick();
  // Nanoseconds this thread has waited on a run queue so far; 0 when the
  // kernel does not tell.
  static qint64 runQueueWaitNs();

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 lastNs_ = 0;
  qint64 lastWaitNs_ = 0;
  qint64 longestNs_ = 0;
};
