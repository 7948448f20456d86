/*
 * Decodes a list of pictures or a single animation and keeps the image due at the current time
 * ready for frames to copy. ShowAt, Play and the playback clock move wantedIndex_, and run brings
 * current_ and shownIndex_ up to it. An animation is decoded whole in SetFiles, while a list holds
 * one decoded picture at a time and reads the next on the thread, with the lock released. mutex_
 * guards the shared state, and the helpers ending in L expect it to be held. SetFiles raises
 * generation_, so a decode begun for an earlier list is thrown away.
 */
#include "ZnCGImageReadThread.h"

#include "ZnCGGlobalSetting.h"
#include "ZnCGLog.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMutexLocker>

namespace {

// While playing the reader naps this long when decoding leaves room for it.
constexpr int kPlayNapMs = 5;
constexpr int kShortNapMs = 1;

qint64 nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

// Goes by the declared format, because nothing has been decoded when SetFiles asks.
bool isGif(const ZnCG_NS::CGImgInfo& info) {
  return info.format.toLower() == QLatin1String("gif");
}

}  // namespace

ZnCGImageReadThread::ZnCGImageReadThread(QObject* parent) : QThread(parent) {
  const int engineFps = ZnCGGlobalSetting::instance().GetCGFps();
  QMutexLocker lock(&mutex_);
  // Without a positive engine rate the members keep their initial rate and interval, which also
  // avoids a division by zero.
  if (engineFps > 0) {
    fps_ = engineFps;
    SetIntervalL(1000 / engineFps);
  }
  UpdateRangeL();
}

ZnCGImageReadThread::~ZnCGImageReadThread() {
  // Requested before the wake-up, which is sent under the lock: run either sees the request in its
  // loop test or is already waiting and gets woken. A decode under way is waited for.
  requestInterruption();
  {
    QMutexLocker lock(&mutex_);
    wake_.wakeAll();
  }
  wait();
}

// ---- decoding ----

ZnCG_NS::MediaStatus ZnCGImageReadThread::DecodeFile(QIODevice* device, const char* format,
                                                     const PictureLimit& limit, Decoded* out,
                                                     QSize* size) {
  QImageReader reader(device, format);
  // The content picks the decoder, so a file with a wrong format name can still be read.
  reader.setDecideFormatFromContent(true);
  const int count = reader.imageCount();
  if (count < 0)
    return ZnCG_NS::MediaDamaged;
  // The frames of an animation are kept decoded together.
  const ZnCG_NS::MediaStatus verdict = limit.Check(reader, qMax(1, count), size);
  // With a null out this is a header check only, and no pixels are decoded.
  if (verdict != ZnCG_NS::MediaOk || !out)
    return verdict;
  qint64 delaySumMs = 0;
  QList<QImage> images;
  QImage image;
  // A file that breaks off midway keeps the frames read before the break; it counts as damaged
  // only when there are none.
  while (images.size() < count && reader.read(&image)) {
    // The delay can be negative on an error and must not shorten the sum.
    delaySumMs += qMax(0, reader.nextImageDelay());
    // Layer textures hold straight alpha: convert once here, not per upload.
    if (image.format() != QImage::Format_ARGB32)
      image = image.convertToFormat(QImage::Format_ARGB32);
    images.append(image);
  }
  if (images.isEmpty())
    return ZnCG_NS::MediaDamaged;
  out->images = images;
  out->intervalMs = 0;
  if (reader.supportsAnimation()) {
    // One even interval lets a frame index be found by division: delays of 40, 40 and 100 ms
    // become 60 ms each. An average of 0 gets the fixed fallback, and the upper bound is one
    // minute.
    const qint64 average = delaySumMs / images.size();
    out->intervalMs = average > 0 ? int(qMin<qint64>(average, 60000)) : kZeroDelayIntervalMs;
  }
  return ZnCG_NS::MediaOk;
}

// Uses its arguments and no member, so both SetFiles and run call it without the lock.
ZnCG_NS::MediaFault ZnCGImageReadThread::DecodeInfo(const ZnCG_NS::CGImgInfo& info,
                                                    const PictureLimit& limit, Decoded* out) {
  QByteArray bytes = info.bytes;  // shared, not copied
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  ZnCG_NS::MediaFault fault;
  fault.source = info.name;
  fault.status =
      DecodeFile(&buffer, info.format.toLocal8Bit().constData(), limit, out, &fault.size);
  if (fault.status == ZnCG_NS::MediaTooLarge)
    ZNCG_LOG_WARNING("image too large, refused: %dx%d, filename = %s", fault.size.width(),
                     fault.size.height(), info.name.toUtf8().constData());
  else if (fault.status != ZnCG_NS::MediaOk)
    ZNCG_LOG_WARNING("read image failed,filename = %s", info.name.toUtf8().constData());
  return fault;
}

