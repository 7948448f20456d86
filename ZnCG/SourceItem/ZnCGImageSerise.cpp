#include "ZnCGImageSerise.h"

#include "ZnCGGlobalSetting.h"
#include "ZnCGImageReadThread.h"
#include "ZnCGLayerFactory.h"
#include "ZnCGLog.h"
#include "MediaPlacement.h"
#include "resource_pool/ImageBlob.h"
#include "resource_pool/ResourcePool.h"

#include <QJsonArray>
#include <QMutexLocker>
#include <QSignalBlocker>

namespace {

ZnCGSubItem* makeSequence(ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type,
                          QObject* parent) {
  return new ZnCGImageSerise(device, type, parent);
}

const bool registeredList =
    ZnCGLayerFactory::Register(ZnCG_NS::CSoureType_ImageSerise, makeSequence);
const bool registeredGif = ZnCGLayerFactory::Register(ZnCG_NS::CSoureType_Gif, makeSequence);

constexpr int kTimingAndContent = ZnCG_NS::CG_Update_Time | ZnCG_NS::CG_Update_Content;
// Frame rates are whole numbers of frames per second up to one per millisecond.
constexpr double kMaxFps = 1000.0;

// Times are stored as decimal text; older forms may carry numbers.
qint64 storedMs(const QJsonValue& value) {
  return value.isDouble() ? qint64(value.toDouble()) : value.toString().toLongLong();
}

}  // namespace

ZnCGImageSerise::ZnCGImageSerise(ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type,
                                 QObject* parent)
    : ZnCGSubItem(device, type, parent), reader_(new ZnCGImageReadThread()) {
  reader_->SetLoop(true);
}

ZnCGImageSerise::~ZnCGImageSerise() {
  delete reader_;
}

// ---- content ----

void ZnCGImageSerise::SetImageByFileList(const QList<ZnCG_NS::CGImgInfo>& files) {
  if (files.isEmpty())
    return;
  reader_->SetFiles(files, PictureLimit::Of(D3dExDevice()));
  SetMediaFault(reader_->GetFault());
  reader_->start(QThread::InheritPriority);
  SetDurationTime(reader_->GetTotalTime());

  QImage first;
  int index = -1;
  reader_->CopyCurrent(first, index);
  {
    QMutexLocker lock(&mutex_);
    firstPicture_ = first;
    // The new list may show a picture at the index the old one showed.
    lastShownIndex_ = -1;
  }
  // Pictures that do not decode leave the layer's geometry as it was.
  if (!first.isNull()) {
    SetNormalSize(QSizeF(first.size()), true);
    if (getTextureSize() != first.size())
      ResetTexture(first.size(), false);
  }

  if (!GetResourceHandle()) {
    ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
    SetResourceHandle(pool->SavePiecesToPool(ZnCG_NS::ResourceImageSerise,
                                             ZnCG_NS::ImageBlob::EncodePieces(files)));
  }
}

void ZnCGImageSerise::SetFrameRate(double fps) {
  if (fps == double(reader_->GetFps()))
    return;
  // Out-of-range values would not survive the cast to int.
  if (fps > 0 && fps <= kMaxFps)
    reader_->SetFps(int(fps));
  {
    const QSignalBlocker blocker(this);
    SetDurationTime(reader_->GetEndTime() - reader_->GetStartTime());
  }
  emitDataChanged(kTimingAndContent);
}

int ZnCGImageSerise::GetFrameRate() {
  return reader_->GetFps();
}

int ZnCGImageSerise::GetImageCount() {
  return reader_->GetImageCount();
}

int ZnCGImageSerise::GetSourceSize() {
  return reader_->GetSourceSize();
}

void ZnCGImageSerise::SetMovieDelay(qint64 ms) {
  reader_->SetStartTime(ms);
  emitDataChanged(kTimingAndContent);
}

void ZnCGImageSerise::SetMovieDuration(qint64 ms) {
  reader_->SetEndTime(reader_->GetStartTime() + ms);
  emitDataChanged(kTimingAndContent);
}

qint64 ZnCGImageSerise::GetMovieDelay() {
  return reader_->GetStartTime();
}

qint64 ZnCGImageSerise::GetMovieDuration() {
  return reader_->GetEndTime() - reader_->GetStartTime();
}

void ZnCGImageSerise::SetLoop(bool loop) {
  reader_->SetLoop(loop);
  emitDataChanged(ZnCG_NS::CG_Update_Time);
}

bool ZnCGImageSerise::IsLoop() {
  return reader_->IsLoop();
}

// ---- preview ----

void ZnCGImageSerise::ResetStatusImpl(bool previewing) {
  if (!previewing)
    KillTimer();
}

void ZnCGImageSerise::KillTimer() {
  reader_->Stop();
  if (ZnCGGlobalSetting::instance().LoadType() != ZnCGGlobalSetting::LoaderOther)
    return;
  reader_->ShowAt(0);
  reader_->ClearCurrent();
  set_null_image();
}

