/*
 * Keeps the state that layers of different types share: placement, timing, animations, selection,
 * the texture and the stored form. Setters change fields under mutex_ and report the change
 * through emitDataChanged; a new rect or angle also rebuilds the rotated outline. For a frame,
 * LockFrameRecord fills a record and, on success, returns with mutex_ still held, so that the
 * texture stays in place until ReleaseImageLock. Several methods lock again while their caller
 * holds the lock, so mutex_ has to be recursive.
 */
#include "ZnCGSubItem.h"

#include "ZnCGLog.h"
#include "effects/ZnCartoon.h"
#include "resource_pool/ResourcePool.h"

#include <QJsonArray>
#include <QMutexLocker>

#include <cmath>

namespace {

// Angles wrap at 361 and transparencies at 101 (not 360/100): stored files
// rely on 360 and 100 surviving a round trip.
constexpr double kAngleModulus = 361.0;
constexpr double kTransparencyModulus = 101.0;
constexpr double kPositionTolerance = 1e-12;

// fmod keeps the sign of its input, so a negative remainder is lifted: 400 gives 39, 360 stays 360
// and -90 gives 270.
double normaliseAngle(double degrees) {
  double r = std::fmod(degrees, kAngleModulus);
  if (r < 0)
    r += 360.0;
  return r;
}

// The tolerance is absolute, so it also works around 0, where the relative qFuzzyCompare would
// accept nothing but an exact 0.
bool samePosition(const QPointF& a, const QPointF& b) {
  return std::fabs(a.x() - b.x()) <= kPositionTolerance &&
         std::fabs(a.y() - b.y()) <= kPositionTolerance;
}

// Relative to the size: at a width of 1920, differences up to about 2e-9 count as none.
bool sameSize(const QSizeF& a, const QSizeF& b) {
  return qFuzzyCompare(a.width(), b.width()) && qFuzzyCompare(a.height(), b.height());
}

// Span of one animation in ms; a broken total time counts as 0.
qint64 cartoonLengthMs(const ZnCartoon* cartoon) {
  if (!cartoon)
    return 0;
  const float total = cartoon->GetTotalTime() * 1000.0f;
  // Converting a NaN or an infinity to qint64 is undefined, so both are caught before the cast.
  if (!std::isfinite(total) || total <= 0.0f)
    return 0;
  return qint64(total);
}

// A stored coordinate or size: what is no finite number reads as 0.
double storedPixels(const QJsonObject& base, const QString& key) {
  const double value = base.value(key).toDouble();
  if (!std::isfinite(value))
    return 0.0;
  return qBound(-ZnCGSubItem::kMaxStoredPixels, value, ZnCGSubItem::kMaxStoredPixels);
}

ZnCG_NS::ResourcePool* pool() {
  return ZnCG_NS::ResourcePool::Instance();
}

}  // namespace

ZnCGSubItem::ZnCGSubItem(ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type, QObject* parent)
    : QObject(parent), type_(type), device_(device) {}

ZnCGSubItem::~ZnCGSubItem() {
  // clearAll forgets the handle without releasing it, so the layer's reference has to go back to
  // the pool first.
  if (resourceHandle_)
    pool()->ReleaseResourceRef(resourceHandle_);
  resourceHandle_ = nullptr;
  clearAll();
}

void ZnCGSubItem::clearAll() {
  QMutexLocker lock(&mutex_);
  showModel_ = ZnCG_NS::SubItemShow;
  chosen_ = false;
  z_ = 0.0;
  normalPos_ = QPointF(0, 0);
  normalSize_ = QSizeF(0, 0);
  angle_ = 0.0;
  transparency_ = 0.0;
  delayMs_ = 0;
  durationMs_ = -1;
  keepLast_ = false;
  // The list holds bare pointers into ownedCartoons_, so it is emptied before the owners destroy
  // the animations.
  cartoons_.clear();
  ownedCartoons_.clear();
  texture_.reset();
  textureSize_ = QSize(-1, -1);
  resourceHandle_ = nullptr;
}

// ---- virtual defaults ----

void ZnCGSubItem::SetLoop(bool loop) {
  {
    QMutexLocker lock(&mutex_);
    // Looping has no flag of its own: a duration of -1 stands for it.
    if (loop == (durationMs_ == -1))
      return;
    // Turning the loop off sets a fixed duration; one set before looping began is not restored.
    durationMs_ = loop ? -1 : kNoLoopDurationMs;
  }
  emitDataChanged(ZnCG_NS::CG_Update_Time);
}

