/*
 * Draws a video file into a layer texture through a movie player and stores its range, loop and
 * program as JSON. The file's path is kept in the resource pool, and both SetMovieFile and
 * LoadSettings open it through SetFile, which sets opened_. That flag picks what a frame shows:
 * the placeholder, or a player frame that goes through layerImage_ into the texture. For each
 * frame RefreshTextureByLock fits the texture size, asks MediaPlacement what to do at the tick,
 * then seeks or plays and copies. The settings last loaded are kept, so a missing movie can be
 * saved or relinked without losing them.
 */
#include "ZnCGMovieLayer.h"

#include "MediaPlacement.h"
#include "MovieThread.h"
#include "ZnCGGlobalSetting.h"
#include "ZnCGLayerFactory.h"
#include "resource_pool/ResourcePool.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {

const bool registered = ZnCGLayerFactory::Register(
    ZnCG_NS::CSoureType_Movie,
    [](ZnRender::RenderDevice* device, ZnCG_NS::CSoureType, QObject* parent) -> ZnCGSubItem* {
      return new ZnCGMovieLayer(device, parent);
    });

constexpr int kTimingAndContent = ZnCG_NS::CG_Update_Time | ZnCG_NS::CG_Update_Content;

ZnCG_NS::ResourcePool* pool() {
  return ZnCG_NS::ResourcePool::Instance();
}

// Times are stored as decimal text; older forms may carry numbers.
qint64 storedMs(const QJsonValue& value) {
  // Text "1500" and the number 1500 both give 1500; a missing key or unreadable text gives 0.
  return value.isDouble() ? qint64(value.toDouble()) : value.toString().toLongLong();
}

}  // namespace

const char ZnCGMovieLayer::kPlaceholderPath[] = ":/ZnOnair_Studio/Resources/movie_not_found.jpg";

ZnCGMovieLayer::ZnCGMovieLayer(ZnRender::RenderDevice* device, QObject* parent)
    : ZnCGSubItem(device, ZnCG_NS::CSoureType_Movie, parent),
      player_(new MiniMoviePlayer::MoviePlayer()) {
  placeholder_.load(QString::fromLatin1(kPlaceholderPath));
}

ZnCGMovieLayer::~ZnCGMovieLayer() {
  player_->Close();
  delete player_;
}

// ---- file ----

void ZnCGMovieLayer::SetMovieFile(const QString& path) {
  int err = 0;
  void* handle = pool()->SaveToPoolByNames(ZnCG_NS::ResourceMovie, {path}, err);
  // A path the pool refuses leaves the previous file, handle and fault in place.
  if (err != 0)
    return;
  SetResourceHandle(handle);
  SetFile(path, 0);
  ZnCG_NS::MediaFault fault;
  if (!opened_) {
    fault.status = ZnCG_NS::MediaDamaged;  // the file is there (it opened for reading)
    fault.source = path;
  }
  SetMediaFault(fault);
  // A file that does not open still keeps its new handle and fault, but duration and normal size
  // stay as they were.
  if (!opened_)
    return;
  SetDurationTime(player_->GetDuration());
  SetNormalSize(QSizeF(player_->GetSize()), false);
  emitDataChanged(ZnCG_NS::CG_Update_Content);
}

void ZnCGMovieLayer::ReDirectFile(const QString& path) {
  int err = 0;
  void* handle = pool()->SaveToPoolByNames(ZnCG_NS::ResourceMovie, {path}, err);
  if (err != 0)
    return;
  SetResourceHandle(handle);
  // The handle has to be set first, because LoadSettings takes the path from the pool entry behind
  // it. False, since the path was put into the pool just above.
  LoadSettings(lastLoadedSettings_, false);
  emitDataChanged(kTimingAndContent);
}

void ZnCGMovieLayer::SetFile(const QString& path, int program) {
  // Cleared before the open, so a frame that begins while Open runs takes the placeholder branch
  // instead of using the player.
  opened_ = false;
  opened_ = player_->Open(path, program);
}

// ---- range and programs ----

void ZnCGMovieLayer::SetMovieDelay(qint64 ms) {
  if (!opened_)
    return;
  player_->SetTimeIn(ms);
  emitDataChanged(kTimingAndContent);
}

