#pragma once

#include "OutputCard.h"
#include "VirtualCardConfig.h"

#include <QMutex>
#include <QString>

#include <memory>

namespace ZnSdi {

// The one backend of the output-card interface on this platform: cards that
// exist only in memory, configured by VirtualCardConfig, recording what they
// are given in VirtualCardLog and pacing DisplayVideoFrameSync like a card.
// The card list is read when the driver opens; the rest of the configuration
// when a card's output is asked for and each time it is enabled.
class VirtualCardDriver : public OutputCardDriver {
 public:
  explicit VirtualCardDriver(const VirtualCardConfig& config);
  int Next(std::shared_ptr<OutputCard>* card) override;

 private:
  VirtualCardConfig config_;
  int next_ = 0;
};

class VirtualCard : public OutputCard {
 public:
  VirtualCard(const VirtualCardConfig& config, int index);
  int GetModelName(QString* name) override;
  int QueryOutput(std::shared_ptr<CardOutput>* output) override;

 private:
  VirtualCardConfig config_;
  int index_;
  std::shared_ptr<CardOutput> output_;  // one output per card, as on hardware
};

class VirtualCardOutput : public CardOutput {
 public:
  VirtualCardOutput() = default;
  int EnableVideoOutput(FourCC displayMode, quint32 outputFlags) override;
  int DisableVideoOutput() override;
  int CreateVideoFrame(int width, int height, int rowBytes, FourCC pixelFormat, quint32 frameFlags,
                       std::unique_ptr<OutputFrame>* frame) override;
  int DisplayVideoFrameSync(OutputFrame* frame) override;
  std::shared_ptr<FrameClock> Clock() override;

 private:
  bool accepts(FourCC mode) const;
  // Waits for the next slot; the slots missed before it.
  int waitForSlot(int framesPerSecond);
  void dump(const uchar* bytes, int width, int height, int rowBytes);

  QMutex mutex_;  // guards the fields below
  VirtualCardConfig config_;
  FourCC mode_ = 0;
  bool enabled_ = false;
  std::shared_ptr<FrameClock> clock_ = FrameClock::Steady();
  bool clockStarted_ = false;
  FrameSchedule slots_;  // from the first frame shown
  qint64 slot_ = 0;      // slot of the last frame shown
  int dumped_ = 0;
};

}  // namespace ZnSdi