bool ZnCGSubItem::IsLoop() {
  return durationMs_ == -1;
}

void ZnCGSubItem::MarkResource() {
  pool()->MarkResource(resourceHandle_);
}

// ---- getters ----

QString ZnCGSubItem::GetLayerName() {
  QMutexLocker lock(&mutex_);
  return layerName_;
}

int ZnCGSubItem::GetLayerIndex() {
  QMutexLocker lock(&mutex_);
  return layerIndex_;
}

QPointF ZnCGSubItem::GetNormalPos() {
  QMutexLocker lock(&mutex_);
  return normalPos_;
}

QSizeF ZnCGSubItem::GetNormalSize() {
  QMutexLocker lock(&mutex_);
  return normalSize_;
}

// Position and size come from one locked read, so they belong together, which two separate getter
// calls would not ensure.
QRectF ZnCGSubItem::getNormalRect() {
  QMutexLocker lock(&mutex_);
  return QRectF(normalPos_, normalSize_);
}

QPolygonF ZnCGSubItem::getNormalPolygon() {
  QMutexLocker lock(&mutex_);
  return normalPolygon_;
}

QPointF ZnCGSubItem::GetShowPos() {
  QMutexLocker lock(&mutex_);
  return showPos_;
}

double ZnCGSubItem::GetAngle() {
  QMutexLocker lock(&mutex_);
  return angle_;
}

double ZnCGSubItem::GetTransparency() {
  QMutexLocker lock(&mutex_);
  return transparency_;
}

ZnCG_NS::SubItemShowModel ZnCGSubItem::GetShowModel() {
  QMutexLocker lock(&mutex_);
  return showModel_;
}

bool ZnCGSubItem::IsInEdit() {
  QMutexLocker lock(&mutex_);
  return edit_;
}

bool ZnCGSubItem::Choose() {
  QMutexLocker lock(&mutex_);
  return chosen_;
}

int ZnCGSubItem::getPreviewStatus() {
  QMutexLocker lock(&mutex_);
  return previewState_;
}

QSize ZnCGSubItem::getTextureSize() {
  QMutexLocker lock(&mutex_);
  return textureSize_;
}

// ---- setters ----

void ZnCGSubItem::SetLayerName(const QString& name) {
  QMutexLocker lock(&mutex_);
  if (name == layerName_)
    return;
  layerName_ = name;
  emitDataChanged(ZnCG_NS::CG_Update_Name);
}

void ZnCGSubItem::SetLayerIndex(int index) {
  QMutexLocker lock(&mutex_);
  layerIndex_ = index;
}

// An infinite value leaves a NaN remainder, as a NaN does: both would spread
// into every frame's opacity or outline, so neither is taken.
void ZnCGSubItem::SetTransparency(double percent) {
  if (!std::isfinite(percent))
    return;
  {
    QMutexLocker lock(&mutex_);
    // Whole percentages up to 100 pass unchanged; 101 becomes 0 and 150 becomes 49.
    const double value = std::fmod(percent, kTransparencyModulus);
    if (value == transparency_)
      return;
    transparency_ = value;
  }
  emitDataChanged(ZnCG_NS::CG_Update_Transparency);
}

void ZnCGSubItem::SetAngle(double degrees) {
  if (!std::isfinite(degrees))
    return;
  QMutexLocker lock(&mutex_);
  const double value = normaliseAngle(degrees);
  // Compared after wrapping, so setting 400 on a layer already at 39 changes nothing and sends no
  // signal.
  if (value == angle_)
    return;
  angle_ = value;
  // Done before the signal, so that a listener reads the outline of the new angle.
  rebuildOutline();
  emitDataChanged(ZnCG_NS::CG_Update_Angle);
}

void ZnCGSubItem::SetShowModel(ZnCG_NS::SubItemShowModel model) {
  {
    QMutexLocker lock(&mutex_);
    if (model == showModel_)
      return;
    showModel_ = model;
  }
  emitDataChanged(ZnCG_NS::CG_Update_ShowModel);
}

void ZnCGSubItem::SetEdit(bool editing) {
  QMutexLocker lock(&mutex_);
  if (editing == edit_)
    return;
  edit_ = editing;
  emitDataChanged(ZnCG_NS::CG_Update_ShowModel);
}

void ZnCGSubItem::SetCartoonVisible(bool visible) {
  QMutexLocker lock(&mutex_);
  if (visible == cartoonVisible_)
    return;
  cartoonVisible_ = visible;
  emitDataChanged(ZnCG_NS::CG_Update_CartoonVisible);
}

