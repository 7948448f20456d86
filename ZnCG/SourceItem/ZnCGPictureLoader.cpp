/*
 * Queues picture work on a pool of long-lived threads, and turns a decoded picture or a compressed
 * file into a device texture. The two upload functions touch no loader state and give null on
 * failure, so a caller can try UploadInBands first and fall back on a whole decode and Upload.
 */
#include "ZnCGPictureLoader.h"

#include "PngBandReader.h"
#include "ZnCGSingleImage.h"

#include <platform/ProcessObject.h>
#include <platform/render/GLBackend.h>

#include <QThread>

ZnCGPictureLoader* ZnCGPictureLoader::Instance() {
  return ZnPlatform::ProcessObject<ZnCGPictureLoader>::Get([] { return new ZnCGPictureLoader; });
}

ZnCGPictureLoader::ZnCGPictureLoader() {
  // The threads keep their rendering contexts while the application runs:
  // each has a surface made ahead, so none has to ask the GUI thread for
  // one while it waits.
  threads_.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
  threads_.setExpiryTimeout(-1);
  ZnRender::GLBackend::PrepareSurfaces(threads_.maxThreadCount());
}

ZnCGPictureLoader::~ZnCGPictureLoader() {
  // Tasks still queued are run too, not dropped, before this returns.
  threads_.waitForDone();
}

void ZnCGPictureLoader::Start(std::function<void()> task) {
  threads_.start(std::move(task));
}

ZnRender::TexturePtr ZnCGPictureLoader::Upload(ZnRender::RenderDevice* device,
                                               const QImage& decoded) {
  if (!device)
    return nullptr;
  ZnRender::TexturePtr texture =
      device->CreateTexture(decoded.size(), ZnRender::TextureUsage::Dynamic, false);
  if (!texture || texture->Size() != decoded.size())
    return nullptr;
  // Opaque pictures go as they are (the same bytes as the layer's picture);
  // layer textures hold straight alpha.
  QImage pixels =
      decoded.format() == QImage::Format_RGB32 ? decoded : ZnCGSingleImage::ShownPicture(decoded);
  // ShownPicture lets premultiplied pictures through as they are, so they are converted here.
  if (pixels.format() == QImage::Format_ARGB32_Premultiplied)
    pixels = pixels.convertToFormat(QImage::Format_ARGB32);
  return device->WriteTexture(texture.get(), pixels) ? texture : nullptr;
}

ZnRender::TexturePtr ZnCGPictureLoader::UploadInBands(ZnRender::RenderDevice* device,
                                                      const QByteArray& file,
                                                      const PictureLimit& limit) {
  constexpr int kBandRows = 64;
  if (!device)
    return nullptr;
  PngBandReader reader(file);
  if (!reader.Taken() || !limit.Fits(reader.Size()))
    return nullptr;
  const QSize size = reader.Size();
  ZnRender::TexturePtr texture =
      device->CreateTexture(size, ZnRender::TextureUsage::Dynamic, false);
  if (!texture || texture->Size() != size)
    return nullptr;
  QImage band(size.width(), qMin(kBandRows, size.height()), reader.Format());
  if (band.isNull())
    return nullptr;
  int top = 0;
  // With full bands, a picture 150 rows high is written at tops 0, 64 and 128, the last band
  // holding 22 rows.
  while (top < size.height()) {
    const int rows = reader.ReadRows(&band);
    // No rows before the bottom is reached means failure; going on would leave top where it is and
    // loop for ever.
    if (rows <= 0)
      return nullptr;
    // Wraps the band's memory without a copy and covers just the rows read; the next ReadRows
    // overwrites it.
    const QImage read(band.constBits(), band.width(), rows, band.bytesPerLine(), band.format());
    if (!device->WriteTextureRows(texture.get(), read, top))
      return nullptr;
    top += rows;
  }
  return texture;
}
