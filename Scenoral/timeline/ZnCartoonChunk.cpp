/*
 * Caches an animation's name, times and repeat count for the timeline. Setters write to the
 * animation, and the cache is refreshed in SlotUpdate when the animation signals a change.
 */
#include "ZnCartoonChunk.h"

#include "ChunkSync.h"

#include <ZnCG/effects/ZnCartoon.h>

#include <algorithm>

ZnCartoonChunk::ZnCartoonChunk(QObject* parent) : QObject(parent) {}

void ZnCartoonChunk::setCartoon(ZnCartoon* cartoon) {
  cartoon_ = cartoon;
  if (!cartoon_)
    return;
  connect(cartoon_, &ZnCartoon::signalArgChanged, this, &ZnCartoonChunk::SlotUpdate,
          Qt::DirectConnection);
  SlotUpdate();
}

void ZnCartoonChunk::setSelected(bool selected) {
  if (selected == selected_)
    return;
  selected_ = selected;
  emit SignalCartoonChunkChanged();
}

void ZnCartoonChunk::setDelayMs(double ms) {
  // Negative delays become 0, and 1500 ms is stored as 1.5 s. delayMs_ is left for SlotUpdate.
  if (cartoon_)
    cartoon_->SetDelayTime(float(std::max(0.0, ms) / 1000.0));
}

void ZnCartoonChunk::setDurationMs(qint64 ms) {
  if (cartoon_)
    cartoon_->SetDuration(float(std::max<qint64>(0, ms)) / 1000);
}

// Leaves out cartoon_ and the frame range and emits no signal.
ZnCartoonChunk& ZnCartoonChunk::operator=(const ZnCartoonChunk& other) {
  name_ = other.name_;
  delayMs_ = other.delayMs_;
  durationMs_ = other.durationMs_;
  selected_ = other.selected_;
  repeat_ = other.repeat_;
  endless_ = other.endless_;
  delayS_ = other.delayS_;
  durationS_ = other.durationS_;
  return *this;
}

void ZnCartoonChunk::SlotUpdate() {
  if (!cartoon_)
    return;
  ChunkSync sync;
  sync.take(name_, cartoon_->GetCartoonName());
  // Truncates to whole milliseconds: a change from 1.25 s to 1.2504 s keeps 1250 and does not
  // count as changed, though delayS_ takes the exact value.
  sync.take(delayMs_, qint64(cartoon_->GetDelayTime() * 1000.0f));
  sync.take(durationMs_, qint64(cartoon_->GetDuration() * 1000.0f));
  sync.take(repeat_, cartoon_->GetRepeat());
  sync.take(endless_, cartoon_->GetRepeat() == 0);
  delayS_ = cartoon_->GetDelayTime();
  durationS_ = cartoon_->GetDuration();
  // One signal covers however many fields changed.
  if (sync.changed())
    emit SignalCartoonChunkChanged();
}