void ZnCGSubItem::SetDelayTime(qint64 ms) {
  {
    QMutexLocker lock(&mutex_);
    if (ms == qint64(delayMs_))
      return;
    delayMs_ = int(ms);
  }
  emitDataChanged(ZnCG_NS::CG_Update_Time);
}

void ZnCGSubItem::SetDurationTime(qint64 ms) {
  {
    QMutexLocker lock(&mutex_);
    // A value of -1 makes the layer loop, just as SetLoop(true) does.
    if (ms == qint64(durationMs_))
      return;
    durationMs_ = int(ms);
  }
  emitDataChanged(ZnCG_NS::CG_Update_Time);
}

void ZnCGSubItem::SetKeepLast(bool keep) {
  {
    QMutexLocker lock(&mutex_);
    if (keep == keepLast_)
      return;
    keepLast_ = keep;
  }
  emitDataChanged(ZnCG_NS::CG_Update_Time);
}

void ZnCGSubItem::setNormalRect(const QRectF& rect, bool emitSignal) {
  // A NaN would spread into the outline, the selection and every frame.
  if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
      !std::isfinite(rect.height()))
    return;
  // The setters for position, size, width and height all come through here. level gathers the
  // update flags, so a move combined with a resize is reported once with both.
  int level = 0;
  {
    QMutexLocker lock(&mutex_);
    const bool posChanged = !samePosition(rect.topLeft(), normalPos_);
    const bool sizeChanged = !sameSize(rect.size(), normalSize_);
    if (!posChanged && !sizeChanged)
      return;
    if (posChanged)
      level |= ZnCG_NS::CG_Update_Pos;
    if (sizeChanged)
      level |= ZnCG_NS::CG_Update_Size;
    normalPos_ = rect.topLeft();
    normalSize_ = rect.size();
    rebuildOutline();
    const QRectF normal(normalPos_, normalSize_);
    // Animations are given the unrotated rect; the angle is not passed on to them.
    for (const CartoonResource& entry : qAsConst(cartoons_)) {
      if (entry.cartoon)
        entry.cartoon->ChangeSubItemRect(normal);
    }
  }
  // With emitSignal false the rect still changes, and the caller has to report it.
  // ZnCGSingleImage::InstallPicture does so by adding the size flag to its own content update.
  if (emitSignal)
    emitDataChanged(level);
}

void ZnCGSubItem::setNormalPos(const QPointF& pos) {
  setNormalRect(QRectF(pos, GetNormalSize()), true);
}

void ZnCGSubItem::SetNormalSize(const QSizeF& size, bool emitSignal) {
  setNormalRect(QRectF(GetNormalPos(), size), emitSignal);
}

// The unrotated top-left corner stays where it is, so the centre, about which the layer turns,
// moves by half the change in width.
void ZnCGSubItem::SetNormalWidth(float width, bool emitSignal) {
  const QRectF r = getNormalRect();
  setNormalRect(QRectF(r.topLeft(), QSizeF(width, r.height())), emitSignal);
}

void ZnCGSubItem::SetNormalHeight(float height, bool emitSignal) {
  const QRectF r = getNormalRect();
  setNormalRect(QRectF(r.topLeft(), QSizeF(r.width(), height)), emitSignal);
}

// Caller holds the mutex.
void ZnCGSubItem::rebuildOutline() {
  // rotate() multiplies into the matrix already there, so without the reset successive angles
  // would add up.
  rotation_.reset();
  rotation_.rotate(angle_);
  const QRectF r(normalPos_, normalSize_);
  const QPointF centre = r.center();
  // The transform turns about the origin, so the centre is brought there first and the turned
  // outline is moved back afterwards.
  const QRectF centred = r.translated(-centre);
  QPolygonF outline;
  // The fifth point repeats the first to close the outline.
  outline << centred.topLeft() << centred.topRight() << centred.bottomRight()
          << centred.bottomLeft() << centred.topLeft();
  normalPolygon_ = rotation_.map(outline).translated(centre);
  // The corner of the upright box around the turned layer, which differs from normalPos_ once
  // there is an angle: a 100 by 50 layer at (0, 0) turned by 90 degrees has its centre at (50, 25)
  // and showPos_ at (25, -25).
  showPos_ = normalPolygon_.boundingRect().topLeft();
}

// ---- resource handle ----