void ZnCGMovieLayer::SetMovieDuration(qint64 ms) {
  if (!opened_)
    return;
  // The length counts from the current in-point: with an in-point of 2000, a length of 3000 puts
  // the out-point at 5000.
  player_->SetTimeOut(player_->GetTimeIn() + ms);
  emitDataChanged(kTimingAndContent);
}

qint64 ZnCGMovieLayer::GetMovieDelay() {
  return player_->GetTimeIn();
}

qint64 ZnCGMovieLayer::GetMovieDuration() {
  return opened_ ? player_->GetTimeOut() - player_->GetTimeIn() : 0;
}

qint64 ZnCGMovieLayer::GetMovieMaxDuration() {
  return opened_ ? player_->GetDuration() : 0;
}

int ZnCGMovieLayer::GetFps() {
  return player_->GetFps();
}

bool ZnCGMovieLayer::HasBFrame() {
  return player_->HasBFrame();
}

QVector<QString> ZnCGMovieLayer::GetProgramNames() {
  return player_->GetProgramNames();
}

int ZnCGMovieLayer::GetCurProgram() {
  return player_->GetCurProgram();
}

void ZnCGMovieLayer::ChangeToProgram(int index) {
  player_->ChangeProgram(index);
}

void ZnCGMovieLayer::Seek(qint64 ms) {
  Q_UNUSED(ms);
}

void ZnCGMovieLayer::SetLoop(bool loop) {
  player_->SetLoop(loop);
  emitDataChanged(ZnCG_NS::CG_Update_Time);
}

bool ZnCGMovieLayer::IsLoop() {
  return player_->IsLoop();
}

// ---- frames ----

void ZnCGMovieLayer::EnsureSize() {
  QMutexLocker lock(&mutex_);
  const QSize size = opened_ ? player_->GetSize() : placeholder_.size();
  // Both the texture and the copy buffer must have the wanted size; if either differs, both are
  // made anew.
  if (size == getTextureSize() && layerImage_.size() == size)
    return;
  ResetTexture(size, false);
  layerImage_ = size.isEmpty() ? QImage() : QImage(size, QImage::Format_ARGB32);
  // A new texture does not hold the placeholder yet, so the next unopened frame has to upload it
  // again.
  placeholderWritten_ = false;
}

void ZnCGMovieLayer::ResetStatusImpl(bool previewing) {
  if (previewing)
    return;
  player_->Stop();
  if (ZnCGGlobalSetting::instance().LoadType() == ZnCGGlobalSetting::LoaderOther && opened_) {
    player_->SeekTo(0);
    player_->FreeLastFrame();
  }
}

void ZnCGMovieLayer::set_last_image_null() {
  {
    QMutexLocker lock(&mutex_);
    // Already without a shown frame: a layer that stays hidden sends its change signal once, not
    // on every tick.
    if (lastFramePos_ == -1)
      return;
    lastFramePos_ = -1;
  }
  emitDataChanged(ZnCG_NS::CG_Update_None);
}

// Caller holds the mutex.
bool ZnCGMovieLayer::Hide() {
  set_last_image_null();
  return false;
}

// Returns true while there is something to show: the placeholder, a newly copied frame, or the
// earlier frame still in the texture.
bool ZnCGMovieLayer::RefreshTextureByLock(qint64 layerMs) {
  EnsureSize();
  // The placeholder ignores tick, range and loop, so an unopened movie stays visible throughout.
  if (!opened_) {
    if (!placeholderWritten_ && !placeholder_.isNull()) {
      WriteTexture(placeholder_);
      placeholderWritten_ = true;
    }
    return true;
  }
  // Frames overwrite the placeholder; it goes up again if the file is lost.
  placeholderWritten_ = false;
  const bool previewing = getPreviewStatus() != ZnCG_NS::PreviewOff;
  const qint64 out = player_->GetTimeOut();
  // The out-point goes in twice, without the clamp to the last millisecond that image sequences
  // apply.
  const MediaPlacement placement = MediaPlacement::At(layerMs, player_->GetTimeIn(), out, out,
                                                      player_->IsLoop(), IsKeepLast(), previewing);
  if (previewing) {
    lastTick_ = layerMs;
    if (placement.action == MediaPlacement::Keep)
      return true;
    if (placement.action == MediaPlacement::Hide)
      return Hide();
    // From here the player runs on its own clock; the tick only decides
    // whether the layer is seen.
    if (!player_->IsPlaying())
      player_->Play();
  } else {
    // An unmoved page costs no decoding.
    if (placement.position != lastTick_) {
      player_->SeekPaused(placement.position);
      lastTick_ = placement.position;
    }
    // Checked after the seek, so the player and lastTick_ follow the page even while the layer is
    // hidden.
    if (placement.action == MediaPlacement::Hide)
      return Hide();
  }

  // A result of 1 uploads the frame and signals a change; 2 leaves the texture alone but still
  // counts as shown; other results count as not shown.
  const int copied = player_->CopyFrame(layerImage_, lastFramePos_);
  if (copied == 1) {
    WriteTexture(layerImage_);
    emitDataChanged(ZnCG_NS::CG_Update_None);
  }
  return copied == 1 || copied == 2;
}

