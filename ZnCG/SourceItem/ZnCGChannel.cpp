/*
 * Shows a channel's picture in a layer, with a drawn placeholder for it. The setters and
 * JsonToObjectImpl store their values under mutex_ and redraw the placeholder through CreatImage.
 * The live picture comes from the chunk: initD3dTexture opens its shared handle as sharedTexture_,
 * and RefreshTextureByLock writes that texture, or the clipped part of it, into the layer's own.
 * The shared texture is reopened when the chunk signals a changed source or a preview starts, and
 * dropped when the chunk is detached.
 */
#include "ZnCGChannel.h"

#include "CGChannelChunk.h"
#include "ZnCGLayerFactory.h"
#include "ZnCGLog.h"

#include <QFont>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>

namespace {

// The initialiser runs Register during static initialisation; the bool exists only to carry the
// call.
const bool registered = ZnCGLayerFactory::Register(
    ZnCG_NS::CSoureType_Channel,
    [](ZnRender::RenderDevice* device, ZnCG_NS::CSoureType, QObject* parent) -> ZnCGSubItem* {
      return new ZnCGChannel(device, parent);
    });

const QColor kPlaceholderColour(QStringLiteral("#46b81e"));
constexpr int kFontPoints = 100;
constexpr int kLetterSpacingPercent = 150;
constexpr int kPipChannel = 0;

}  // namespace

ZnCGChannel::ZnCGChannel(ZnRender::RenderDevice* device, QObject* parent)
    : ZnCGSubItem(device, ZnCG_NS::CSoureType_Channel, parent) {}

ZnCGChannel::~ZnCGChannel() {
  detachChunk();
}

int ZnCGChannel::GetChannelIndex() {
  QMutexLocker lock(&mutex_);
  return channelIndex_;
}

QSize ZnCGChannel::GetChannelResolution() {
  QMutexLocker lock(&mutex_);
  return resolution_;
}

QRect ZnCGChannel::GetTarget() {
  QMutexLocker lock(&mutex_);
  return target_;
}

bool ZnCGChannel::isCliping() {
  QMutexLocker lock(&mutex_);
  return clipping_;
}

void ZnCGChannel::SetChannelIndex(int index) {
  {
    // The block releases the mutex before CreatImage, which locks it itself.
    QMutexLocker lock(&mutex_);
    channelIndex_ = index;
  }
  CreatImage();
}

void ZnCGChannel::SetChannelResolution(QSize size) {
  {
    QMutexLocker lock(&mutex_);
    if (size == resolution_)
      return;
    resolution_ = size;
    // A crop that still lies inside the new size is kept, else the whole picture becomes the
    // target: 1920x1080 at the origin turns into 1280x720 when that is the new size, while 640x360
    // at (100, 100) stays.
    const QRect whole(QPoint(0, 0), size);
    if (target_.isEmpty() || !whole.contains(target_))
      target_ = whole;
  }
  CreatImage();
}

void ZnCGChannel::SetTarget(const QRect& target) {
  {
    QMutexLocker lock(&mutex_);
    if (target == target_)
      return;
    target_ = target;
  }
  CreatImage();
}

void ZnCGChannel::setCliping(bool clipping) {
  QMutexLocker lock(&mutex_);
  clipping_ = clipping;
}

// Opens no texture yet: that waits for the chunk's signalSrcChanged or for ResetStatusImpl with
// previewing on.
void ZnCGChannel::SetChunk(CGChannelChunk* chunk) {
  {
    QMutexLocker lock(&mutex_);
    chunk_ = chunk;
  }
  if (chunk)
    connect(chunk, &CGChannelChunk::signalSrcChanged, this, &ZnCGChannel::slotSrcChanged);
}

void ZnCGChannel::detachChunk() {
  QMutexLocker lock(&mutex_);
  // The null signal and slot remove every connection from the chunk to this object.
  if (chunk_)
    disconnect(chunk_, nullptr, this, nullptr);
  chunk_ = nullptr;
  uninitD3dTexture();
}

void ZnCGChannel::slotSrcChanged() {
  QMutexLocker lock(&mutex_);
  uninitD3dTexture();
  initD3dTexture();
}

void ZnCGChannel::ResetStatusImpl(bool previewing) {
  QMutexLocker lock(&mutex_);
  if (chunk_ && previewing)
    initD3dTexture();
}

