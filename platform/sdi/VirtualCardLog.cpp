/*
 * Collects what the output cards report, in one process-wide object whose mutex guards all its
 * fields. Readers get copies, so a list or picture they hold does not change as more frames
 * arrive. It can also stall display calls through a flag and a wait condition.
 */
#include "VirtualCardLog.h"

#include <QMutexLocker>
#include <QtEndian>

#include <cstring>

namespace ZnSdi {

VirtualCardLog& VirtualCardLog::instance() {
  static VirtualCardLog log;
  return log;
}

QStringList VirtualCardLog::Calls() const {
  QMutexLocker lock(&mutex_);
  return calls_;
}

QVector<VirtualCardLog::FrameRecord> VirtualCardLog::Frames() const {
  QMutexLocker lock(&mutex_);
  return frames_;
}

qint64 VirtualCardLog::FramesShown() const {
  QMutexLocker lock(&mutex_);
  return framesShown_;
}

qint64 VirtualCardLog::LateFrames() const {
  QMutexLocker lock(&mutex_);
  return lateFrames_;
}

QImage VirtualCardLog::LastFrame() const {
  QMutexLocker lock(&mutex_);
  return last_;
}

void VirtualCardLog::SetKeepLastFrame(bool keep) {
  QMutexLocker lock(&mutex_);
  keepLast_ = keep;
  if (!keep)
    last_ = QImage();
}

void VirtualCardLog::HoldDisplay(bool hold) {
  QMutexLocker lock(&mutex_);
  held_ = hold;
  if (!hold)
    released_.wakeAll();
}

void VirtualCardLog::WaitWhileHeld() {
  QMutexLocker lock(&mutex_);
  // The wait gives up the mutex while asleep, so HoldDisplay can get in to release it; the loop
  // checks again because a wake-up may be spurious.
  while (held_)
    released_.wait(&mutex_);
}

// Leaves the hold and the keep-last switch as they are; whoever set them must reset them.
void VirtualCardLog::Clear() {
  QMutexLocker lock(&mutex_);
  calls_.clear();
  frames_.clear();
  framesShown_ = 0;
  lateFrames_ = 0;
  last_ = QImage();
}

quint64 VirtualCardLog::Hash(const uchar* bytes, size_t size) {
  constexpr quint64 kOffset = 0xcbf29ce484222325ULL;
  constexpr quint64 kPrime = 0x100000001b3ULL;
  quint64 hash = kOffset;
  size_t i = 0;
  // Twelve bytes make one word and four tail bytes, so five rounds. The memcpy allows any
  // alignment, and the fixed byte order gives the same hash on every host.
  for (; i + 8 <= size; i += 8) {
    quint64 word;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ qFromLittleEndian(word)) * kPrime;
  }
  for (; i < size; ++i)
    hash = (hash ^ bytes[i]) * kPrime;
  return hash;
}

void VirtualCardLog::AddCall(const QString& call) {
  QMutexLocker lock(&mutex_);
  calls_ << call;
}

// When 8192 records are held, the oldest 4096 go before the new one is added, which leaves 4097. A
// late frame counts once, however many slots it missed.
void VirtualCardLog::AddFrame(const FrameRecord& record, const uchar* bytes) {
  QMutexLocker lock(&mutex_);
  // Dropped in batches so a long run does not shift the records per frame.
  if (frames_.size() >= 2 * kMaxFrameRecords)
    frames_.remove(0, kMaxFrameRecords);
  frames_.append(record);
  ++framesShown_;
  if (record.missedSlots > 0)
    ++lateFrames_;
  // The QImage only wraps the frame's memory, which the caller may refill or free, hence the deep
  // copy.
  if (keepLast_)
    last_ =
        QImage(bytes, record.width, record.height, record.rowBytes, QImage::Format_ARGB32).copy();
}

}  // namespace ZnSdi