// The new reference is taken before the old one goes: the pool drops an
// entry at its last release, so handing the layer the handle it already
// holds must not lose the entry.
void ZnCGSubItem::SetResourceHandle(void* handle) {
  void* previous = resourceHandle_;
  // JsonToObject passes null here when the pool has no entry for the stored name; the layer then
  // holds no entry.
  pool()->AddResourceRef(handle);
  resourceHandle_ = handle;
  if (previous)
    pool()->ReleaseResourceRef(previous);
}

void ZnCGSubItem::SetResourceHandleStr(const QString& text) {
  // Stores the text alone. The handle is left as it is, and ObjectToJson writes the name it gets
  // from the handle, not this one.
  resourceHandleStr_ = text;
}

// ---- animations ----

ZnCartoon* ZnCGSubItem::AddCartoon() {
  return AddCartoonL();
}

ZnCartoon* ZnCGSubItem::AddCartoonL() {
  QMutexLocker lock(&mutex_);
  // At the limit the caller gets null and no signal is sent; JsonToObject stops reading stored
  // animations at that point.
  if (cartoons_.size() >= kMaxCartoons)
    return nullptr;
  // ownedCartoons_ holds the lifetimes and cartoons_ the playing order with the time spans. An
  // animation's address survives growth of the vector, because only the owning pointers move.
  ownedCartoons_.push_back(
      std::make_unique<ZnCartoon>(QRectF(normalPos_, normalSize_), 0, device_));
  ZnCartoon* cartoon = ownedCartoons_.back().get();
  CartoonResource entry;
  entry.cartoon = cartoon;
  cartoons_.append(entry);
  connect(cartoon, &ZnCartoon::signalArgChanged, this, &ZnCGSubItem::SlotCartoonUpdate);
  recomputeCartoonSpans();
  // Gives up this method's own hold before the signal, so a directly connected slot runs without
  // the lock unless a caller further up still has it.
  lock.unlock();
  emit signalCartoonAdded(cartoon);
  return cartoon;
}

void ZnCGSubItem::DelCartoon(ZnCartoon* unused) {
  // The argument plays no part: the selected animation is the one removed, so SelectCartoon has to
  // come first. With nothing selected, the list stays as it is and the signal carries null.
  Q_UNUSED(unused);
  ZnCartoon* selected = nullptr;
  // Declared outside the locked block so that the animation is still alive during the signal below
  // and is destroyed on return, after the lock is gone.
  std::unique_ptr<ZnCartoon> removed;
  {
    QMutexLocker lock(&mutex_);
    selected = selectedCartoon_.cartoon;
    for (int i = 0; i < cartoons_.size(); ++i) {
      if (cartoons_[i].cartoon == selected) {
        cartoons_.removeAt(i);
        break;
      }
    }
    removed = takeOwned(selected);
    // Later animations move up: with lengths 1000, 2000 and 500, removing the second brings the
    // third's start from 3000 to 1000.
    recomputeCartoonSpans();
    selectedCartoon_ = CartoonResource();
  }
  emit signalCartoonAboutToBeRemoved(selected);
}

// Caller holds the mutex.
std::unique_ptr<ZnCartoon> ZnCGSubItem::takeOwned(ZnCartoon* cartoon) {
  for (auto it = ownedCartoons_.begin(); it != ownedCartoons_.end(); ++it) {
    if (it->get() == cartoon) {
      std::unique_ptr<ZnCartoon> taken = std::move(*it);
      // The owner has been moved out already, so erasing destroys an empty pointer and not the
      // animation.
      ownedCartoons_.erase(it);
      return taken;
    }
  }
  // Reached when this layer does not own the animation, though it may still list it after
  // DepriveLayerProperty has taken its owners.
  return nullptr;
}

void ZnCGSubItem::SelectCartoon(ZnCartoon* cartoon) {
  ZnCartoon* found = nullptr;
  {
    QMutexLocker lock(&mutex_);
    // Cleared before the search, so null or an animation of another layer leaves nothing selected,
    // and the signal then carries null.
    selectedCartoon_ = CartoonResource();
    for (const CartoonResource& entry : qAsConst(cartoons_)) {
      if (entry.cartoon == cartoon) {
        // This is a copy of the entry: its start and length are not updated when the spans are
        // recomputed later.
        selectedCartoon_ = entry;
        found = entry.cartoon;
        break;
      }
    }
  }
  emit signalCartoonSelectChange(found);
}

