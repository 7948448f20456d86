/*
 * Shows queued video frames on an SDI output card. The constructor opens the driver, lists the
 * cards and applies mode 0; a card must then be selected before StartPush can enable its output
 * and start the thread. PushFrame fills the queue, and run takes frames from it, copies each into
 * a card frame and shows it. The mutex guards queue, clock and mode fields, but not output_: that
 * is set before the thread starts and cleared only after it has ended.
 */
#include "DeckLinkDeviceManager.h"

#include "Dump/ZnLog.h"
#include "SdiVideoFrame.h"

#include <platform/sdi/DisplayMode.h>

#include <QMutexLocker>
#include <QStandardItemModel>

#include <cstdio>
#include <cstring>

using ZnSdi::FourCC;
using ZnSdi::MakeFourCC;

namespace {

// The position of a row is the mode index callers pass, and row 0 is also the fallback. Too few
// rows would still compile, the rest being zero-filled. Codes have four characters, hence the
// blank in "pal ".
const DeckLinkDeviceManager::ModeRow kModes[DeckLinkDeviceManager::kModeCount] = {
    {"HD 1080_25p", MakeFourCC("Hp25")}, {"HD 1080_50i", MakeFourCC("Hi50")},
    {"HD 1080_50p", MakeFourCC("Hp50")}, {"HD 1080_60p", MakeFourCC("Hp60")},
    {"HD 720_50p", MakeFourCC("hp50")},  {"HD 720_60p", MakeFourCC("hp60")},
    {"SD 576_50i", MakeFourCC("pal ")},  {"SD 576_50p", MakeFourCC("palp")},
    {"4K 2160_25p", MakeFourCC("4k25")}, {"4K 2160_50p", MakeFourCC("4k50")},
    {"4K 2160_60p", MakeFourCC("4k60")},
};

// Some cards only lock onto these modes after the related base mode has
// been enabled once.
FourCC primingModeFor(FourCC mode) {
  if (mode == MakeFourCC("Hp50") || mode == MakeFourCC("Hp60") || mode == MakeFourCC("Hi50"))
    return MakeFourCC("Hp25");
  if (mode == MakeFourCC("4k50") || mode == MakeFourCC("4k60"))
    return MakeFourCC("4k25");
  if (mode == MakeFourCC("palp"))
    return MakeFourCC("pal ");
  // Zero means no priming, which StartPush tests for; the base modes and both 720 modes end here.
  return 0;
}

}  // namespace

const DeckLinkDeviceManager::ModeRow& DeckLinkDeviceManager::Mode(int index) {
  return (index >= 0 && index < kModeCount) ? kModes[index] : kModes[0];
}

DeckLinkDeviceManager::DeckLinkDeviceManager() : QThread(nullptr) {
  int result = ZnSdi::kOk;
  driver_ = ZnSdi::OutputCardDriver::Open(&result);
  // Not fatal: the device list stays empty, so no card can be selected and StartPush returns
  // false.
  if (!driver_)
    ZN_LOG_ERROR("decklink enumerate init failed");
  deviceModel_ = std::make_unique<QStandardItemModel>();
  EnumerateDevices();
  QMutexLocker lock(&mutex_);
  // Gives size, rate and mode usable values before any SetModeIndex.
  applyMode(0);
}

DeckLinkDeviceManager::~DeckLinkDeviceManager() {
  // First, because the thread must have ended before its members go. The card references are then
  // dropped ahead of the driver they came from.
  StopPush();
  current_ = DeckLinkDeviceInfo();
  devices_.clear();
  driver_.reset();
}

void DeckLinkDeviceManager::EnumerateDevices() {
  if (!driver_)
    return;
  devices_.clear();
  std::shared_ptr<ZnSdi::OutputCard> card;
  while (driver_->Next(&card) == ZnSdi::kOk) {
    QString name;
    if (!card || !ZnSdi::Succeeded(card->GetModelName(&name))) {
      // A card that gives no name is left out, and the search goes on with the next one.
      card.reset();
      continue;
    }
    devices_.push_back(DeckLinkDeviceInfo{
        name, QStringLiteral("BlackMagic"), {QSize(1920, 1080)}, {50}, std::move(card)});
  }
  // Same order as devices_, so a row number in the model is the index SelectDevice takes.
  for (const DeckLinkDeviceInfo& device : devices_)
    deviceModel_->appendRow(new QStandardItem(device.modelName));
}

bool DeckLinkDeviceManager::SelectDevice(int index) {
  if (index < 0 || index >= int(devices_.size()))
    return false;
  // The copy shares the card. Output already running keeps its own output_, so the choice counts
  // from the next StartPush.
  current_ = devices_[size_t(index)];
  return true;
}

void DeckLinkDeviceManager::applyMode(int index) {
  // The result is read at once, so each code in kModes has to be one that FindDisplayMode knows.
  const ZnSdi::DisplayModeInfo* info = ZnSdi::FindDisplayMode(Mode(index).displayMode);
  displayMode_ = info->code;
  width_ = info->width;
  height_ = info->height;
  frameRate_ = info->framesPerSecond;
  modeIndex_ = index;
}

// Changes the stored mode only; the card is switched to it by the next StartPush.
void DeckLinkDeviceManager::SetModeIndex(int index) {
  QMutexLocker lock(&mutex_);
  if (index != modeIndex_)
    applyMode(index);
}

int DeckLinkDeviceManager::GetFrameRate() {
  QMutexLocker lock(&mutex_);
  return frameRate_;
}

QSize DeckLinkDeviceManager::GetVideoSize() {
  QMutexLocker lock(&mutex_);
  return QSize(width_, height_);
}

