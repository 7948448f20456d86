#include "ZnCGPictureBatch.h"

#include "PictureLimit.h"
#include "PngBandReader.h"
#include "ZnCGSingleImage.h"
#include "resource_pool/ImageBlob.h"
#include "resource_pool/ResourcePool.h"

#include <platform/render/GLBackend.h>

#include <QJsonObject>
#include <QPair>
#include <QVector>
#include <QThread>

#include <mutex>
#include <vector>

namespace {

thread_local ZnCGPictureBatch* current = nullptr;

// Decode buffers handed back by the pool threads once their picture is in
// a texture: the next picture of the same size and format is decoded into
// memory that is already touched, where fresh memory costs a fault a page.
class BufferShelf {
 public:
  QImage Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty())
      return QImage();
    QImage buffer = std::move(free_.back());
    free_.pop_back();
    return buffer;
  }
  void Put(QImage buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(buffer));
  }

 private:
  std::mutex mutex_;
  std::vector<QImage> free_;
};

ZnRender::TexturePtr upload(ZnRender::RenderDevice* device, const QImage& decoded) {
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
  if (pixels.format() == QImage::Format_ARGB32_Premultiplied)
    pixels = pixels.convertToFormat(QImage::Format_ARGB32);
  return device->WriteTexture(texture.get(), pixels) ? texture : nullptr;
}

// The picture decoded a band of rows at a time straight into a new texture,
// so no decoded copy of the whole is ever made; null when the reader does
// not take the file, the picture is beyond limit, or it turns out damaged
// (the whole-picture path then decides, as for any other file).
ZnRender::TexturePtr uploadInBands(ZnRender::RenderDevice* device, const QByteArray& file,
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
  while (top < size.height()) {
    const int rows = reader.ReadRows(&band);
    if (rows <= 0)
      return nullptr;
    const QImage read(band.constBits(), band.width(), rows, band.bytesPerLine(), band.format());
    if (!device->WriteTextureRows(texture.get(), read, top))
      return nullptr;
    top += rows;
  }
  return texture;
}

ZnCGPictureBatch::Picture decode(const QByteArray& blob, ZnRender::RenderDevice* device,
                                 BufferShelf* shelf) {
  ZnCGPictureBatch::Picture picture;
  QList<ZnCG_NS::CGImgInfo> records;
  if (!ZnCG_NS::ImageBlob::DecodeInPlace(blob, &records) || records.isEmpty())
    return picture;
  picture.found = true;
  picture.file = records.last();
  const PictureLimit limit = PictureLimit::Of(device);
  picture.texture = uploadInBands(device, picture.file.bytes, limit);
  if (picture.texture)
    return picture;
  QImage decoded = shelf->Take();
  picture.fault = ZnCGSingleImage::DecodeInto(picture.file, &decoded, limit);
  if (picture.fault.status != ZnCG_NS::MediaOk)
    return picture;
  picture.texture = upload(device, decoded);
  // The texture is the picture now: no decoded copy waits for the layer.
  if (picture.texture)
    shelf->Put(std::move(decoded));
  else
    picture.image = ZnCGSingleImage::ShownPicture(std::move(decoded));
  return picture;
}

}  // namespace

ZnCGPictureBatch::ZnCGPictureBatch(const QJsonArray& layers, ZnRender::RenderDevice* device)
    : previous_(current) {
  current = this;
  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
  QVector<QPair<void*, QByteArray>> blobs;
  for (const QJsonValue& value : layers) {
    const QJsonObject base = value.toObject().value(QStringLiteral("BaseSet")).toObject();
    if (base.value(QStringLiteral("type")).toInt() != ZnCG_NS::CSoureType_Image)
      continue;
    void* handle = pool->StringToHandle(base.value(QStringLiteral("handle_str")).toString());
    if (!handle || pictures_.count(handle))
      continue;
    const QList<QByteArray> data = pool->GetResourceFromPool(handle);
    if (data.isEmpty())
      continue;
    // The blob's bytes may be the entry's own memory: the entry is held
    // until every task has ended.
    pool->AddResourceRef(handle);
    pictures_[handle];
    blobs.append({handle, data.first()});
  }
  // Threads without a window render on surfaces that only the GUI thread
  // can make: one for each pool thread, so none has to ask for one while
  // the GUI thread waits for it.
  threads_.setMaxThreadCount(qMax(1, qMin(QThread::idealThreadCount(), blobs.size())));
  if (device && !blobs.isEmpty())
    ZnRender::GLBackend::PrepareSurfaces(threads_.maxThreadCount());
  auto shelf = std::make_shared<BufferShelf>();
  for (const auto& blob : qAsConst(blobs)) {
    auto task = std::make_shared<std::packaged_task<Picture()>>(
        [bytes = blob.second, device, shelf] { return decode(bytes, device, shelf.get()); });
    pictures_[blob.first] = task->get_future();
    threads_.start([task] { (*task)(); });
  }
}

ZnCGPictureBatch::~ZnCGPictureBatch() {
  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
  for (auto& picture : pictures_) {
    if (picture.second.valid())
      picture.second.wait();
    pool->ReleaseResourceRef(picture.first);
  }
  current = previous_;
  // The threads end with the pool, and the rendering contexts they made
  // with them, while the application still runs.
}

ZnCGPictureBatch* ZnCGPictureBatch::Current() {
  return current;
}

bool ZnCGPictureBatch::Take(void* handle, Picture* out) {
  const auto it = pictures_.find(handle);
  if (it == pictures_.end() || !it->second.valid())
    return false;
  *out = it->second.get();
  return true;
}
