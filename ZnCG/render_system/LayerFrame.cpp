/*
 * Takes a layer's lock on construction and gives it back once, through Release, from the
 * destructor, a move assignment or a direct call. Ownership lies in locked_ alone, which a move
 * empties in its source.
 */
#include "LayerFrame.h"

#include "SourceItem/ZnCGSubItem.h"

#include <utility>

namespace ZnCG_NS {

LayerFrame::LayerFrame(ZnCGSubItem* layer, const ZnCGItemImage& pageRecord, bool refresh)
    : record_(pageRecord) {
  if (!layer)
    return;
  videoChannel_ = layer->ItemType() == CSoureType_Channel;
  if (layer->LockFrameRecord(record_, refresh))
    locked_ = layer;
}

LayerFrame::~LayerFrame() {
  Release();
}

LayerFrame::LayerFrame(LayerFrame&& other) noexcept
    : locked_(std::exchange(other.locked_, nullptr)),
      record_(std::move(other.record_)),
      videoChannel_(other.videoChannel_) {}

LayerFrame& LayerFrame::operator=(LayerFrame&& other) noexcept {
  if (this != &other) {
    Release();
    locked_ = std::exchange(other.locked_, nullptr);
    record_ = std::move(other.record_);
    videoChannel_ = other.videoChannel_;
  }
  return *this;
}

void LayerFrame::Release() {
  if (!locked_)
    return;
  // What the record points to is the layer's again.
  record_.texture = nullptr;
  record_.postDraw = nullptr;
  // Emptied before the layer is told, so a second Release, or the destructor after one, finds
  // nothing to do.
  std::exchange(locked_, nullptr)->ReleaseImageLock();
}

}  // namespace ZnCG_NS
