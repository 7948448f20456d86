#include "SimulatedFrameClock.h"

#include <QMutexLocker>

namespace ZnTest {

SimulatedFrameClock::SimulatedFrameClock(int pacedThreads, qint64 startNs)
    : nowNs_(startNs), pacedThreads_(qMax(1, pacedThreads)) {}

qint64 SimulatedFrameClock::NowNs() {
  QMutexLocker lock(&mutex_);
  return nowNs_;
}

void SimulatedFrameClock::SleepUntilNs(qint64 ns) {
  QMutexLocker lock(&mutex_);
  const auto mine = wakeTimes_.insert(ns);
  while (nowNs_ < ns && !released_) {
    // Time moves only past every thread that is due: one woken and not yet
    // gone still counts as asleep, and must leave before it moves again.
    const qint64 earliest = *wakeTimes_.begin();
    if (int(wakeTimes_.size()) >= pacedThreads_ && earliest > nowNs_) {
      nowNs_ = earliest;
      moved_.wakeAll();
      continue;
    }
    moved_.wait(&mutex_);
  }
  nowNs_ = qMax(nowNs_, ns);
  wakeTimes_.erase(mine);
  moved_.wakeAll();
}

void SimulatedFrameClock::AdvanceNs(qint64 ns) {
  QMutexLocker lock(&mutex_);
  nowNs_ += qMax<qint64>(0, ns);
  moved_.wakeAll();
}

void SimulatedFrameClock::Release() {
  QMutexLocker lock(&mutex_);
  released_ = true;
  moved_.wakeAll();
}

}  // namespace ZnTest
