#pragma once

#include <QImage>
#include <QMutex>
#include <QWaitCondition>
#include <QStringList>
#include <QVector>

#include <cstddef>

namespace ZnSdi {

// What the virtual cards were given, process-wide: the calls that change a
// card's state, and a record of each frame shown. Thread-safe.
class VirtualCardLog {
 public:
  struct FrameRecord {
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    qint64 byteSize = 0;
    quint64 hash = 0;
    qint64 shownAtNs = 0;  // steady clock of the slot the frame was shown in
    int missedSlots = 0;   // slots that repeated the previous frame before it
  };

  // At least this many of the latest frame records are kept; older ones are
  // dropped, the counters go on.
  static constexpr int kMaxFrameRecords = 4096;

  static VirtualCardLog& instance();

  // "EnableVideoOutput(Hp25, 0) -> 0" and the like, in call order.
  QStringList Calls() const;
  QVector<FrameRecord> Frames() const;
  qint64 FramesShown() const;
  // Frames that came after their slot (the card repeated the frame before).
  qint64 LateFrames() const;
  // A copy of the last frame shown (ARGB32 from its BGRA bytes), kept only
  // while SetKeepLastFrame(true); null otherwise.
  QImage LastFrame() const;
  void SetKeepLastFrame(bool keep);
  // While held, DisplayVideoFrameSync waits before it takes a frame, as a
  // card that stalls would.
  void HoldDisplay(bool hold);
  void WaitWhileHeld();
  void Clear();

  // 64-bit FNV-1a over the bytes taken eight at a time (little-endian
  // words), the tail byte by byte.
  static quint64 Hash(const uchar* bytes, size_t size);

  void AddCall(const QString& call);
  void AddFrame(const FrameRecord& record, const uchar* bytes);

 private:
  VirtualCardLog() = default;

  mutable QMutex mutex_;
  QStringList calls_;
  QVector<FrameRecord> frames_;
  qint64 framesShown_ = 0;
  qint64 lateFrames_ = 0;
  bool keepLast_ = false;
  bool held_ = false;
  QWaitCondition released_;
  QImage last_;
};

}  // namespace ZnSdi
