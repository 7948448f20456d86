/*
 * Mirrors one layer's times, flags and animations into fields a row can read, and writes edited
 * times back. setSubItem binds the layer, builds a bar per animation and connects the layer's
 * signals. From then on the setters write to the layer, and the cached times change when its
 * signals lead to SlotSubitemUpdate. Changes of the chunk or its bars reach listeners through
 * SignalSubItemChunkChanged. The bars are owned here, the layer is not.
 */
#include "ZnSubItemChunk.h"

#include "ChunkSync.h"
#include "ZnCartoonChunk.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/SourceItem/ZnCGSubItem.h>

#include <QSignalBlocker>

#include <algorithm>

namespace {

ZnCGMovieLayer* asMovie(ZnCGSubItem* layer) {
  return layer && layer->ItemType() == ZnCG_NS::CSoureType_Movie
             ? qobject_cast<ZnCGMovieLayer*>(layer)
             : nullptr;
}

// A picture sequence of at least two pictures shows its play range.
ZnCGImageSerise* asSequence(ZnCGSubItem* layer) {
  if (!layer)
    return nullptr;
  const int type = layer->ItemType();
  if (type != ZnCG_NS::CSoureType_ImageSerise && type != ZnCG_NS::CSoureType_Gif)
    return nullptr;
  auto* sequence = qobject_cast<ZnCGImageSerise*>(layer);
  // A single picture yields null, so its layer counts as KindPlain and edge drags edit the layer's
  // own times.
  return sequence && sequence->GetImageCount() >= 2 ? sequence : nullptr;
}

}  // namespace

ZnSubItemChunk::ZnSubItemChunk(QObject* parent) : QObject(parent) {}

ZnSubItemChunk::~ZnSubItemChunk() {
  clearSubItem();
  qDeleteAll(cartoons_);
}

void ZnSubItemChunk::setSubItem(ZnCGSubItem* layer) {
  clearSubItem();
  layer_ = layer;
  if (!layer_)
    return;
  for (const CartoonResource& entry : layer_->GetCartoonList())
    appendCartoon(entry.cartoon);
  connect(layer_, &ZnCGSubItem::signalDataChanged, this,
          [this](ZnCG_NS::CG_Update_Level level) { SlotModelDataUpdate(int(level)); });
  connect(layer_, &ZnCGSubItem::signalItemChoosed, this, &ZnSubItemChunk::SlotSubitemUpdate);
  connect(layer_, &ZnCGSubItem::signalItemUnChoosed, this, &ZnSubItemChunk::SlotSubitemUpdate);
  connect(layer_, &ZnCGSubItem::signalCartoonAdded, this, &ZnSubItemChunk::SlotCartoonAdd);
  connect(layer_, &ZnCGSubItem::signalCartoonAboutToBeRemoved, this,
          &ZnSubItemChunk::SlotCartoonDel);
  connect(layer_, &ZnCGSubItem::signalCartoonSelectChange, this,
          &ZnSubItemChunk::SlotCartoonSelectedChanged);
  SlotSubitemUpdate();
}

void ZnSubItemChunk::clearSubItem() {
  for (ZnCartoonChunk* bar : qAsConst(cartoons_)) {
    disconnect(bar, nullptr, this, nullptr);
    delete bar;
  }
  cartoons_.clear();
  selectedCartoon_ = nullptr;
  if (layer_)
    disconnect(layer_, nullptr, this, nullptr);
  layer_ = nullptr;
}

// The bar gets no QObject parent, so cartoons_ is its owner: code that takes one out must delete
// it, as SlotCartoonDel does.
ZnCartoonChunk* ZnSubItemChunk::appendCartoon(ZnCartoon* cartoon) {
  auto* bar = new ZnCartoonChunk;
  connect(bar, &ZnCartoonChunk::SignalCartoonChunkChanged, this,
          &ZnSubItemChunk::SignalSubItemChunkChanged);
  bar->setCartoon(cartoon);
  cartoons_.append(bar);
  return bar;
}

// Bars are appended, not replaced, and layer_ is not copied, so the target should be a fresh
// chunk. With layer_ null its time setters return at once and the snapshot stays as taken.
ZnSubItemChunk& ZnSubItemChunk::operator=(const ZnSubItemChunk& other) {
  name_ = other.name_;
  startMs_ = other.startMs_;
  lengthMs_ = other.lengthMs_;
  kind_ = other.kind_;
  layerDelayMs_ = other.layerDelayMs_;
  layerDurationMs_ = other.layerDurationMs_;
  for (const ZnCartoonChunk* bar : other.cartoons_) {
    auto* copy = new ZnCartoonChunk;
    *copy = *bar;
    cartoons_.append(copy);
  }
  return *this;
}

void ZnSubItemChunk::SlotModelDataUpdate(int level) {
  if (level != 0)
    SlotSubitemUpdate();
}

