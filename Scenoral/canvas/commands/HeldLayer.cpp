#include "HeldLayer.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>

HeldLayer::HeldLayer(const LayerRef& ref, ZnCGSubItem* made) : ref_(ref) {
  take(made);
}

HeldLayer::HeldLayer(HeldLayer&&) noexcept = default;
HeldLayer& HeldLayer::operator=(HeldLayer&&) noexcept = default;
HeldLayer::~HeldLayer() = default;

void HeldLayer::take(ZnCGSubItem* layer) {
  if (!layer || layer == owned_.get())
    return;
  // Out of the page's object tree, so that only this holder frees it, also
  // when the page were to go first.
  if (layer->parent())
    home_ = layer->parent();
  layer->setParent(nullptr);
  owned_.reset(layer);
}

ZnCGSubItem* HeldLayer::release() {
  ZnCGSubItem* layer = owned_.release();
  if (layer && home_)
    layer->setParent(home_);
  return layer;
}

void HeldLayer::Deleter::operator()(ZnCGSubItem* layer) const {
  delete layer;
}
