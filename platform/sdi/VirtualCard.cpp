/*
 * Simulates a playout card in memory: a driver hands out cards, a card hands out its one output,
 * and the output creates frames and shows them. The calls run Open, Next, QueryOutput,
 * EnableVideoOutput, CreateVideoFrame, DisplayVideoFrameSync; showing a frame fails until an
 * enable has succeeded. A frame to be shown is checked against the enabled mode, hashed, held to
 * its slot, then logged and dumped. Each output's mutex covers its mode, clock and slots, and is
 * taken before the log's own mutex.
 */
#include "VirtualCard.h"

#include "DisplayMode.h"
#include "VirtualCardLog.h"

#include <QDir>
#include <QImage>
#include <QMutexLocker>

#include <new>

namespace ZnSdi {

namespace {

void record(const QString& call, int result) {
  VirtualCardLog::instance().AddCall(QStringLiteral("%1 -> %2").arg(call).arg(result));
}

class VirtualFrame : public OutputFrame {
 public:
  VirtualFrame(int width, int height, int rowBytes, std::unique_ptr<uchar[]> bytes)
      : width_(width), height_(height), rowBytes_(rowBytes), bytes_(std::move(bytes)) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int RowBytes() const override { return rowBytes_; }
  FourCC PixelFormat() const override { return kPixelFormatBGRA; }
  uchar* Bytes() override { return bytes_.get(); }

