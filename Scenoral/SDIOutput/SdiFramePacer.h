#pragma once

#include <platform/sdi/FrameClock.h>

#include <memory>

// When the SDI renderer makes its frames: by absolute deadlines on the
// card's clock, frame n due at start + n / rate seconds (the start being when
// the first frame was made), and a few frames ahead of the card, so that the
// card's queue holds the next frames when their slots come. A frame whose
// whole slot has passed before it could be made is not made: the card showed
// the previous one in its place, and the picture stays on time.
class SdiFramePacer {
 public:
  // Frames made ahead of their slots.
  static constexpr int kLeadFrames = 4;

  SdiFramePacer(std::shared_ptr<ZnSdi::FrameClock> clock, int framesPerSecond);

  // Waits until the next frame is to be made and gives its number.
  qint64 NextFrame();
  // The frame's picture time in ms from the first frame.
  qint64 TimeMs(qint64 frame) const { return schedule_.TimeMs(frame); }
  // Frames passed over so far.
  qint64 Skipped() const { return skipped_; }
  const ZnSdi::FrameSchedule& Schedule() const { return schedule_; }

 private:
  std::shared_ptr<ZnSdi::FrameClock> clock_;
  ZnSdi::FrameSchedule schedule_;
  qint64 next_ = 0;
  qint64 skipped_ = 0;
};
