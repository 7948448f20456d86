#pragma once

#include <platform/sdi/FrameClock.h>

#include <QMutex>
#include <QWaitCondition>

#include <set>

namespace ZnTest {

// A frame clock for tests whose time moves only when as many threads as
// pace by it are asleep on it: it then jumps to the earliest wake time. Work
// between sleeps takes no time, so whether a frame meets its slot depends on
// the code's decisions alone, the same on a busy machine as on an idle one.
class SimulatedFrameClock : public ZnSdi::FrameClock {
 public:
  explicit SimulatedFrameClock(int pacedThreads = 1, qint64 startNs = 1000000000);

  qint64 NowNs() override;
  void SleepUntilNs(qint64 ns) override;

  // Time moves on by ns, as work that long would take.
  void AdvanceNs(qint64 ns);
  // From now on every sleep ends at once at its wake time, so that threads
  // pacing by the clock can stop one by one.
  void Release();

 private:
  QMutex mutex_;  // guards the fields below
  QWaitCondition moved_;
  qint64 nowNs_;
  const int pacedThreads_;
  bool released_ = false;
  std::multiset<qint64> wakeTimes_;  // of the threads asleep
};

}  // namespace ZnTest
