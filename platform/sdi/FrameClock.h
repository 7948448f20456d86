#pragma once

#include <QtGlobal>

#include <memory>

namespace ZnSdi {

// The time a card's frames are paced by, in nanoseconds of a steady clock.
// Tests put a clock of their own in its place.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual qint64 NowNs() = 0;
  // Returns once NowNs() has reached ns; at once when it already has.
  virtual void SleepUntilNs(qint64 ns) = 0;

  // The process's steady clock.
  static std::shared_ptr<FrameClock> Steady();
};

// When the frames of a mode are due: frame n at start + n / rate seconds,
// each computed from the start, so that rounding never adds up.
class FrameSchedule {
 public:
  static constexpr qint64 kNsPerSecond = 1000000000;

  FrameSchedule() = default;
  // A rate of 0 or less is taken as one frame a second.
  FrameSchedule(qint64 startNs, int framesPerSecond);

  qint64 StartNs() const { return startNs_; }
  int FramesPerSecond() const { return framesPerSecond_; }
  // Frames before the first are due at the start.
  qint64 DueNs(qint64 frame) const;
  // The first frame due at or after ns (0 for any time before the start).
  qint64 FirstDueAtOrAfter(qint64 ns) const;
  // The frame whose slot holds ns: the last one due at or before it.
  qint64 SlotAt(qint64 ns) const;
  // The frame's time from the first, in whole ms.
  qint64 TimeMs(qint64 frame) const;

 private:
  qint64 startNs_ = 0;
  int framesPerSecond_ = 1;
};

}  // namespace ZnSdi