void ZnSubItemChunk::SlotSubitemUpdate() {
  if (!layer_)
    return;
  ChunkSync sync;
  sync.take(name_, layer_->GetLayerName());
  sync.take(layerDelayMs_, layer_->GetDelayTime());
  sync.take(layerDurationMs_, layer_->GetDurationTime());
  sync.take(openEnd_, layer_->IsLoop() || layer_->IsKeepLast());
  sync.take(chosen_, layer_->Choose());
  sync.take(cartoonShown_, layer_->GetCartoonVisible());

  // Media rows show the play range: the bar starts at the in-point.
  int kind = KindPlain;
  // A movie with in-point 400 on a layer delayed by 1000 ms gets startMs_ 1400, while
  // layerDelayMs_ stays 1000.
  qint64 start = layerDelayMs_;
  qint64 length = layerDurationMs_;
  if (ZnCGMovieLayer* movie = asMovie(layer_)) {
    kind = KindMovie;
    start += movie->GetMovieDelay();
    length = movie->GetMovieDuration();
  } else if (ZnCGImageSerise* sequence = asSequence(layer_)) {
    kind = KindSequence;
    start += sequence->GetMovieDelay();
    length = sequence->GetMovieDuration();
  }
  sync.take(kind_, kind);
  sync.take(startMs_, start);
  sync.take(lengthMs_, length);
  if (sync.changed())
    emit SignalSubItemChunkChanged();
}

void ZnSubItemChunk::SlotCartoonAdd(ZnCartoon* cartoon) {
  appendCartoon(cartoon);
  emit SignalSubItemChunkChanged();
}

void ZnSubItemChunk::SlotCartoonDel(ZnCartoon* cartoon) {
  ZnCartoonChunk* removed = nullptr;
  for (int i = 0; i < cartoons_.size(); ++i) {
    if (cartoons_[i]->getCartoon() == cartoon) {
      removed = cartoons_.takeAt(i);
      break;
    }
  }
  if (removed && removed == selectedCartoon_)
    selectedCartoon_ = nullptr;
  // Listeners drop their pointers to the bar during this signal, so it is sent once the bar has
  // left the list but before it is deleted.
  emit SignalSubItemChunkChanged();
  delete removed;
}

void ZnSubItemChunk::SlotCartoonSelectedChanged(ZnCartoon* cartoon) {
  ZnCartoonChunk* found = nullptr;
  {
    // Each bar's change signal is forwarded as this chunk's own. Blocking it here keeps listeners
    // from reading the old selectedCartoon_ halfway through; the one signal below reports the
    // finished state.
    const QSignalBlocker quiet(this);
    for (ZnCartoonChunk* bar : qAsConst(cartoons_)) {
      const bool match = cartoon && bar->getCartoon() == cartoon;
      bar->setSelected(match);
      if (match && !found)
        found = bar;
    }
  }
  selectedCartoon_ = found;
  emit SignalSubItemChunkChanged();
}

qint64 ZnSubItemChunk::mediaInPoint() const {
  if (ZnCGMovieLayer* movie = asMovie(layer_))
    return movie->GetMovieDelay();
  if (ZnCGImageSerise* sequence = asSequence(layer_))
    return sequence->GetMovieDelay();
  return 0;
}

void ZnSubItemChunk::setMediaInPoint(qint64 ms) {
  if (ZnCGMovieLayer* movie = asMovie(layer_))
    movie->SetMovieDelay(ms);
  else if (ZnCGImageSerise* sequence = asSequence(layer_))
    sequence->SetMovieDelay(ms);
}

void ZnSubItemChunk::setMediaLength(qint64 ms) {
  if (ZnCGMovieLayer* movie = asMovie(layer_))
    movie->SetMovieDuration(ms);
  else if (ZnCGImageSerise* sequence = asSequence(layer_))
    sequence->SetMovieDuration(ms);
}

void ZnSubItemChunk::setStartMs(qint64 ms) {
  if (!layer_)
    return;
  qint64 start = std::max<qint64>(ms, 0);
  if (kind_ != KindPlain) {
    // With a layer delay of 1000, a start of 1400 gives in-point 400, and anything before 1000
    // gives 0.
    setMediaInPoint(std::max<qint64>(std::max(start, layerDelayMs_) - layerDelayMs_, 0));
    return;
  }
  if (layerDurationMs_ != -1) {
    // The end stays where it was; the bar keeps at least one frame.
    const qint64 end = layerDelayMs_ + layerDurationMs_;
    // Delay 1000 and duration 500 end at 1500; with a minimum of 40, a requested start of 1480
    // becomes 1460.
    if (end - start < minLengthMs_)
      start = end - minLengthMs_;
    // Keeps the half-made change, new length with old start, from being announced before
    // SetDelayTime follows.
    const QSignalBlocker quiet(layer_);
    layer_->SetDurationTime(end - start);
  }
  layer_->SetDelayTime(start);
}

void ZnSubItemChunk::setLengthMs(qint64 ms) {
  if (!layer_)
    return;
  // Never 0, negative or the endless -1: at least one frame.
  const qint64 length = std::max(ms, minLengthMs_);
  // On media rows a layer duration of 3000 cuts a requested 5000 to 3000; an endless layer sets no
  // cap.
  if (kind_ == KindPlain)
    layer_->SetDurationTime(length);
  else
    setMediaLength(layerDurationMs_ >= 0 ? std::min(layerDurationMs_, length) : length);
}

void ZnSubItemChunk::moveToMs(qint64 ms) {
  if (!layer_)
    return;
  if (kind_ != KindPlain) {
    // The bar starts at delay plus in-point, so the delay may go negative as far as the in-point:
    // with 400, a request of -700 becomes -400 and the bar starts at 0.
    const qint64 inPoint = mediaInPoint();
    if (inPoint != -1)
      ms = std::max(ms, -inPoint);
  }
  layer_->SetDelayTime(ms);
}