// Reads the fields without locking, so the caller holds the mutex. Channel 3 gives "通道3", channel
// 0 the PIP text.
QString ZnCGChannel::PlaceholderText() {
  QString text = channelIndex_ == kPipChannel
                     ? QStringLiteral("通道PIP")
                     : QStringLiteral("通道") + QString::number(channelIndex_);
  // The crop mark follows the target alone, not the clipping flag.
  if (QRect(QPoint(0, 0), resolution_) != target_)
    text += QStringLiteral("(裁剪)");
  return text;
}

void ZnCGChannel::CreatImage() {
  QImage image(kPlaceholderWidth, kPlaceholderHeight, QImage::Format_ARGB32);
  image.fill(kPlaceholderColour);
  QString text;
  {
    // Only the text needs the fields; the slow painting then runs without the mutex.
    QMutexLocker lock(&mutex_);
    text = PlaceholderText();
  }
  {
    QPainter painter(&image);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(kFontPoints);
    font.setFamily(QStringLiteral("微软雅黑"));
    font.setLetterSpacing(QFont::PercentageSpacing, kLetterSpacingPercent);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
  }
  {
    // Image and texture are replaced under one lock, so other holders of the mutex see them change
    // together.
    QMutexLocker lock(&mutex_);
    layerImage_ = image;
    ResetTexture(image.size(), false);
    WriteTexture(image);
  }
  // Emitted after the lock is released, so a directly connected slot may call the getters, which
  // lock the mutex.
  emitDataChanged(ZnCG_NS::CG_Update_Content);
}

// Caller holds the mutex.
void ZnCGChannel::initD3dTexture() {
  uninitD3dTexture();
  // The layer's texture takes the target's size even when no handle follows.
  ResetTexture(target_.size(), true);
  const void* handle = chunk_ ? chunk_->getSharedHandle() : nullptr;
  if (!handle || !D3dExDevice())
    return;
  sharedTexture_ = D3dExDevice()->OpenSharedTexture(const_cast<void*>(handle));
  // A failed open is only logged: sharedTexture_ stays null and RefreshTextureByLock writes
  // nothing until a later open succeeds.
  if (!sharedTexture_) {
    const QSize size = chunk_->getSize();
    ZNCG_LOG_ERROR("channel creat texture failed! size w=%d,h=%d,d3dptr =%p", size.width(),
                   size.height(), static_cast<void*>(D3dExDevice()));
  }
}

// Caller holds the mutex.
void ZnCGChannel::uninitD3dTexture() {
  sharedTexture_.reset();
}

bool ZnCGChannel::RefreshTextureByLock(qint64 layerMs) {
  Q_UNUSED(layerMs);
  if (!chunk_ || !sharedTexture_)
    return true;
  QRect source(QPoint(0, 0), sharedTexture_->Size());
  if (clipping_) {
    // The target may reach past the chunk's picture: 400x400 at (1800, 0) in a 1920x1080 picture
    // leaves 120x400. With no overlap nothing is written.
    source = QRect(QPoint(0, 0), chunk_->getSize()).intersected(target_);
    if (source.isEmpty())
      return true;
  }
  WriteTexture(sharedTexture_.get(), &source);
  return true;
}

QJsonObject ZnCGChannel::ObjectToJsonImpl() {
  QMutexLocker lock(&mutex_);
  QJsonObject o;
  // JsonToObjectImpl reads the same keys, so a renamed key must change in both.
  o.insert(QStringLiteral("channel"), channelIndex_);
  o.insert(QStringLiteral("channelx"), target_.x());
  o.insert(QStringLiteral("channely"), target_.y());
  o.insert(QStringLiteral("channelw"), target_.width());
  o.insert(QStringLiteral("channelh"), target_.height());
  o.insert(QStringLiteral("channelresolutionw"), resolution_.width());
  o.insert(QStringLiteral("channelresolutionh"), resolution_.height());
  o.insert(QStringLiteral("iscliping"), clipping_);
  return o;
}

void ZnCGChannel::JsonToObjectImpl(const QJsonObject& advancedSet) {
  const auto number = [&advancedSet](const char* key) {
    // A missing or non-numeric value becomes 0. The numbers are stored without the check
    // SetChannelResolution makes, so the target may lie outside the resolution.
    return int(advancedSet.value(QLatin1String(key)).toDouble());
  };
  {
    QMutexLocker lock(&mutex_);
    channelIndex_ = number("channel");
    target_ = QRect(number("channelx"), number("channely"), number("channelw"), number("channelh"));
    resolution_ = QSize(number("channelresolutionw"), number("channelresolutionh"));
    clipping_ = advancedSet.value(QStringLiteral("iscliping")).toBool();
  }
  CreatImage();
}
