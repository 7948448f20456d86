#pragma once

#include "ZnCGNamespace.h"
#include "ZnCG_global.h"

class ZnCGSubItem;

namespace ZnCG_NS {

// One layer's record for one frame, from ZnCGSubItem::GetCGimageBylock.
// While the record has a texture the layer's lock is held, so that nothing
// changes what is being drawn; the lock is let go (ReleaseImageLock) when
// the frame goes, or earlier by Release.
class ZNCG_EXPORT LayerFrame {
 public:
  // pageRecord: what the page fills in (tick, page rectangle, progress).
  // Without refresh the layer's texture is taken as it is (a second look in
  // the same frame).
  LayerFrame(ZnCGSubItem* layer, const ZnCGItemImage& pageRecord, bool refresh = true);
  ~LayerFrame();
  LayerFrame(LayerFrame&& other) noexcept;
  LayerFrame& operator=(LayerFrame&& other) noexcept;
  LayerFrame(const LayerFrame&) = delete;
  LayerFrame& operator=(const LayerFrame&) = delete;

  // Whether there is something to draw (and the lock is held).
  explicit operator bool() const { return locked_ != nullptr; }
  const ZnCGItemImage& Record() const { return record_; }
  // The layer while it is locked, else null.
  ZnCGSubItem* Layer() const { return locked_; }
  // Video channel layers tell the pixel shader so.
  bool IsVideoChannel() const { return videoChannel_; }
  void Release();

 private:
  ZnCGSubItem* locked_ = nullptr;
  ZnCGItemImage record_;
  bool videoChannel_ = false;
};

}  // namespace ZnCG_NS
