#pragma once

#include "DeckLinkDeviceInfo.h"

#include <platform/ProcessObject.h>
#include <platform/sdi/OutputCard.h>

#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QStandardItemModel;
struct SdiVideoFrame;

// The editor's one connection to the output cards: the cards present, the
// card and video mode chosen for SDI output, the card's output on and off,
// and a thread that shows queued frames on the card one by one.
//
// GUI thread: construction, SelectDevice, SetModeIndex, StartPush, StopPush.
// Renderer thread: PushFrame. Own thread: run. The mutex is taken after the
// renderer's, never before it.
class DeckLinkDeviceManager : public QThread {
  Q_OBJECT

 public:
  // Frames waiting for the card; a push beyond it is dropped.
  static constexpr int kMaxQueuedFrames = 21;
  static constexpr int kEmptyQueueSleepMs = 5;

  struct ModeRow {
    const char* text;  // as the SDI output dialog lists it
    ZnSdi::FourCC displayMode;
  };
  static constexpr int kModeCount = 11;
  // The modes by index; any other index takes row 0's values.
  static const ModeRow& Mode(int index);

  // Null once destroyed at exit, which comes after the renderer's
  // destruction: the renderer makes the manager before itself.
  static DeckLinkDeviceManager* instance() {
    return ZnPlatform::ProcessObject<DeckLinkDeviceManager>::Get(
        [] { return new DeckLinkDeviceManager; });
  }

  QStandardItemModel* GetDeviceModel() const { return deviceModel_.get(); }
  bool SelectDevice(int index);
  void SetModeIndex(int index);
  int GetModeIndex() const { return modeIndex_; }
  int GetFrameRate();
  QSize GetVideoSize();
  ZnSdi::FourCC GetDisplayMode();

  // Runs on the output thread once a push has shown no frame for a second's
  // worth of frames in a row: the card takes nothing. Set while no output
  // runs.
  using FailureHandler = std::function<void()>;
  void SetFailureHandler(FailureHandler handler) { failureHandler_ = std::move(handler); }

  bool StartPush();
  // Takes ownership of frame.
  void PushFrame(SdiVideoFrame* frame);
  void StopPush();

  // Frames waiting now.
  int QueuedFrames();
  // The clock the card's frame slots follow while output runs; the steady
  // clock otherwise.
  std::shared_ptr<ZnSdi::FrameClock> Clock();

 protected:
  void run() override;

 private:
  friend class ZnPlatform::ProcessObject<DeckLinkDeviceManager>;
  DeckLinkDeviceManager();
  ~DeckLinkDeviceManager() override;

  void EnumerateDevices();
  void applyMode(int index);  // with the mutex held
  // True when the card showed the frame.
  bool CreateOutputFrame(SdiVideoFrame* frame);

  std::unique_ptr<ZnSdi::OutputCardDriver> driver_;
  std::vector<DeckLinkDeviceInfo> devices_;
  DeckLinkDeviceInfo current_;
  std::unique_ptr<QStandardItemModel> deviceModel_;
  std::shared_ptr<ZnSdi::CardOutput> output_;
  FailureHandler failureHandler_;

  QMutex mutex_;  // guards the queue, the clock and the mode fields below
  std::deque<std::unique_ptr<SdiVideoFrame>> queue_;
  std::shared_ptr<ZnSdi::FrameClock> clock_ = ZnSdi::FrameClock::Steady();
  int modeIndex_ = -1;
  int width_ = 0;
  int height_ = 0;
  int frameRate_ = 0;
  ZnSdi::FourCC displayMode_ = 0;
  quint32 outputFlags_ = ZnSdi::kOutputFlagDefault;
};
