#include "ZnCGSingleImage.h"

#include "ZnCGLayerFactory.h"
#include "ZnCGLog.h"
#include "resource_pool/ImageBlob.h"
#include "resource_pool/ResourcePool.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QMutexLocker>

namespace {

const bool registered = ZnCGLayerFactory::Register(
    ZnCG_NS::CSoureType_Image,
    [](ZnRender::RenderDevice* device, ZnCG_NS::CSoureType, QObject* parent) -> ZnCGSubItem* {
      return new ZnCGSingleImage(device, parent);
    });

}  // namespace

ZnCGSingleImage::ZnCGSingleImage(ZnRender::RenderDevice* device, QObject* parent)
    : ZnCGSubItem(device, ZnCG_NS::CSoureType_Image, parent) {}

ZnCGSingleImage::~ZnCGSingleImage() = default;

void ZnCGSingleImage::SetImage(const ZnCG_NS::CGImgInfo& info) {
  image_ = info;
  ReadImage();
}

void ZnCGSingleImage::ReadImage() {
  QBuffer buffer(&image_.bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, image_.format.toUtf8());
  reader.setDecideFormatFromContent(true);
  if (reader.imageCount() < 0) {
    ZNCG_LOG_ERROR("read image failed,filename = %s", image_.name.toUtf8().constData());
    return;
  }
  QImage picture = reader.read();
  // A damaged picture leaves the layer as it was, geometry included, so a
  // save does not lose it.
  if (picture.isNull()) {
    ZNCG_LOG_ERROR("read image failed,filename = %s", image_.name.toUtf8().constData());
    return;
  }
  const bool keepsAlphaFormat =
      picture.hasAlphaChannel() && (picture.format() == QImage::Format_ARGB32 ||
                                    picture.format() == QImage::Format_ARGB32_Premultiplied);
  if (!keepsAlphaFormat)
    picture = picture.convertToFormat(QImage::Format_ARGB32);

  int level = ZnCG_NS::CG_Update_Content;
  {
    QMutexLocker lock(&mutex_);
    layerImage_ = picture;
    if (getTextureSize() != picture.size())
      ResetTexture(picture.size(), false);
    const QSizeF pictureSize(picture.size());
    const QSizeF normal = GetNormalSize();
    if (!qFuzzyCompare(normal.width(), pictureSize.width()) ||
        !qFuzzyCompare(normal.height(), pictureSize.height())) {
      level |= ZnCG_NS::CG_Update_Size;
      SetNormalSize(pictureSize, false);
    }
    WriteTexture(picture.copy());
  }
  emitDataChanged(level);
}

QJsonObject ZnCGSingleImage::ObjectToJsonImpl() {
  if (!GetResourceHandle()) {
    ZnCG_NS::CGImgInfo stored = image_;
    stored.format = stored.format.toLower();
    const QByteArray blob = ZnCG_NS::ImageBlob::Encode({stored});
    SetResourceHandle(ZnCG_NS::ResourcePool::Instance()->SaveToPool(ZnCG_NS::ResourceImage, blob));
  }
  ZnCGSubItem::MarkResource();
  return QJsonObject();
}

void ZnCGSingleImage::JsonToObjectImpl(const QJsonObject& advancedSet) {
  if (void* handle = GetResourceHandle()) {
    const QList<QByteArray> data = ZnCG_NS::ResourcePool::Instance()->GetResourceFromPool(handle);
    QList<ZnCG_NS::CGImgInfo> records;
    if (!data.isEmpty() && ZnCG_NS::ImageBlob::Decode(data.first(), &records) &&
        !records.isEmpty()) {
      image_ = records.last();
    }
  } else {
    // Older stored forms carry the file inline, one byte per character.
    const QJsonArray images = advancedSet.value(QStringLiteral("ImageArray")).toArray();
    for (const QJsonValue& value : images) {
      const QJsonObject record = value.toObject();
      image_.name = record.value(QStringLiteral("imagepath")).toString();
      image_.format = record.value(QStringLiteral("imageformat")).toString();
      image_.bytes = record.value(QStringLiteral("imagedata")).toString().toLatin1();
    }
  }
  ReadImage();
}

void ZnCGSingleImage::ResetStatusImpl(bool previewing) {
  Q_UNUSED(previewing);
}

bool ZnCGSingleImage::RefreshTextureByLock(qint64 layerMs) {
  Q_UNUSED(layerMs);
  return true;
}
