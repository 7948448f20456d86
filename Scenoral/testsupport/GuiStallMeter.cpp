/*
 * Calling start() resets the readings; each tick then compares the clock and the run-queue wait
 * with the tick before and keeps the largest difference.
 */
#include "GuiStallMeter.h"

#include <QFile>
#include <QList>

GuiStallMeter::GuiStallMeter() {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &GuiStallMeter::tick);
}

void GuiStallMeter::start() {
  longestNs_ = 0;
  clock_.start();
  lastNs_ = 0;
  lastWaitNs_ = runQueueWaitNs();
  timer_.start();
}

void GuiStallMeter::tick() {
  const qint64 now = clock_.nsecsElapsed();
  const qint64 wait = runQueueWaitNs();
  // A gap of 40 ms with 15 ms of waiting counts as 25 ms, the normal timer interval included.
  longestNs_ = qMax(longestNs_, (now - lastNs_) - (wait - lastWaitNs_));
  lastNs_ = now;
  lastWaitNs_ = wait;
}

qint64 GuiStallMeter::runQueueWaitNs() {
  // "time on a processor, time waiting on a run queue, time slices"
  QFile file(QStringLiteral("/proc/thread-self/schedstat"));
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> fields = file.readAll().simplified().split(' ');
  return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
}