FourCC DeckLinkDeviceManager::GetDisplayMode() {
  QMutexLocker lock(&mutex_);
  return displayMode_;
}

int DeckLinkDeviceManager::QueuedFrames() {
  QMutexLocker lock(&mutex_);
  return int(queue_.size());
}

std::shared_ptr<ZnSdi::FrameClock> DeckLinkDeviceManager::Clock() {
  QMutexLocker lock(&mutex_);
  return clock_;
}

bool DeckLinkDeviceManager::StartPush() {
  if (isRunning())
    return true;
  if (!current_.card)
    return false;
  std::shared_ptr<ZnSdi::CardOutput> output;
  const int result = current_.card->QueryOutput(&output);
  if (!ZnSdi::Succeeded(result) || !output) {
    ZN_LOG_ERROR("Could not obtain the output interface - result = %08x", unsigned(result));
    return false;
  }
  output_ = output;
  const FourCC mode = GetDisplayMode();
  if (const FourCC priming = primingModeFor(mode)) {
    // The result is not looked at: only the enabling of the wanted mode below decides. For "Hp60",
    // "Hp25" is switched on and off first.
    output_->EnableVideoOutput(priming, outputFlags_);
    output_->DisableVideoOutput();
  }
  const int enabled = output_->EnableVideoOutput(mode, outputFlags_);
  if (!ZnSdi::Succeeded(enabled)) {
    ZN_LOG_ERROR("Could not enable video output - result = %08x", unsigned(enabled));
    // Nothing runs on a refused mode: the card is left as it was.
    output_.reset();
    return false;
  }
  {
    // Has to come before start(), since run fetches the clock once and keeps it.
    QMutexLocker lock(&mutex_);
    clock_ = output_->Clock();
  }
  start();
  return true;
}

void DeckLinkDeviceManager::PushFrame(SdiVideoFrame* frame) {
  // Owned from the first line, so each early return frees the frame. Being declared before the
  // lock, a dropped frame is freed after the mutex is released.
  std::unique_ptr<SdiVideoFrame> owned(frame);
  if (!owned || !isRunning())
    return;
  QMutexLocker lock(&mutex_);
  // The newest frame is the one dropped: the picture is never delayed
  // further behind the card.
  if (int(queue_.size()) < kMaxQueuedFrames)
    queue_.push_back(std::move(owned));
}

void DeckLinkDeviceManager::StopPush() {
  requestInterruption();
  // The thread uses output_ without a lock, so it must be over before output_ is reset. A thread
  // cannot wait for itself: the failure handler, which runs on it, has to pass the stop on to
  // another thread.
  wait();
  if (output_) {
    output_->DisableVideoOutput();
    output_.reset();
  }
  std::deque<std::unique_ptr<SdiVideoFrame>> dropped;
  {
    QMutexLocker lock(&mutex_);
    // Swapped out so that the waiting frames are freed outside the lock.
    dropped.swap(queue_);
    clock_ = ZnSdi::FrameClock::Steady();
  }
}

void DeckLinkDeviceManager::run() {
  int failedInARow = 0;
  // About one second of frames, so 50 failures in a row at 50 frames per second; at least 1, as a
  // limit of 0 would never be met after a failure.
  const int failureLimit = qMax(1, GetFrameRate());
  const std::shared_ptr<ZnSdi::FrameClock> clock = Clock();
  constexpr qint64 kEmptyQueueSleepNs = qint64(kEmptyQueueSleepMs) * 1000000;
  while (!isInterruptionRequested()) {
    std::unique_ptr<SdiVideoFrame> frame;
    {
      QMutexLocker lock(&mutex_);
      if (!queue_.empty()) {
        frame = std::move(queue_.front());
        queue_.pop_front();
      }
    }
    if (!frame) {
      clock->SleepUntilNs(clock->NowNs() + kEmptyQueueSleepNs);
      continue;
    }
    // The count runs on past the limit, so the equality below holds once per series of failures; a
    // shown frame starts it anew. An empty queue leaves it unchanged.
    failedInARow = CreateOutputFrame(frame.get()) ? 0 : failedInARow + 1;
    // Reported once: the handler stops this push.
    if (failedInARow == failureLimit && failureHandler_)
      failureHandler_();
  }
}

bool DeckLinkDeviceManager::CreateOutputFrame(SdiVideoFrame* frame) {
  const QSize size = GetVideoSize();
  std::unique_ptr<ZnSdi::OutputFrame> cardFrame;
  const int result =
      output_->CreateVideoFrame(size.width(), size.height(), int(frame->rowBytes),
                                ZnSdi::kPixelFormatBGRA, ZnSdi::kFrameFlagDefault, &cardFrame);
  if (!ZnSdi::Succeeded(result) || !cardFrame) {
    std::fprintf(stderr, "Could not create a video frame - result = %08x\n", unsigned(result));
    return false;
  }
  // A frame of another size would be read past its end or leave part of the
  // card's frame unwritten.
  const qint64 cardBytes = qint64(cardFrame->RowBytes()) * cardFrame->Height();
  if (!frame->bytes || qint64(frame->byteSize) != cardBytes) {
    ZN_LOG("frame of %u bytes does not fit the mode's %lld bytes, dropped", frame->byteSize,
           cardBytes);
    return false;
  }
  std::memcpy(cardFrame->Bytes(), frame->bytes, frame->byteSize);
  if (output_->DisplayVideoFrameSync(cardFrame.get()) != ZnSdi::kOk) {
    ZN_LOG("DisplayVideoFrameSync failed");
    return false;
  }
  return true;
}
