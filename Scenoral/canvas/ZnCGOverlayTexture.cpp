#include "ZnCGOverlayTexture.h"

ZnCGOverlayTexture::ZnCGOverlayTexture() = default;

ZnCGOverlayTexture::~ZnCGOverlayTexture() {
  release();
}

bool ZnCGOverlayTexture::create(const QSize& size) {
  release();
  // Made on first use: a host that never needs the texture renders nothing
  // on its thread.
  if (!device_)
    device_ = ZnRender::RenderDevice::Create();
  if (!device_)
    return false;
  texture_ = device_->CreateTexture(size, ZnRender::TextureUsage::Dynamic, true);
  if (!texture_)
    return false;
  handle_ = device_->GetSharedHandle(texture_);
  return true;
}

void ZnCGOverlayTexture::release() {
  handle_ = nullptr;
  texture_.reset();
}

bool ZnCGOverlayTexture::upload(const QImage& picture) {
  return texture_ && device_->WriteTexture(texture_.get(), picture);
}