// ---- files and timing ----

void ZnCGImageReadThread::SetFiles(const QList<ZnCG_NS::CGImgInfo>& files,
                                   const PictureLimit& limit) {
  // A single file of whatever kind is treated as an animation, if need be of one frame. When the
  // first of several files is a GIF, only that one is decoded and played.
  const bool animated = !files.isEmpty() && (files.size() == 1 || isGif(files.first()));
  // Decoded before the lock is taken, so frames never wait for it.
  Decoded decoded;
  int firstIndex = -1;
  QSet<int> bad;
  ZnCG_NS::MediaFault fault;
  auto refused = [&](int index, const ZnCG_NS::MediaFault& found) {
    bad.insert(index);
    // Each refused file is marked, but only the first fault is kept for GetFault.
    if (fault.status == ZnCG_NS::MediaOk)
      fault = found;
  };
  if (animated) {
    const ZnCG_NS::MediaFault found = DecodeInfo(files.first(), limit, &decoded);
    if (found.status == ZnCG_NS::MediaOk)
      firstIndex = 0;
    else
      fault = found;
  } else {
    // Headers are cheap: every file beyond the limit is known, and left
    // alone, from the start.
    for (int i = 0; i < files.size(); ++i) {
      const ZnCG_NS::MediaFault found = DecodeInfo(files.at(i), limit, nullptr);
      if (found.status != ZnCG_NS::MediaOk)
        refused(i, found);
    }
    // Finds the first file that really decodes: if files 0 and 1 are refused, file 2 is shown and
    // playback state starts at index 2.
    for (int i = 0; i < files.size() && firstIndex < 0; ++i) {
      if (bad.contains(i))
        continue;
      const ZnCG_NS::MediaFault found = DecodeInfo(files.at(i), limit, &decoded);
      if (found.status == ZnCG_NS::MediaOk)
        firstIndex = i;
      else
        refused(i, found);
    }
  }

  // The new list, its frames and its position are swapped in under one lock, so a frame never sees
  // parts of two lists.
  QMutexLocker lock(&mutex_);
  ++generation_;
  playing_ = false;
  animated_ = animated;
  files_ = files;
  limit_ = limit;
  fault_ = fault;
  frames_.clear();
  badFiles_ = bad;
  sourceSize_ = 0;
  for (const ZnCG_NS::CGImgInfo& info : files)
    sourceSize_ += info.bytes.size();
  // No file has index -1, so nothing counts as shown until a picture is in place.
  shownIndex_ = -1;
  wantedIndex_ = 0;
  current_ = QImage();
  if (animated)
    frames_ = decoded.images;
  // Still pictures report 0 and leave the interval as it was.
  if (decoded.intervalMs > 0)
    SetAnimationPaceL(decoded.intervalMs);
  if (firstIndex >= 0) {
    current_ = decoded.images.first();
    shownIndex_ = firstIndex;
    wantedIndex_ = firstIndex;
  }
  // Comes after the pace and the frames, since the length is computed from both.
  UpdateRangeL();
  wake_.wakeAll();
}

ZnCG_NS::MediaFault ZnCGImageReadThread::GetFault() {
  QMutexLocker lock(&mutex_);
  return fault_;
}

void ZnCGImageReadThread::SetFps(int fps) {
  if (fps <= 0)
    return;
  QMutexLocker lock(&mutex_);
  fps_ = fps;
  SetIntervalL(1000 / fps);
  // Also resets the start and end times to the whole length, so trimming has to follow a change of
  // rate.
  UpdateRangeL();
}

int ZnCGImageReadThread::GetFps() {
  QMutexLocker lock(&mutex_);
  return fps_;
}

void ZnCGImageReadThread::SetLoop(bool loop) {
  QMutexLocker lock(&mutex_);
  loop_ = loop;
}

bool ZnCGImageReadThread::IsLoop() {
  QMutexLocker lock(&mutex_);
  return loop_;
}

// An animation counts its decoded frames, a list its files, including those marked bad, so a bad
// file keeps its slot in time.
int ZnCGImageReadThread::FrameCountL() const {
  return animated_ && !files_.isEmpty() ? frames_.size() : files_.size();
}