 private:
  int width_;
  int height_;
  int rowBytes_;
  std::unique_ptr<uchar[]> bytes_;
};

}  // namespace

std::unique_ptr<OutputCardDriver> OutputCardDriver::Open(int* result) {
  const VirtualCardConfig config = VirtualCardConfig::Current();
  const bool fails = config.Fails(QStringLiteral("driver"));
  if (result)
    *result = fails ? kFail : kOk;
  if (fails)
    return nullptr;
  return std::make_unique<VirtualCardDriver>(config);
}

VirtualCardDriver::VirtualCardDriver(const VirtualCardConfig& config) : config_(config) {}

int VirtualCardDriver::Next(std::shared_ptr<OutputCard>* card) {
  if (!card)
    return kInvalidArg;
  if (next_ >= config_.cards.size())
    return kFalse;
  *card = std::make_shared<VirtualCard>(config_, next_++);
  return kOk;
}

VirtualCard::VirtualCard(const VirtualCardConfig& config, int index)
    : config_(config), index_(index) {}

int VirtualCard::GetModelName(QString* name) {
  if (!name || config_.Fails(QStringLiteral("name"), index_))
    return kFail;
  *name = config_.cards.value(index_);
  return kOk;
}

// The failure is looked up in the configuration in force now, while the logged name comes from the
// list read when the driver opened. The output is made on the first success and shared afterwards,
// so callers see the same enabled state.
int VirtualCard::QueryOutput(std::shared_ptr<CardOutput>* output) {
  if (!output)
    return kInvalidArg;
  const bool fails = VirtualCardConfig::Current().Fails(QStringLiteral("output"), index_);
  const int result = fails ? kNoInterface : kOk;
  record(QStringLiteral("QueryOutput(%1)").arg(config_.cards.value(index_)), result);
  if (result != kOk)
    return result;
  if (!output_)
    output_ = std::make_shared<VirtualCardOutput>();
  *output = output_;
  return kOk;
}

bool VirtualCardOutput::accepts(FourCC mode) const {
  if (!FindDisplayMode(mode))
    return false;
  return config_.modes.isEmpty() || config_.modes.contains(mode);
}

int VirtualCardOutput::EnableVideoOutput(FourCC displayMode, quint32 outputFlags) {
  QMutexLocker lock(&mutex_);
  // Configuration, clock and dump count change only while the output is off, so a second enable
  // that ends in kBusy leaves a running output as it was.
  if (!enabled_) {
    config_ = VirtualCardConfig::Current();
    clock_ = config_.clock ? config_.clock : FrameClock::Steady();
    dumped_ = 0;
  }
  int result = kOk;
  if (config_.Fails(QStringLiteral("enable")))
    result = kFail;
  else if (enabled_)
    result = kBusy;
  else if (!accepts(displayMode))
    result = kUnsupported;
  if (result == kOk) {
    enabled_ = true;
    mode_ = displayMode;
    // Makes the next frame start a new schedule; with the old one, the time spent off would count
    // as missed slots.
    clockStarted_ = false;
  }
  record(QStringLiteral("EnableVideoOutput(%1, %2)").arg(FourCCName(displayMode)).arg(outputFlags),
         result);
  return result;
}

// Needs the mutex that a display call holds through its wait, so it returns only after a frame in
// progress has been shown.
int VirtualCardOutput::DisableVideoOutput() {
  QMutexLocker lock(&mutex_);
  const int result = enabled_ ? kOk : kFail;
  enabled_ = false;
  record(QStringLiteral("DisableVideoOutput()"), result);
  return result;
}

int VirtualCardOutput::CreateVideoFrame(int width, int height, int rowBytes, FourCC pixelFormat,
                                        quint32 frameFlags, std::unique_ptr<OutputFrame>* frame) {
  Q_UNUSED(frameFlags);
  // The 64-bit product keeps width * 4 from overflowing int. A width of 720 needs rows of at least
  // 2880 bytes; longer rows count as padded.
  if (!frame || width <= 0 || height <= 0 || rowBytes < qint64(width) * 4 ||
      pixelFormat != kPixelFormatBGRA)
    return kInvalidArg;
  {
    QMutexLocker lock(&mutex_);
    if (config_.Fails(QStringLiteral("create")))
      return kFail;
  }
  const size_t size = size_t(rowBytes) * size_t(height);
  // Left uninitialised: the caller fills every byte.
  std::unique_ptr<uchar[]> bytes(new (std::nothrow) uchar[size]);
  if (!bytes)
    return kNoMemory;
  *frame = std::make_unique<VirtualFrame>(width, height, rowBytes, std::move(bytes));
  return kOk;
}

int VirtualCardOutput::DisplayVideoFrameSync(OutputFrame* frame) {
  if (!frame)
    return kInvalidArg;
  // Waits before taking the mutex, so the output can still be disabled during a stall; the check
  // of enabled_ then refuses the frame.
  VirtualCardLog::instance().WaitWhileHeld();
  QMutexLocker lock(&mutex_);
  const DisplayModeInfo* mode = FindDisplayMode(mode_);
  if (!enabled_ || !mode)
    return kFail;
  if (frame->Width() != mode->width || frame->Height() != mode->height)
    return kInvalidArg;
  if (config_.Fails(QStringLiteral("display")))
    return kFail;
  VirtualCardLog::FrameRecord rec;
  rec.width = frame->Width();
  rec.height = frame->Height();
  rec.rowBytes = frame->RowBytes();
  rec.byteSize = qint64(rec.rowBytes) * rec.height;
  rec.hash = VirtualCardLog::Hash(frame->Bytes(), size_t(rec.byteSize));
  rec.missedSlots = waitForSlot(mode->framesPerSecond);
  // This is the slot's due time, not the moment the sleep ended, so wake-up delays stay out of the
  // record.
  rec.shownAtNs = slots_.DueNs(slot_);
  VirtualCardLog::instance().AddFrame(rec, frame->Bytes());
  dump(frame->Bytes(), rec.width, rec.height, rec.rowBytes);
  return kOk;
}

std::shared_ptr<FrameClock> VirtualCardOutput::Clock() {
  QMutexLocker lock(&mutex_);
  return clock_;
}

int VirtualCardOutput::waitForSlot(int framesPerSecond) {
  const qint64 now = clock_->NowNs();
  // Without pacing, each frame restarts the schedule at now, so it is due at once and never misses
  // a slot.
  if (!config_.paced || !clockStarted_) {
    clockStarted_ = true;
    slots_ = FrameSchedule(now, framesPerSecond);
    slot_ = 0;
    return 0;
  }
  // A frame handed over by the start of the next slot is shown in it; a
  // later one in the first slot that starts after it came, the previous
  // frame repeated in the slots between.
  const qint64 next = qMax(slot_ + 1, slots_.FirstDueAtOrAfter(now));
  // At 50 frames a second, with slot 3 shown last and now at 130 ms, the first slot due is 7 (140
  // ms), so missed is 7 - 4 = 3. A frame that comes early gets slot_ + 1 and misses 0.
  const int missed = int(next - (slot_ + 1));
  slot_ = next;
  // The card holds the caller until the slot; the lock stays taken because a
  // card shows one frame at a time.
  clock_->SleepUntilNs(slots_.DueNs(next));
  return missed;
}

void VirtualCardOutput::dump(const uchar* bytes, int width, int height, int rowBytes) {
  if (config_.dumpDir.isEmpty() || dumped_ >= config_.dumpLimit)
    return;
  QDir().mkpath(config_.dumpDir);
  const QImage image(bytes, width, height, rowBytes, QImage::Format_ARGB32);
  image.save(
      QStringLiteral("%1/frame_%2.png").arg(config_.dumpDir).arg(dumped_, 6, 10, QLatin1Char('0')));
  // The count also numbers the files and restarts when the output is enabled again, so a new run
  // overwrites from frame_000000.png.
  ++dumped_;
}

}  // namespace ZnSdi