void ZnCGSubItem::UnchooseCartoon() {
  QMutexLocker lock(&mutex_);
  // No signal goes out here, unlike SelectCartoon(nullptr), which also clears the selection.
  selectedCartoon_ = CartoonResource();
}

void ZnCGSubItem::SlotCartoonUpdate(int unused) {
  Q_UNUSED(unused);
  {
    QMutexLocker lock(&mutex_);
    // The change may have been to the total time, which shifts the start of each later animation.
    recomputeCartoonSpans();
  }
  emitDataChanged(ZnCG_NS::CG_Update_Cartoon);
}

// Caller holds the mutex.
void ZnCGSubItem::recomputeCartoonSpans() {
  // Animations play one after another without gaps: lengths 1000, 0 and 500 give starts 0, 1000
  // and 1000. This has to run after a change to the list or to an animation's total time.
  qint64 start = 0;
  for (CartoonResource& entry : cartoons_) {
    entry.start = start;
    entry.length = cartoonLengthMs(entry.cartoon);
    start += entry.length;
  }
}

// ---- selection and preview ----

void ZnCGSubItem::Choose(bool chosen) {
  {
    QMutexLocker lock(&mutex_);
    if (chosen == chosen_)
      return;
    chosen_ = chosen;
  }
  // Read after the lock block, at the time of the signal; listeners are told the layer's index,
  // not the layer.
  const int index = GetLayerIndex();
  if (chosen)
    emit signalItemChoosed(index);
  else
    emit signalItemUnChoosed(index);
}

void ZnCGSubItem::SetCartoonPreView(bool on, bool global) {
  // Starting sets the state and sends its signal before the animations are told; stopping does so
  // after them. The preview state thus spans the whole time in which animations are being
  // switched.
  if (on) {
    {
      QMutexLocker lock(&mutex_);
      previewState_ = global ? ZnCG_NS::PreviewGlobal : ZnCG_NS::PreviewSelected;
    }
    emit signalBeginPreview();
  }
  ResetStatusImpl(on);
  QList<CartoonResource> entries;
  {
    QMutexLocker lock(&mutex_);
    // Working on a copy lets the animations be called without this lock, and keeps the loop valid
    // if the list changes meanwhile.
    entries = cartoons_;
  }
  for (const CartoonResource& entry : qAsConst(entries)) {
    if (entry.cartoon)
      entry.cartoon->slotParentPreView(on, global);
  }
  if (!on) {
    {
      QMutexLocker lock(&mutex_);
      previewState_ = ZnCG_NS::PreviewOff;
    }
    emit signalStopedPreview();
  }
}

// ---- texture ----

void ZnCGSubItem::ResetTexture(const QSize& size, bool renderTarget) {
  QMutexLocker lock(&mutex_);
  // An equal size and kind keeps the texture together with its content.
  if (size == textureSize_ && renderTarget == renderTarget_)
    return;
  // The old texture goes even when the new size is empty; the layer then has none and
  // LockFrameRecord yields no frame.
  texture_.reset();
  textureSize_ = size;
  renderTarget_ = renderTarget;
  if (size.width() >= 1 && size.height() >= 1)
    initD3d();
}

void ZnCGSubItem::AdoptTexture(ZnRender::TexturePtr texture) {
  QMutexLocker lock(&mutex_);
  // The size follows the texture, so InstallPicture can adopt one without calling ResetTexture.
  // Null leaves the layer without a texture and with the invalid size (-1, -1), as clearAll does.
  textureSize_ = texture ? texture->Size() : QSize();
  renderTarget_ = false;
  texture_ = std::move(texture);
}

// Caller holds the mutex.
void ZnCGSubItem::initD3d() {
  // A layer without a device can still be placed and stored, but it gets no texture from here.
  if (!device_)
    return;
  const auto usage =
      renderTarget_ ? ZnRender::TextureUsage::RenderTarget : ZnRender::TextureUsage::Dynamic;
  texture_ = device_->CreateTexture(textureSize_, usage, false);
  // A texture of another size is kept and merely logged, while textureSize_ goes on holding the
  // size asked for.
  if (texture_ && texture_->Size() != textureSize_) {
    ZNCG_LOG_WARNING("WARNING!This gpu dont support non2pow type!");
  }
}

