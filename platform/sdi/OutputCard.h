#pragma once

#include "FrameClock.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// Our output-card interface: what the SDI output needs of a playout card.
// Results are ints: kOk (0) or kFalse (1) on success, negative on failure.
// Code above this layer never talks to a card driver directly.
namespace ZnSdi {

enum Result : int {
  kOk = 0,
  kFalse = 1,  // success without a result: no more cards
  kFail = -1,
  kNoInterface = -2,
  kUnsupported = -3,
  kNoMemory = -4,
  kInvalidArg = -5,
  kBusy = -6,
};

inline bool Succeeded(int result) {
  return result >= 0;
}

// Display modes and pixel formats are four-character codes, first character
// in the high byte ('Hp25' is 0x48703235).
using FourCC = quint32;
constexpr FourCC MakeFourCC(const char (&text)[5]) {
  return (FourCC(quint8(text[0])) << 24) | (FourCC(quint8(text[1])) << 16) |
         (FourCC(quint8(text[2])) << 8) | FourCC(quint8(text[3]));
}

constexpr FourCC kPixelFormatBGRA = MakeFourCC("BGRA");
constexpr quint32 kOutputFlagDefault = 0;
constexpr quint32 kFrameFlagDefault = 0;

// One frame in the card's memory.
class OutputFrame {
 public:
  virtual ~OutputFrame() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual int RowBytes() const = 0;
  virtual FourCC PixelFormat() const = 0;
  // RowBytes() x Height() writable bytes.
  virtual uchar* Bytes() = 0;
};

// The video output of one card. Enable and disable come from one thread,
// frames from another: implementations are thread-safe.
class CardOutput {
 public:
  virtual ~CardOutput() = default;
  virtual int EnableVideoOutput(FourCC displayMode, quint32 outputFlags) = 0;
  virtual int DisableVideoOutput() = 0;
  virtual int CreateVideoFrame(int width, int height, int rowBytes, FourCC pixelFormat,
                               quint32 frameFlags, std::unique_ptr<OutputFrame>* frame) = 0;
  // Shows the frame at the card's next frame slot; returns once the card has
  // taken it, so a caller that loops is paced by the card.
  virtual int DisplayVideoFrameSync(OutputFrame* frame) = 0;
  // The clock the card's frame slots follow, for the output enabled last.
  virtual std::shared_ptr<FrameClock> Clock() = 0;
};

class OutputCard {
 public:
  virtual ~OutputCard() = default;
  virtual int GetModelName(QString* name) = 0;
  // kNoInterface for a card without a video output.
  virtual int QueryOutput(std::shared_ptr<CardOutput>* output) = 0;
};

// Lists the cards present.
class OutputCardDriver {
 public:
  virtual ~OutputCardDriver() = default;
  // The driver of this platform (the virtual card); null, with the reason in
  // result, when there is none.
  static std::unique_ptr<OutputCardDriver> Open(int* result);
  // kOk with the next card, kFalse when every card has been given.
  virtual int Next(std::shared_ptr<OutputCard>* card) = 0;
};

}  // namespace ZnSdi