// ---- stored form ----

QJsonObject ZnCGMovieLayer::ObjectToJsonImpl() {
  QJsonObject o;
  if (opened_) {
    o.insert(QStringLiteral("time_in"), QString::number(player_->GetTimeIn()));
    o.insert(QStringLiteral("time_out"), QString::number(player_->GetTimeOut()));
    o.insert(QStringLiteral("loop"), player_->IsLoop());
    o.insert(QStringLiteral("program_index"), player_->GetCurProgram());
  } else {
    // A player without a file has no range: keep what was loaded, so that
    // saving a project whose movie is missing does not lose it.
    const QJsonObject& last = lastLoadedSettings_;
    // Passing through storedMs rewrites older numeric times as text, so a loaded 1500 is saved as
    // "1500".
    o.insert(QStringLiteral("time_in"), QString::number(storedMs(last.value("time_in"))));
    o.insert(QStringLiteral("time_out"), QString::number(storedMs(last.value("time_out"))));
    // Taken from the player even without a file, because LoadSettings and SetLoop hand it the flag
    // whether or not a movie is open.
    o.insert(QStringLiteral("loop"), player_->IsLoop());
    o.insert(QStringLiteral("program_index"), last.value(QStringLiteral("program_index")).toInt());
  }
  ZnCGSubItem::MarkResource();
  return o;
}

void ZnCGMovieLayer::JsonToObjectImpl(const QJsonObject& advancedSet) {
  LoadSettings(advancedSet, true);
}

// Without a pool entry no file is opened and the fault is left alone, but range, loop and the
// remembered settings are still taken over.
void ZnCGMovieLayer::LoadSettings(const QJsonObject& advancedSet, bool registerFile) {
  const QList<QByteArray> data = pool()->GetResourceFromPool(GetResourceHandle());
  if (!data.isEmpty()) {
    const QString path = QString::fromUtf8(data.first());
    SetFile(path, advancedSet.value(QStringLiteral("program_index")).toInt());
    ZnCG_NS::MediaFault fault;
    if (!opened_) {
      // A file that exists but does not open is reported as damaged, and a path with no file
      // behind it as missing.
      fault.status = QFileInfo(path).isFile() ? ZnCG_NS::MediaDamaged : ZnCG_NS::MediaMissing;
      fault.source = path;
    }
    SetMediaFault(fault);
    // A file named by a template is published only once it has proved to
    // be a movie: the layer then takes it into the pool as its own.
    if (opened_ && registerFile) {
      int err = 0;
      void* own = pool()->SaveToPoolByNames(ZnCG_NS::ResourceMovie, {path}, err);
      if (err == 0)
        SetResourceHandle(own);
    }
  }
  // Set after SetFile, so the range applies to the movie just opened; the in-point goes before the
  // out-point.
  player_->SetTimeIn(storedMs(advancedSet.value(QStringLiteral("time_in"))));
  player_->SetTimeOut(storedMs(advancedSet.value(QStringLiteral("time_out"))));
  player_->SetLoop(advancedSet.value(QStringLiteral("loop")).toBool());
  // Kept even when the open failed, as ObjectToJsonImpl and ReDirectFile rely on it then. When
  // called from ReDirectFile, advancedSet is this same object.
  lastLoadedSettings_ = advancedSet;
}