void ZnCGSubItem::WriteTexture(const QImage& image) {
  QMutexLocker lock(&mutex_);
  // Without a texture the picture is dropped silently, so ResetTexture has to come first when the
  // size has changed.
  if (!texture_ || !device_)
    return;
  // Layer textures hold straight alpha; a premultiplied picture would have
  // its soft edges darkened twice when drawn.
  const QImage pixels = image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image.convertToFormat(QImage::Format_ARGB32)
                            : image;
  if (!device_->WriteTexture(texture_.get(), pixels))
    ZNCG_LOG_WARNING("texture lock failed!!!!!!");
}

bool ZnCGSubItem::WriteTexture(ZnRender::Texture* source, const QRect* sourceRect) {
  QMutexLocker lock(&mutex_);
  if (!texture_ || !device_ || !source)
    return false;
  // No rect means the whole source. The target is the layer's whole texture, whatever the size of
  // the part taken.
  const QRect from = sourceRect ? *sourceRect : QRect(QPoint(0, 0), source->Size());
  device_->CopyTexture(source, from, texture_.get(), QRect(QPoint(0, 0), texture_->Size()));
  return true;
}

// ---- per frame ----

ZnCG_NS::ZnCGItemImage ZnCGSubItem::GetCGimageBylock(ZnCG_NS::ZnCGItemImage item) {
  // The result is dropped, so the caller has to judge by the texture: when it is set the lock is
  // still held and ReleaseImageLock must follow; when it is null the lock is already gone.
  LockFrameRecord(item);
  return item;
}

bool ZnCGSubItem::LockFrameRecord(ZnCG_NS::ZnCGItemImage& item, bool refresh) {
  // Locked by hand because a successful call returns with the lock held, which a QMutexLocker
  // would release.
  mutex_.lock();
  const qint64 tick = item.time;
  // The end of the span is summed in 32 bits, as stored layers expect.
  const qint64 endMs = qint32(quint32(delayMs_) + quint32(durationMs_));
  // With a delay of 1000 and a duration of 5000, the layer shows from tick 1000 to 6000, both
  // included. keepLast_ lets it stay after that, and a looping layer has no end.
  const bool hidden = showModel_ != ZnCG_NS::SubItemShow || tick < delayMs_ ||
                      (!IsLoop() && !keepLast_ && tick > endMs);
  if (!hidden) {
    const qint64 localMs = qMax<qint64>(0, tick - delayMs_);
    item.time = localMs;
    // The texture is tested after the refresh, which may have made or replaced it. With refresh
    // false the texture is used as it stands.
    if ((!refresh || RefreshTextureByLock(localMs)) && texture_) {
      item.angle = angle_;
      // A transparency of 25 gives an opacity of 0.75, and 100 gives 0.
      item.opacity = 1.0 - transparency_ / 100.0;
      // A bare pointer, good only while the lock is held, since another thread could otherwise
      // replace the texture.
      item.texture = texture_.get();
      item.displayRect = QRectF(normalPos_, normalSize_);
      // Same corner as displayRect but in the texture's own size, so the two differ for a scaled
      // layer, such as a 1920 by 1080 picture shown at 960 by 540.
      item.textureRect = QRectF(normalPos_, QSizeF(textureSize_));
      // The refresh saw the time since the delay; the animations are chosen by the tick as it came
      // in.
      item.time = tick;
      applyCartoon(item);
      return true;
    }
  }
  mutex_.unlock();
  item.texture = nullptr;
  return false;
}

// Caller holds the mutex: the animation whose span holds the record's time.
void ZnCGSubItem::applyCartoon(ZnCG_NS::ZnCGItemImage& item) {
  qint64 t = item.time;
  for (int i = 0; i < cartoons_.size(); ++i) {
    const CartoonResource& entry = cartoons_.at(i);
    const bool last = i == cartoons_.size() - 1;
    // With lengths 1000 and 2000, a time of 1500 falls 500 into the second, while exactly 1000
    // still belongs to the first. A length of 0 ends the search: that animation takes whatever
    // time is left, and those after it are not reached.
    if (t > entry.length && entry.length != 0 && !last) {
      t -= entry.length;
      continue;
    }
    // Past the end of the last animation the time stays at its length, so its final state holds:
    // with lengths 1000 and 2000, a time of 5000 becomes 2000.
    if (t > entry.length && entry.length != 0)
      t = entry.length;
    item.time = t;
    if (entry.cartoon)
      entry.cartoon->ApplyEffect(item);
    return;
  }
}

void ZnCGSubItem::ReleaseImageLock() {
  // Must run once for each LockFrameRecord that returned true, on the same thread, and not after
  // one that returned false.
  mutex_.unlock();
}

// ---- stored form ----

