#include "ZnCGSingleImage.h"

#include "ZnCGLayerFactory.h"
#include "ZnCGLog.h"
#include "ZnCGPictureBatch.h"
#include "ZnCGPictureLoader.h"
#include "resource_pool/ImageBlob.h"
#include "resource_pool/ResourcePool.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>

namespace {

const bool registered = ZnCGLayerFactory::Register(
    ZnCG_NS::CSoureType_Image,
    [](ZnRender::RenderDevice* device, ZnCG_NS::CSoureType, QObject* parent) -> ZnCGSubItem* {
      return new ZnCGSingleImage(device, parent);
    });

}  // namespace

ZnCGSingleImage::ZnCGSingleImage(ZnRender::RenderDevice* device, QObject* parent)
    : ZnCGSubItem(device, ZnCG_NS::CSoureType_Image, parent) {}

ZnCGSingleImage::~ZnCGSingleImage() {
  cancelLoads();
  // A load under way uses the layer's device and posts to the layer.
  for (std::future<void>& load : loads_)
    load.wait();
  pinEntry(nullptr);
}

void ZnCGSingleImage::pinEntry(void* handle) {
  if (handle == pinnedEntry_)
    return;
  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
  if (handle)
    pool->AddResourceRef(handle);
  if (pinnedEntry_)
    pool->ReleaseResourceRef(pinnedEntry_);
  pinnedEntry_ = handle;
}

void ZnCGSingleImage::SetImage(const ZnCG_NS::CGImgInfo& info) {
  cancelLoads();
  image_ = info;
  pinEntry(nullptr);
  ReadImage();
}

void ZnCGSingleImage::cancelLoads() {
  if (loadCancelled_)
    loadCancelled_->store(true);
  loadCancelled_.reset();
  ++loadTicket_;
  loading_ = false;
  pruneLoads();
}

void ZnCGSingleImage::pruneLoads() {
  loads_.erase(std::remove_if(loads_.begin(), loads_.end(),
                              [](const std::future<void>& load) {
                                return load.wait_for(std::chrono::seconds(0)) ==
                                       std::future_status::ready;
                              }),
               loads_.end());
}

void ZnCGSingleImage::LoadImage(const ZnCG_NS::CGImgInfo& info) {
  cancelLoads();
  image_ = info;
  pinEntry(nullptr);
  ZnRender::RenderDevice* device = D3dExDevice();
  const PictureLimit limit = PictureLimit::Of(device);
  // The header alone: the layer is placed by its size before it is decoded.
  {
    QByteArray bytes = info.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, info.format.toUtf8());
    reader.setDecideFormatFromContent(true);
    QSize size;
    const ZnCG_NS::MediaStatus verdict = limit.Check(reader, 1, &size);
    // Known from the header already: whoever adds the layer can say so at
    // once. The load below comes to the same verdict.
    if (verdict == ZnCG_NS::MediaTooLarge)
      SetMediaFault(ZnCG_NS::MediaFault{verdict, info.name, size});
    if (verdict == ZnCG_NS::MediaOk && !size.isEmpty() && GetNormalSize() != QSizeF(size)) {
      SetNormalSize(QSizeF(size), false);
      emitDataChanged(ZnCG_NS::CG_Update_Size);
    }
  }
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  loadCancelled_ = cancelled;
  loading_ = true;
  const quint64 ticket = loadTicket_;
  auto task = std::make_shared<std::packaged_task<void()>>([this, info, device, limit, cancelled,
                                                            ticket] {
    if (cancelled->load())
      return;
    // Straight into the texture a band at a time where the reader allows,
    // else decoded whole and written.
    ZnRender::TexturePtr texture = ZnCGPictureLoader::UploadInBands(device, info.bytes, limit);
    QImage picture;
    ZnCG_NS::MediaFault fault;
    fault.source = info.name;
    if (!texture) {
      picture = DecodePicture(info, limit, &fault);
      if (!picture.isNull())
        texture = ZnCGPictureLoader::Upload(device, picture);
      if (texture)
        picture = QImage();
    }
    // The destructor waits for this task, so the layer is there to post to;
    // a layer gone meanwhile drops the call.
    QMetaObject::invokeMethod(
        this,
        [this, ticket, texture = std::move(texture), picture = std::move(picture), fault] {
          if (ticket != loadTicket_)
            return;
          loading_ = false;
          InstallPicture(picture, texture, false);
          SetMediaFault(fault);
        },
        Qt::QueuedConnection);
  });
  loads_.push_back(task->get_future());
  ZnCGPictureLoader::Instance()->Start([task] { (*task)(); });
}

ZnCG_NS::MediaFault ZnCGSingleImage::DecodeInto(const ZnCG_NS::CGImgInfo& info, QImage* picture,
                                                const PictureLimit& limit) {
  QByteArray bytes = info.bytes;  // shares the bytes: the buffer only reads
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, info.format.toUtf8());
  reader.setDecideFormatFromContent(true);
  ZnCG_NS::MediaFault fault;
  fault.source = info.name;
  fault.status = limit.Check(reader, 1, &fault.size);
  if (fault.status == ZnCG_NS::MediaTooLarge) {
    ZNCG_LOG_ERROR("image too large, refused: %dx%d, filename = %s", fault.size.width(),
                   fault.size.height(), info.name.toUtf8().constData());
    return fault;
  }
  if (fault.status == ZnCG_NS::MediaOk && reader.read(picture) && !picture->isNull())
    return fault;
  fault.status = ZnCG_NS::MediaDamaged;
  ZNCG_LOG_ERROR("read image failed,filename = %s", info.name.toUtf8().constData());
  return fault;
}

