/*
 * Supplies one shared steady clock and a schedule that converts between frame numbers and
 * nanosecond times. Each due time is computed from the start, not by adding a rounded period, so
 * rounding errors do not build up.
 */
#include "FrameClock.h"

#include <chrono>
#include <thread>

namespace ZnSdi {

namespace {

class SteadyClock : public FrameClock {
 public:
  qint64 NowNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  void SleepUntilNs(qint64 ns) override {
    // To the nanosecond asked, not to a whole millisecond.
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)));
  }
};

}  // namespace

std::shared_ptr<FrameClock> FrameClock::Steady() {
  static const std::shared_ptr<FrameClock> steady = std::make_shared<SteadyClock>();
  return steady;
}

FrameSchedule::FrameSchedule(qint64 startNs, int framesPerSecond)
    : startNs_(startNs), framesPerSecond_(qMax(1, framesPerSecond)) {}

qint64 FrameSchedule::DueNs(qint64 frame) const {
  if (frame <= 0)
    return startNs_;
  // Multiplies before dividing: at 60 fps frame 1 is due 16666666 ns after the start and frame 3
  // exactly 50000000.
  return startNs_ + frame * kNsPerSecond / framesPerSecond_;
}

qint64 FrameSchedule::FirstDueAtOrAfter(qint64 ns) const {
  const qint64 sinceStart = ns - startNs_;
  if (sinceStart <= 0)
    return 0;
  // The smallest n with floor(n * 1e9 / fps) >= sinceStart.
  return (sinceStart * framesPerSecond_ + kNsPerSecond - 1) / kNsPerSecond;
}

qint64 FrameSchedule::SlotAt(qint64 ns) const {
  if (ns < startNs_)
    return 0;
  // The last frame due at or before ns. At 60 fps, 16666666 ns after the start gives 2 - 1 = 1.
  return FirstDueAtOrAfter(ns + 1) - 1;
}

qint64 FrameSchedule::TimeMs(qint64 frame) const {
  return qMax<qint64>(0, frame) * 1000 / framesPerSecond_;
}

}  // namespace ZnSdi