// Every division by the interval relies on it being at least 1 ms: rates
// above 1000 fps would make it 0.
void ZnCGImageReadThread::SetIntervalL(int intervalMs) {
  intervalMs_ = qMax(1, intervalMs);
}

void ZnCGImageReadThread::SetAnimationPaceL(int intervalMs) {
  SetIntervalL(intervalMs);
  fps_ = 1000 / intervalMs_;
}

void ZnCGImageReadThread::UpdateRange() {
  QMutexLocker lock(&mutex_);
  UpdateRangeL();
}

void ZnCGImageReadThread::UpdateRangeL() {
  const int count = FrameCountL();
  totalMs_ = qint64(intervalMs_) * count;
  inMs_ = 0;
  inIndex_ = 0;
  outMs_ = totalMs_;
  // At 40 ms and 10 frames the total is 400 and 400 / 40 = 10, one past the last frame, so it is
  // capped at 9. With no frames it becomes -1.
  outIndex_ = int(qMin<qint64>(totalMs_ / intervalMs_, count - 1));
}

void ZnCGImageReadThread::SetStartTime(qint64 ms) {
  QMutexLocker lock(&mutex_);
  // Leaves at least one interval before the end: with an end of 400 and 40 ms per frame, a start
  // of 1000 becomes 360, index 9. The outer bound gives 0 when there is nothing to play.
  inMs_ = qMax<qint64>(0, qMin(ms, outMs_ - intervalMs_));
  inIndex_ = int(inMs_ / intervalMs_);
}

void ZnCGImageReadThread::SetEndTime(qint64 ms) {
  QMutexLocker lock(&mutex_);
  // The mirror of SetStartTime: at least one interval after the start, and never beyond the total.
  outMs_ = qMin(totalMs_, qMax(ms, inMs_ + intervalMs_));
  outIndex_ = int(qMin<qint64>(outMs_ / intervalMs_, FrameCountL() - 1));
}

qint64 ZnCGImageReadThread::GetStartTime() {
  QMutexLocker lock(&mutex_);
  return inMs_;
}

qint64 ZnCGImageReadThread::GetEndTime() {
  QMutexLocker lock(&mutex_);
  return outMs_;
}

qint64 ZnCGImageReadThread::GetTotalTime() {
  QMutexLocker lock(&mutex_);
  return totalMs_;
}

int ZnCGImageReadThread::GetImageCount() {
  QMutexLocker lock(&mutex_);
  return FrameCountL();
}

int ZnCGImageReadThread::GetSourceSize() {
  QMutexLocker lock(&mutex_);
  return sourceSize_;
}

// ---- position and playback ----

void ZnCGImageReadThread::ShowAt(qint64 ms) {
  QMutexLocker lock(&mutex_);
  playing_ = false;
  const int count = FrameCountL();
  if (files_.isEmpty() || count == 0)
    return;
  const qint64 wanted = qMax<qint64>(0, ms) / intervalMs_;
  if (animated_) {
    // An animation wraps here whatever loop_ says, and its frame is swapped in at once because it
    // is already decoded.
    wantedIndex_ = int(wanted % count);
    if (wantedIndex_ != shownIndex_) {
      current_ = frames_.at(wantedIndex_);
      shownIndex_ = wantedIndex_;
    }
    return;
  }
  // With 5 files at 40 ms, 300 ms gives 7: looped it is file 2, otherwise the last, 4. Only the
  // wish is stored; the previous picture stays until run has decoded the new one.
  wantedIndex_ = int(loop_ ? wanted % count : qMin<qint64>(wanted, count - 1));
  wake_.wakeAll();
}

void ZnCGImageReadThread::Play() {
  QMutexLocker lock(&mutex_);
  startTimeMs_ = nowMs();
  playing_ = true;
  // A position inside the trimmed range is resumed; one outside it restarts at the range's first
  // index.
  if (wantedIndex_ < inIndex_ || wantedIndex_ > outIndex_)
    wantedIndex_ = inIndex_;
  if (wantedIndex_ != shownIndex_) {
    if (animated_ && wantedIndex_ >= 0 && wantedIndex_ < frames_.size()) {
      current_ = frames_.at(wantedIndex_);
      shownIndex_ = wantedIndex_;
    } else {
      // Dropped so that frames do not show the old picture as the start of playback; CopyCurrent
      // returns -1 until run has decoded the wanted one.
      current_ = QImage();
    }
  }
  startIndex_ = wantedIndex_;
  longestDecodeMs_ = 0;
  wake_.wakeAll();
}

