#include "ZnCGOverlayTexture.h"

ZnCGOverlayTexture::ZnCGOverlayTexture() : device_(ZnRender::RenderDevice::Create()) {}

ZnCGOverlayTexture::~ZnCGOverlayTexture() {
  release();
}

bool ZnCGOverlayTexture::create(const QSize& size) {
  release();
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