QJsonObject ZnCGSubItem::ObjectToJson() {
  QList<CartoonResource> entries;
  {
    QMutexLocker lock(&mutex_);
    // Copied so that the animations write themselves out without this lock being held.
    entries = cartoons_;
  }
  QJsonArray cartoonArray;
  for (const CartoonResource& entry : qAsConst(entries)) {
    if (entry.cartoon)
      cartoonArray.append(entry.cartoon->ObjectToJson());
  }

  QMutexLocker lock(&mutex_);
  // Has to come before handle_str is written: an image layer without a pool entry saves its file
  // there during this call and sets the handle. It runs with the lock held.
  const QJsonObject advanced = ObjectToJsonImpl();
  QJsonObject base;
  base.insert(QStringLiteral("Layer_Name"), layerName_);
  base.insert(QStringLiteral("Layer_Index"), layerIndex_);
  base.insert(QStringLiteral("type"), int(type_));
  base.insert(QStringLiteral("z"), z_);
  base.insert(QStringLiteral("x"), normalPos_.x());
  base.insert(QStringLiteral("y"), normalPos_.y());
  base.insert(QStringLiteral("width"), normalSize_.width());
  base.insert(QStringLiteral("height"), normalSize_.height());
  base.insert(QStringLiteral("show_model"), int(showModel_));
  base.insert(QStringLiteral("Transparency"), transparency_);
  base.insert(QStringLiteral("Angle"), angle_);
  base.insert(QStringLiteral("handle_str"),
              resourceHandle_ ? pool()->HandleToString(resourceHandle_) : QString());
  base.insert(QStringLiteral("Delay"), delayMs_);
  base.insert(QStringLiteral("Duration"), durationMs_);
  base.insert(QStringLiteral("KeepLast"), keepLast_);

  QJsonObject layer;
  layer.insert(QStringLiteral("CartoonArray"), cartoonArray);
  layer.insert(QStringLiteral("AdvancedSet"), advanced);
  layer.insert(QStringLiteral("BaseSet"), base);
  return layer;
}

void ZnCGSubItem::JsonToObject(const QJsonObject& layer) {
  const QJsonObject base = layer.value(QStringLiteral("BaseSet")).toObject();
  const QString named = base.value(QStringLiteral("handle_str")).toString();
  void* handle = pool()->StringToHandle(named);
  // Set before JsonToObjectImpl, which looks for the layer's media through this handle.
  SetResourceHandle(handle);
  // Media the file no longer holds (its resource part was damaged); the
  // layer type may still find them in its own settings.
  mediaFault_ = ZnCG_NS::MediaFault();
  if (!named.isEmpty() && !handle)
    mediaFault_.status = ZnCG_NS::MediaMissing;

  // Runs before the stored geometry is read, because it can set the size itself: an image layer
  // takes its picture's size. In the reverse order, a picture scaled to half its size would come
  // back at full size.
  JsonToObjectImpl(layer.value(QStringLiteral("AdvancedSet")).toObject());

  QMutexLocker lock(&mutex_);
  layerName_ = base.value(QStringLiteral("Layer_Name")).toString();
  // A type no layer has leaves the one this layer was made with.
  const int type = base.value(QStringLiteral("type")).toInt();
  if (ZnCG_NS::IsLayerType(type))
    type_ = ZnCG_NS::CSoureType(type);
  z_ = base.value(QStringLiteral("z")).toDouble();
  normalPos_ =
      QPointF(storedPixels(base, QStringLiteral("x")), storedPixels(base, QStringLiteral("y")));
  // Clocks and count timers size themselves from their text.
  if (type_ != ZnCG_NS::CSoureType_Timer && type_ != ZnCG_NS::CSoureType_Clock) {
    normalSize_ = QSizeF(storedPixels(base, QStringLiteral("width")),
                         storedPixels(base, QStringLiteral("height")));
  }
  const QJsonValue hide = base.value(QStringLiteral("hide"));
  if (!hide.isUndefined())
    showModel_ = hide.toBool() ? ZnCG_NS::SubItemShow : ZnCG_NS::SubItemHide;
  else
    // A value the file should not hold hides the layer, as any but 0 did.
    showModel_ = base.value(QStringLiteral("show_model")).toInt() == ZnCG_NS::SubItemShow
                     ? ZnCG_NS::SubItemShow
                     : ZnCG_NS::SubItemHide;
  transparency_ =
      std::fmod(base.value(QStringLiteral("Transparency")).toDouble(), kTransparencyModulus);
  angle_ = normaliseAngle(base.value(QStringLiteral("Angle")).toDouble());
  delayMs_ = base.value(QStringLiteral("Delay")).toInt();
  // A missing duration reads as -1, so the layer loops.
  durationMs_ = base.value(QStringLiteral("Duration")).toInt(-1);
  keepLast_ = base.value(QStringLiteral("KeepLast")).toBool();
  // A remainder between -361 and -360 is still negative after normaliseAngle has added 360: -360.5
  // arrives as -0.5 and becomes 359.5.
  if (angle_ < 0)
    angle_ += 360.0;
  // Position, size and angle were assigned directly, without the setters, so the outline has to be
  // brought up to date here.
  rebuildOutline();

  const QJsonArray cartoonArray = layer.value(QStringLiteral("CartoonArray")).toArray();
  for (const QJsonValue& element : cartoonArray) {
    // Made only now because an animation is built with the layer's rect. AddCartoonL locks again
    // and releases just its own hold, so its signal goes out with this method's lock still held.
    ZnCartoon* cartoon = AddCartoonL();
    if (!cartoon)
      break;
    cartoon->JsonToObject(element.toObject());
  }
  // One signal stands for the whole load, in place of one for each field.
  emitDataChanged(ZnCG_NS::CG_Update_LayerLoaded);
}

