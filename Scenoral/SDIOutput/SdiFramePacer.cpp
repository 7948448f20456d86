#include "SdiFramePacer.h"

SdiFramePacer::SdiFramePacer(std::shared_ptr<ZnSdi::FrameClock> clock, int framesPerSecond)
    : clock_(clock ? std::move(clock) : ZnSdi::FrameClock::Steady()),
      schedule_(clock_->NowNs(), framesPerSecond) {}

qint64 SdiFramePacer::NextFrame() {
  if (next_ <= 1) {
    // The card's slots start with the first frame it shows: the schedule
    // starts once that frame is made, however long it took.
    if (next_ == 1)
      schedule_ = ZnSdi::FrameSchedule(clock_->NowNs(), schedule_.FramesPerSecond());
    return next_++;
  }
  clock_->SleepUntilNs(schedule_.DueNs(next_ - kLeadFrames));
  const qint64 current = schedule_.SlotAt(clock_->NowNs());
  if (current > next_) {
    skipped_ += current - next_;
    next_ = current;
  }
  return next_++;
}