QImage ZnCGSingleImage::ShownPicture(QImage picture) {
  // Opaque pixels carry an alpha of 0xff already: the same bytes.
  if (picture.format() == QImage::Format_RGB32) {
    picture.reinterpretAsFormat(QImage::Format_ARGB32);
    return picture;
  }
  const bool keepsAlphaFormat =
      picture.hasAlphaChannel() && (picture.format() == QImage::Format_ARGB32 ||
                                    picture.format() == QImage::Format_ARGB32_Premultiplied);
  return keepsAlphaFormat ? picture : picture.convertToFormat(QImage::Format_ARGB32);
}

QImage ZnCGSingleImage::DecodePicture(const ZnCG_NS::CGImgInfo& info, const PictureLimit& limit,
                                      ZnCG_NS::MediaFault* fault) {
  QImage picture;
  const ZnCG_NS::MediaFault result = DecodeInto(info, &picture, limit);
  if (fault)
    *fault = result;
  return result.status == ZnCG_NS::MediaOk ? ShownPicture(std::move(picture)) : QImage();
}

void ZnCGSingleImage::ReadImage() {
  ZnCG_NS::MediaFault fault;
  // Written into the texture, the picture is not kept.
  InstallPicture(DecodePicture(image_, PictureLimit::Of(D3dExDevice()), &fault), nullptr, false);
  SetMediaFault(fault);
}

void ZnCGSingleImage::InstallPicture(const QImage& picture, ZnRender::TexturePtr texture,
                                     bool keepPicture) {
  // A damaged picture leaves the layer as it was, geometry included, so a
  // save does not lose it.
  const QSize size = texture ? texture->Size() : picture.size();
  if (size.isEmpty())
    return;
  int level = ZnCG_NS::CG_Update_Content;
  {
    QMutexLocker lock(&mutex_);
    layerImage_ = keepPicture ? picture : QImage();
    const bool written = texture != nullptr;
    if (written)
      AdoptTexture(std::move(texture));
    else if (getTextureSize() != size)
      ResetTexture(size, false);
    const QSizeF pictureSize(size);
    const QSizeF normal = GetNormalSize();
    if (!qFuzzyCompare(normal.width(), pictureSize.width()) ||
        !qFuzzyCompare(normal.height(), pictureSize.height())) {
      level |= ZnCG_NS::CG_Update_Size;
      SetNormalSize(pictureSize, false);
    }
    if (!written)
      WriteTexture(picture);
  }
  emitDataChanged(level);
}

QJsonObject ZnCGSingleImage::ObjectToJsonImpl() {
  if (!GetResourceHandle()) {
    ZnCG_NS::CGImgInfo stored = image_;
    stored.format = stored.format.toLower();
    // The pool shares the layer's file instead of a copy joined to its header.
    SetResourceHandle(ZnCG_NS::ResourcePool::Instance()->SavePiecesToPool(
        ZnCG_NS::ResourceImage, ZnCG_NS::ImageBlob::EncodePieces({stored})));
  }
  ZnCGSubItem::MarkResource();
  return QJsonObject();
}

void ZnCGSingleImage::JsonToObjectImpl(const QJsonObject& advancedSet) {
  cancelLoads();
  bool hasFile = false;
  if (void* handle = GetResourceHandle()) {
    ZnCGPictureBatch::Picture decoded;
    ZnCGPictureBatch* batch = ZnCGPictureBatch::Current();
    if (batch && batch->Take(handle, &decoded) && decoded.found) {
      // The file stays in the pool entry, not copied into the layer.
      image_ = decoded.file;
      pinEntry(handle);
      InstallPicture(decoded.image, std::move(decoded.texture), false);
      SetMediaFault(decoded.fault);
      return;
    }
    const QList<QByteArray> data = ZnCG_NS::ResourcePool::Instance()->GetResourceFromPool(handle);
    QList<ZnCG_NS::CGImgInfo> records;
    if (!data.isEmpty() && ZnCG_NS::ImageBlob::Decode(data.first(), &records) &&
        !records.isEmpty()) {
      image_ = records.last();
      pinEntry(nullptr);
      hasFile = true;
    }
  } else {
    // Older stored forms carry the file inline, one byte per character.
    const QJsonArray images = advancedSet.value(QStringLiteral("ImageArray")).toArray();
    for (const QJsonValue& value : images) {
      const QJsonObject record = value.toObject();
      image_.name = record.value(QStringLiteral("imagepath")).toString();
      image_.format = record.value(QStringLiteral("imageformat")).toString();
      image_.bytes = record.value(QStringLiteral("imagedata")).toString().toLatin1();
      pinEntry(nullptr);
      hasFile = true;
    }
  }
  if (hasFile) {
    ReadImage();
  } else if (GetResourceHandle()) {
    ZnCG_NS::MediaFault fault;
    fault.status = ZnCG_NS::MediaDamaged;  // an entry without a picture file in it
    SetMediaFault(fault);
  }
}

void ZnCGSingleImage::ResetStatusImpl(bool previewing) {
  Q_UNUSED(previewing);
}

bool ZnCGSingleImage::RefreshTextureByLock(qint64 layerMs) {
  Q_UNUSED(layerMs);
  return true;
}