void ZnCGImageSerise::set_null_image() {
  {
    QMutexLocker lock(&mutex_);
    if (lastShownIndex_ == -1)
      return;
    lastShownIndex_ = -1;
  }
  emitDataChanged(ZnCG_NS::CG_Update_None);
}

// ---- per frame ----

bool ZnCGImageSerise::RefreshTextureByLock(qint64 layerMs) {
  const bool previewing = getPreviewStatus() != ZnCG_NS::PreviewOff;
  // Keeping the last frame while editing shows the out frame, as a preview
  // does; an out-point at the very end belongs to the last frame.
  const qint64 out = reader_->GetEndTime();
  const MediaPlacement placement = MediaPlacement::At(layerMs, reader_->GetStartTime(), out,
                                                      qMin(out, reader_->GetTotalTime() - 1),
                                                      reader_->IsLoop(), IsKeepLast(), previewing);
  if (previewing) {
    lastTick_ = layerMs;
    if (placement.action == MediaPlacement::Keep)
      return true;
    if (placement.action == MediaPlacement::Hide)
      return Hide();
    // Playback starts at the frame of the current position, or at the in
    // frame when that lies outside the range.
    if (!reader_->IsPlaying()) {
      reader_->ShowAt(layerMs);
      reader_->Play();
    }
    return CopyToTexture();
  }
  if (placement.position != lastTick_) {
    reader_->ShowAt(placement.position);
    lastTick_ = placement.position;
  }
  if (placement.action == MediaPlacement::Hide)
    return Hide();
  return CopyToTexture();
}

// Caller holds the mutex.
bool ZnCGImageSerise::CopyToTexture() {
  const int r = reader_->CopyCurrent(frameImage_, lastShownIndex_);
  if (r == 1)
    FillCurImg(frameImage_);
  return r != -1;
}

// Caller holds the mutex.
bool ZnCGImageSerise::Hide() {
  set_null_image();
  return false;
}

// Caller holds the mutex.
void ZnCGImageSerise::FillCurImg(const QImage& picture) {
  if (picture.isNull())
    return;
  layerImage_ = picture;
  const QSize textureSize = getTextureSize();
  if (!textureSize.isValid())
    return;
  if (picture.size() != textureSize) {
    ZNCG_LOG_WARNING("warning :image serise average size =%d*%d,cur image size =%d*%d!",
                     textureSize.width(), textureSize.height(), picture.width(), picture.height());
    layerImage_ = picture.scaled(textureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  WriteTexture(layerImage_);
  emitDataChanged(ZnCG_NS::CG_Update_None);
}

// ---- stored form ----

QJsonObject ZnCGImageSerise::ObjectToJsonImpl() {
  QJsonObject o;
  o.insert(QStringLiteral("framerate"), reader_->GetFps());
  {
    QMutexLocker lock(&mutex_);
    o.insert(QStringLiteral("IsRepeat"), reader_->IsLoop());
    o.insert(QStringLiteral("time_in"), QString::number(reader_->GetStartTime()));
    o.insert(QStringLiteral("time_out"), QString::number(reader_->GetEndTime()));
  }
  ZnCGSubItem::MarkResource();
  return o;
}

void ZnCGImageSerise::JsonToObjectImpl(const QJsonObject& advancedSet) {
  QList<ZnCG_NS::CGImgInfo> files;
  if (void* handle = GetResourceHandle()) {
    const QList<QByteArray> data = ZnCG_NS::ResourcePool::Instance()->GetResourceFromPool(handle);
    if (data.isEmpty() || !ZnCG_NS::ImageBlob::Decode(data.first(), &files) || files.isEmpty()) {
      ZnCG_NS::MediaFault fault;
      fault.status = ZnCG_NS::MediaDamaged;  // an entry without picture files in it
      SetMediaFault(fault);
    }
  } else {
    // Older stored forms carry the files inline, one byte per character.
    const QJsonArray images = advancedSet.value(QStringLiteral("ImageArray")).toArray();
    for (const QJsonValue& value : images) {
      const QJsonObject record = value.toObject();
      files.append(
          ZnCG_NS::CGImgInfo{record.value(QStringLiteral("imagepath")).toString(),
                             record.value(QStringLiteral("imagedata")).toString().toLatin1(),
                             record.value(QStringLiteral("imageformat")).toString()});
    }
  }
  reader_->SetLoop(advancedSet.value(QStringLiteral("IsRepeat")).toBool(true));
  // Decoded without the layer mutex: frames of a shown page never wait for it.
  SetImageByFileList(files);
  SetFrameRate(advancedSet.value(QStringLiteral("framerate")).toDouble());
  reader_->SetStartTime(storedMs(advancedSet.value(QStringLiteral("time_in"))));
  reader_->SetEndTime(storedMs(advancedSet.value(QStringLiteral("time_out"))));
}
