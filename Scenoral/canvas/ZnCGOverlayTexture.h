#pragma once

#include <platform/render/RenderDevice.h>

#include <QImage>
#include <QSize>

#include <memory>

// The canvas overlay on the GPU: a texture of the canvas's size, shared with
// the compositor, which blends it over the page. Written from premultiplied
// pictures on the GUI thread; no pixels are ever read back.
class ZnCGOverlayTexture {
 public:
  ZnCGOverlayTexture();
  ~ZnCGOverlayTexture();
  ZnCGOverlayTexture(const ZnCGOverlayTexture&) = delete;
  ZnCGOverlayTexture& operator=(const ZnCGOverlayTexture&) = delete;

  // A new texture of size (the old one goes); false when it cannot be made.
  bool create(const QSize& size);
  void release();
  bool exists() const { return texture_ != nullptr; }
  // The handle the compositor opens the texture by; null without one.
  void* sharedHandle() const { return handle_; }
  // Writes a premultiplied picture of the texture's size.
  bool upload(const QImage& picture);

 private:
  std::unique_ptr<ZnRender::RenderDevice> device_;
  ZnRender::TexturePtr texture_;
  void* handle_ = nullptr;
};