// ---- replacement ----

void ZnCGSubItem::DepriveLayerProperty(ZnCGSubItem& other) {
  if (&other == this)
    return;
  // Everything passes through locals, so this method does not hold both layers' locks together,
  // and two layers taking from each other at once cannot block one another.
  QList<CartoonResource> taken;
  std::vector<std::unique_ptr<ZnCartoon>> takenOwned;
  CartoonResource selected;
  double transparency, z, angle;
  QPointF normalPos, showPos;
  QPolygonF polygon;
  QSizeF normalSize;
  QString name;
  QTransform rotation;
  {
    QMutexLocker lock(&other.mutex_);
    transparency = other.transparency_;
    normalPos = other.normalPos_;
    showPos = other.showPos_;
    polygon = other.normalPolygon_;
    normalSize = other.normalSize_;
    name = other.layerName_;
    z = other.z_;
    angle = other.angle_;
    rotation = other.rotation_;
    taken = other.cartoons_;
    // Ownership moves while the list is copied: other still lists the animations, but from here on
    // they live as long as their new owner.
    takenOwned = std::move(other.ownedCartoons_);
    other.ownedCartoons_.clear();
    selected = other.selectedCartoon_;
  }

  // Outside the locked block, so that discarded animations are destroyed after the lock has been
  // released.
  std::vector<std::unique_ptr<ZnCartoon>> dropped;
  {
    QMutexLocker lock(&mutex_);
    dropped = std::move(ownedCartoons_);
    ownedCartoons_ = std::move(takenOwned);
    // Animations this layer owned and lists again stay its own.
    for (std::unique_ptr<ZnCartoon>& mine : dropped) {
      // This happens when the same layer is taken from twice: its list still names the animations,
      // but this layer has owned them since the first time.
      for (const CartoonResource& t : qAsConst(taken)) {
        // Once moved out, mine is null; without that test a second match could add an empty owner.
        if (mine && t.cartoon == mine.get())
          ownedCartoons_.push_back(std::move(mine));
      }
    }
    // Index, type, show state, timing, texture and pool entry are not taken over. Outline and
    // rotation come along with the rect and angle they were computed from, so no rebuild is
    // needed.
    transparency_ = transparency;
    normalPos_ = normalPos;
    showPos_ = showPos;
    normalPolygon_ = polygon;
    normalSize_ = normalSize;
    layerName_ = name;
    z_ = z;
    angle_ = angle;
    rotation_ = rotation;
    cartoons_ = taken;
    selectedCartoon_ = selected;
  }

  // The animations now report their changes to this layer, not the old one.
  for (const CartoonResource& entry : qAsConst(taken)) {
    if (!entry.cartoon)
      continue;
    disconnect(entry.cartoon, &ZnCartoon::signalArgChanged, &other,
               &ZnCGSubItem::SlotCartoonUpdate);
    // An animation taken earlier is already connected to this layer; a second connection would
    // handle each of its changes twice.
    connect(entry.cartoon, &ZnCartoon::signalArgChanged, this, &ZnCGSubItem::SlotCartoonUpdate,
            Qt::UniqueConnection);
  }
  // What is left in dropped goes here, outside the lock.
}