void ZnCGImageReadThread::Stop() {
  QMutexLocker lock(&mutex_);
  playing_ = false;
}

bool ZnCGImageReadThread::IsPlaying() {
  QMutexLocker lock(&mutex_);
  return playing_;
}

// Returns -1 when there is no picture and leaves dst alone, 2 when the caller's index is already
// the shown one, and 1 when it has changed and index was updated. The image data is shared, so
// holding the lock here is brief.
int ZnCGImageReadThread::CopyCurrent(QImage& dst, int& index) {
  QMutexLocker lock(&mutex_);
  if (current_.isNull()) {
    wake_.wakeAll();
    return -1;
  }
  dst = current_;
  if (index == shownIndex_)
    return 2;
  index = shownIndex_;
  return 1;
}

void ZnCGImageReadThread::ClearCurrent() {
  QMutexLocker lock(&mutex_);
  current_ = QImage();
}

// ---- the thread ----

// Every pass that finds work changes the shown index or marks the file bad,
// so the loop never spins with the lock held.
bool ZnCGImageReadThread::HasWorkL() const {
  // These bounds are what lets run index frames_ and files_ without a check of its own.
  if (wantedIndex_ == shownIndex_ || wantedIndex_ < 0 || wantedIndex_ >= FrameCountL())
    return false;
  return animated_ || !badFiles_.contains(wantedIndex_);
}

void ZnCGImageReadThread::AdvanceClockL() {
  // Computed from elapsed time rather than counted up, so slow decoding skips pictures instead of
  // stretching playback.
  int wanted = int((nowMs() - startTimeMs_) / intervalMs_) + startIndex_;
  if (wanted > outIndex_) {
    const int span = outIndex_ - inIndex_ + 1;
    // With range 2 to 6, start 2 and 250 ms at 40 ms each, wanted is 6 + 2 = 8; looped it becomes
    // 2 + (8 - 2) % 5 = 3, otherwise it stays at 6. An empty range has span 0, which must not
    // reach the modulo.
    wanted = loop_ && span > 0 ? inIndex_ + (wanted - inIndex_) % span : outIndex_;
  }
  wantedIndex_ = wanted;
}

void ZnCGImageReadThread::run() {
  QMutexLocker lock(&mutex_);
  while (!isInterruptionRequested()) {
    if (playing_) {
      // At 40 ms per picture the nap is 5 ms while the longest decode took up to 35 ms, and 1 ms
      // beyond that.
      const int napMs = longestDecodeMs_ <= intervalMs_ - kPlayNapMs ? kPlayNapMs : kShortNapMs;
      lock.unlock();
      QThread::msleep(napMs);
      lock.relock();
      // Stop or ShowAt may have come during the nap, and the clock must not overwrite the position
      // ShowAt set.
      if (!playing_)
        continue;
      AdvanceClockL();
    } else if (!HasWorkL()) {
      // The test for work and the wait happen under the same lock, so a wake-up sent in between
      // cannot be lost.
      wake_.wait(&mutex_);
      continue;
    }
    if (!HasWorkL())
      continue;
    const int index = wantedIndex_;
    if (animated_) {
      current_ = frames_.at(index);
      shownIndex_ = index;
      continue;
    }
    // Copied, because SetFiles may replace the list while the lock is released for decoding.
    const ZnCG_NS::CGImgInfo info = files_.at(index);
    const PictureLimit limit = limit_;
    const quint64 generation = generation_;
    lock.unlock();
    QElapsedTimer timer;
    timer.start();
    Decoded decoded;
    const bool ok = DecodeInfo(info, limit, &decoded).status == ZnCG_NS::MediaOk;
    const int tookMs = int(timer.elapsed());
    lock.relock();
    // The list was replaced meanwhile, so this index now means another file, and marking or
    // showing it would be wrong.
    if (generation != generation_)
      continue;
    if (!ok) {
      // Keeps the file from being tried again on every pass; the picture shown before it stays.
      badFiles_.insert(index);
      continue;
    }
    // A GIF inside a list sets the sequence's pace when it is shown.
    if (decoded.intervalMs > 0)
      SetAnimationPaceL(decoded.intervalMs);
    // Shown even if wantedIndex_ moved on during the decode; the next pass then catches up.
    current_ = decoded.images.first();
    shownIndex_ = index;
    longestDecodeMs_ = qMax(longestDecodeMs_, tookMs);
  }
}
