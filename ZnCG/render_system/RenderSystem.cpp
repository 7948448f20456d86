/*
 * Composes the registered pages into one output texture on a thread of its own and hands preview
 * frames to the bound view. Each pass of run() lets the pages draw, composes the parts they
 * damaged, draws what the view lacks into a free frame of a ring and posts that frame to the view
 * by a queued call. renderLock_ guards the pages and the output, showLock_ the view binding and
 * the ring, requestLock_ what callers ask of the next frame; where they nest, they are taken in
 * that order. Init must have made the device before a page or a view is accepted.
 */
#include "RenderSystem.h"

#include "RenderView.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "ZnCGLog.h"

#include <platform/render/GLBackend.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>

namespace ZnCG_NS {
namespace {

// Threads that render without a window borrow surfaces made at start-up.
constexpr int kStartupSurfaces = 4;
// Stands in for the failing result code in the log lines.
constexpr unsigned int kFailureCode = 0x80004005;

}  // namespace

RenderSystem* RenderSystem::Instance() {
  return ZnPlatform::ProcessObject<RenderSystem>::Get([] {
    // The surface pool goes after the compositor at exit: its post routine
    // must be registered first, since they run in reverse order.
    ZnRender::GLBackend::PrepareSurfaces(0);
    return new RenderSystem;
  });
}

// Goes through IfMade rather than Instance, so that a page going away does not bring a compositor
// into being.
void RenderSystem::ForgetPage(ZnCG* page) {
  if (RenderSystem* system = ZnPlatform::ProcessObject<RenderSystem>::IfMade())
    system->RemoveRender(page);
}

RenderSystem::RenderSystem() = default;

// Uninit comes first and waits for the thread, so no pass runs while the pages and the view are
// dropped.
RenderSystem::~RenderSystem() {
  Uninit();
  RemoveAllRender();
  ReleaseShowWnd();
}

// The rest of the interval after a pass; a negative time counts as 0. With an interval of 17, a
// pass of 5 ms leaves 12 ms to sleep, and one of 17 or 40 ms leaves 0, so the next pass starts at
// once.
int RenderSystem::SleepAfterPass(qint64 elapsedMs, int intervalMs) {
  const qint64 elapsed = qMax<qint64>(elapsedMs, 0);
  return elapsed < intervalMs ? int(intervalMs - elapsed) : 0;
}

void RenderSystem::Init() {
  // Surfaces for the thread must be made here, on the GUI thread.
  ZnRender::GLBackend::PrepareSurfaces(kStartupSurfaces);
  {
    QMutexLocker lock(&renderLock_);
    // A repeated call ends here, so the settings are not connected twice. When Create fails,
    // device_ stays null and a later call tries again.
    if (device_)
      return;
    const QString missing = ZnRender::RenderDevice::MissingBackend();
    if (!missing.isEmpty())
      ZNCG_LOG_ERROR("no rendering backend named %s", qPrintable(missing));
    device_ = ZnRender::RenderDevice::Create();
    if (!device_)
      return;
    // A software renderer sends the view images read back on the render thread, any other device
    // sends shared textures. Each binding copies the choice into boundPath_, which the passes go
    // by.
    previewPath_.store(device_->SoftwareRenderer() ? PreviewPath::Pixels : PreviewPath::Textures);
    initD3D();
    ZnCGGlobalSetting& settings = ZnCGGlobalSetting::instance();
    connect(&settings, &ZnCGGlobalSetting::signalCGSizeChanged, this,
            &RenderSystem::SlotResoultionChanged);
    connect(&settings, &ZnCGGlobalSetting::SignalCGFpsChanged, this,
            &RenderSystem::SlotCGFpsChanged);
    // Set before start(), because run() tests it before its first pass and would end at once on
    // false.
    running_ = true;
  }
  start(QThread::InheritPriority);
}

// The flag changes under renderLock_, so a pass in progress finishes first. The lock must be free
// again before wait(): run() takes it once more to see the flag, and holding it here would
// deadlock. quit() alone would not end the thread, since run() has no event loop.
void RenderSystem::Uninit() {
  {
    QMutexLocker lock(&renderLock_);
    running_ = false;
  }
  quit();
  wait();
}

// Called with renderLock_ held. On a failure or an empty size the remaining textures and the
// handle stay null, and PaintOnce then composes nothing. outputTarget_ is private to the
// compositor; outputTexture_ is the shared one whose handle GetTextureHandler gives out.
void RenderSystem::initD3D() {
  ZnCGGlobalSetting& settings = ZnCGGlobalSetting::instance();
  outputSize_ = QSize(settings.GetCGFileWidth(), settings.GetCGFileHeight());
  if (!device_ || outputSize_.isEmpty())
    return;
  outputTarget_ = device_->CreateTexture(outputSize_, ZnRender::TextureUsage::RenderTarget, false);
  if (!outputTarget_)
    return;
  outputTexture_ = device_->CreateTexture(outputSize_, ZnRender::TextureUsage::RenderTarget, true);
  if (!outputTexture_)
    return;
  outputHandle_ = device_->GetSharedHandle(outputTexture_);
}

// Holds renderLock_ for the drawing only and frees it for the signal and the sleep, which is when
// callers can add or remove pages. The timer restarts before the lock is taken, so time spent
// waiting for it counts as part of the pass.
void RenderSystem::run() {
  QElapsedTimer pass;
  pass.start();
  renderLock_.lock();
  while (running_) {
    started_.fetch_add(1);
    PaintOnce();
    Show();
    // Read and cleared in one step: a change marked after this point stays set for the next pass.
    // The signal itself waits until the lock is free, so a directly connected listener may call
    // functions that take renderLock_.
    const bool changed = dirty_.exchange(false);
    const int interval = passInterval_;
    renderLock_.unlock();
    lastPassUs_.store(pass.nsecsElapsed() / 1000);
    if (changed)
      emit SignalOutputUpdate();
    passes_.fetch_add(1);
    const int rest = SleepAfterPass(pass.elapsed(), interval);
    if (rest > 0)
      QThread::msleep(ulong(rest));
    pass.restart();
    renderLock_.lock();
  }
  renderLock_.unlock();
}

void RenderSystem::PaintOnce() {
  // Pages draw first: a page's frame is a scene of its own, which would end
  // the compositor's scene if it were open. An idle page draws nothing.
  for (Entry& entry : entries_) {
    // Pages draw and hand over their damage even when nothing can be composed; it adds up in the
    // entry until a composition succeeds.
    entry.page->ProcessChangedCartoon();
    entry.damage.Add(entry.page->TakeOutputDamage());
  }
  if (!outputTarget_ || !outputTexture_ || !outputStale())
    return;
  if (!compose())
    return;
  // Reached only after a successful composition. A failed one leaves the flag, versions and damage
  // as they were, so the next pass tries again with the same region.
  recompose_ = false;
  for (Entry& entry : entries_) {
    entry.composedVersion = entry.opened->Version();
    entry.damage.Clear();
  }
}

// Either sign is enough: reported damage, or a version that moved without any.
bool RenderSystem::outputStale() const {
  if (recompose_)
    return true;
  for (const Entry& entry : entries_) {
    if (entry.opened->Version() != entry.composedVersion || !entry.damage.IsEmpty())
      return true;
  }
  return false;
}

// The union of the pages' damage, cut to the output. It falls back to the whole output when
// recomposing is forced or when a page's texture changed without reported damage.
DamageRegion RenderSystem::composeRegionLocked() const {
  const QRect whole(QPoint(0, 0), outputSize_);
  if (recompose_)
    return DamageRegion(whole);
  DamageRegion region;
  for (const Entry& entry : entries_) {
    // Written by a caller that did not tell where.
    if (entry.opened->Version() != entry.composedVersion && entry.damage.IsEmpty())
      return DamageRegion(whole);
    region.Add(entry.damage);
  }
  return region.Intersected(whole);
}

// Picks the texture that holds the finished composition. One page of exactly the output size is
// used directly, which saves drawing it into outputTarget_; no page, several pages or another size
// go through outputTarget_, which may be null.
ZnRender::Texture* RenderSystem::composedLocked() const {
  if (entries_.size() == 1 && entries_.first().opened->Size() == outputSize_)
    return entries_.first().opened.get();
  return outputTarget_.get();
}

bool RenderSystem::compose() {
  const DamageRegion region = composeRegionLocked();
  const QRect whole(QPoint(0, 0), outputSize_);
  const bool all = region.Contains(whole);
  // A single page of the output size is the composition itself.
  ZnRender::Texture* composed = composedLocked();
  if (composed == outputTarget_.get()) {
    if (!device_->BeginScene(outputTarget_.get()))
      return false;
    for (const QRect& rect : region.Rects()) {
      // The clip limits both the clearing and the sprites to this rectangle, so the rest of the
      // last composition stays as it is.
      if (!all)
        device_->SetClip(rect);
      device_->Clear(0x00000000);
      // Pages are drawn from the top left corner at their own size in the order they were added,
      // so a later page covers an earlier one.
      for (const Entry& entry : qAsConst(entries_))
        device_->DrawSprite(entry.opened.get(), QRectF(QPointF(0, 0), entry.opened->Size()), 1.0f);
    }
    device_->EndScene();
  }
  // The preview draws the composition where it is: the copy is for the
  // holder of the output's handle only.
  if (outputWanted_) {
    for (const QRect& rect : region.Rects())
      device_->CopyTexture(composed, rect, outputTexture_.get(), rect);
  }
  // Collected for Show, which turns it into view damage and clears it in the same pass.
  composedDamage_.Add(region);
  return true;
}

// A count of one means that the view and the queued calls have let go of the frame. A slot with
// neither texture nor image is not free.
bool RenderSystem::ShowSlot::Free() const {
  // Only the ring hands frames out, so a count of one cannot grow behind
  // its back.
  return target ? target.use_count() == 1 : pixels && pixels.use_count() == 1;
}

// Searches from nextShow_ once around the ring and leaves nextShow_ at the slot found. Null means
// every frame is still held; Show then gives up for this pass and keeps the damage for a later
// one.
RenderSystem::ShowSlot* RenderSystem::freeShowSlotLocked() {
  for (int i = 0; i < kShowTargets; ++i) {
    const int slot = (nextShow_ + i) % kShowTargets;
    if (slots_[slot].Free()) {
      nextShow_ = slot;
      return &slots_[slot];
    }
  }
  return nullptr;
}

// Makes the ring as a whole or not at all, so looking at the first slot tells whether it exists.
// Called from Show with showLock_ held.
bool RenderSystem::makeShowSlotsLocked() {
  if (previewSize_.isEmpty())
    return false;
  if (slots_[0].target || slots_[0].pixels)
    return true;
  // Made on this thread: on the pixel path the GUI thread never renders.
  const bool pixels = boundPath_ == PreviewPath::Pixels;
  using ZnRender::TextureUsage;
  // On the texture path nothing is needed here and made starts out true; the pixel path needs one
  // target to draw into before its images are filled by read-back.
  bool made = !pixels || (pixelTarget_ = device_->CreateTexture(previewSize_,
                                                                TextureUsage::RenderTarget, false));
  for (ShowSlot& slot : slots_) {
    if (!made)
      break;
    if (pixels) {
      slot.pixels = std::make_shared<QImage>(previewSize_, QImage::Format_RGB32);
      made = !slot.pixels->isNull();
    } else {
      slot.target = device_->CreateTexture(previewSize_, TextureUsage::RenderTarget, true);
      made = slot.target != nullptr;
    }
    // A new frame holds no picture yet, so all of it has to be drawn before it is first shown.
    slot.stale = DamageRegion(QRect(QPoint(0, 0), previewSize_));
  }
  pixelTargetStale_ = DamageRegion(QRect(QPoint(0, 0), previewSize_));
  if (made)
    return true;
  ZNCG_LOG_ERROR("CreateAdditionalSwapChain failed! size =%d*%d,error code =%08x",
                 previewSize_.width(), previewSize_.height(), kFailureCode);
  dropShowSlotsLocked();
  // Not tried again until the next binding.
  previewSize_ = QSize();
  return false;
}

// Drops the ring's own references only: a frame that the view or a queued call still holds lives
// on until they release it.
void RenderSystem::dropShowSlotsLocked() {
  for (ShowSlot& slot : slots_) {
    slot.target.reset();
    slot.pixels.reset();
    slot.stale.Clear();
  }
  pixelTarget_.reset();
  pixelTargetStale_.Clear();
  nextShow_ = 0;
}

bool RenderSystem::Shown::operator==(const Shown& other) const {
  return binding == other.binding && pages == other.pages && output == other.output &&
         overlay == other.overlay && drag == other.drag && background == other.background;
}

// Describes the next frame by the versions of the textures it would draw, for comparison with the
// last one. A zero overlay or drag version means that part is left out, and drawPreviewLocked
// relies on this before it uses those pointers.
RenderSystem::Shown RenderSystem::wouldShowLocked() const {
  Shown shown;
  shown.binding = askedBinding_;
  shown.background = asked_.background.rgb() | 0xFF000000;
  shown.pages = !entries_.isEmpty();
  if (!shown.pages)
    return shown;
  const ZnRender::Texture* composed = outputTexture_ ? composedLocked() : nullptr;
  shown.output = composed ? composed->Version() : 0;
  // The host's overlay is hidden while the page on screen previews.
  if (overlay_ && entries_.first().page->GetPreviewStatus() == PreviewOff)
    shown.overlay = overlay_->Version();
  if (asked_.dragging && dragTexture_)
    shown.drag = dragTexture_->Version();
  return shown;
}

// Scales from output to canvas size, then subtracts the viewport's offset. With an output of
// 1920x1080, a canvas of 960x540 and an offset of (100, 50), the rectangle at (400, 200) sized
// 200x100 lands at (100, 50) sized 100x50. An empty output size scales by 1.
QRectF RenderSystem::toViewLocked(const QRectF& outputRect) const {
  const double sx = outputSize_.isEmpty() ? 1.0 : double(asked_.canvasSize.width()) / outputSize_.width();
  const double sy =
      outputSize_.isEmpty() ? 1.0 : double(asked_.canvasSize.height()) / outputSize_.height();
  return QRectF(outputRect.x() * sx - asked_.offset.x(), outputRect.y() * sy - asked_.offset.y(),
                outputRect.width() * sx, outputRect.height() * sy);
}

QRectF RenderSystem::scaledLocked(const ZnRender::Texture* texture) const {
  return toViewLocked(QRectF(QPointF(0, 0), texture->Size()));
}

QRect RenderSystem::viewDamageLocked(const QRect& outputRect) const {
  const QRectF mapped = toViewLocked(QRectF(outputRect));
  // Scaled drawing blends each view pixel from the texels around it.
  constexpr int kFilterReach = 2;
  // Rounded outwards, widened, then cut to the view. At half scale without offset, (101, 51) sized
  // 10x10 maps to (50.5, 25.5) sized 5x5, grows to (50, 25) sized 6x6 and ends as (48, 23) sized
  // 10x10.
  return mapped.toAlignedRect()
      .adjusted(-kFilterReach, -kFilterReach, kFilterReach, kFilterReach)
      .intersected(QRect(QPoint(0, 0), previewSize_));
}

// What differs from the last description, in view pixels. Changes of binding, background, overlay,
// drag picture or the presence of pages carry no place and cost the whole view; only composition
// damage is mapped rectangle by rectangle.
DamageRegion RenderSystem::showDamageLocked(const Shown& wanted) const {
  const DamageRegion whole(QRect(QPoint(0, 0), previewSize_));
  if (!shownValid_ || wanted.binding != shown_.binding || wanted.pages != shown_.pages ||
      wanted.background != shown_.background || wanted.overlay != shown_.overlay ||
      wanted.drag != shown_.drag)
    return whole;
  if (wanted.output == shown_.output && composedDamage_.IsEmpty())
    return DamageRegion();
  // The composition changed without telling where.
  if (composedDamage_.IsEmpty())
    return whole;
  DamageRegion damage;
  for (const QRect& rect : composedDamage_.Rects())
    damage.Add(viewDamageLocked(rect));
  return damage;
}

// Redraws only region and leaves the rest of target as it was, so region must cover everything
// target lacks. False means nothing was drawn, and the caller must keep its stale region.
bool RenderSystem::drawPreviewLocked(ZnRender::Texture* target, const DamageRegion& region,
                                     const Shown& wanted) {
  if (!target || !device_->BeginScene(target))
    return false;
  const bool all = region.Contains(QRect(QPoint(0, 0), previewSize_));
  ZnRender::Texture* composed = wanted.pages && outputTexture_ ? composedLocked() : nullptr;
  for (const QRect& rect : region.Rects()) {
    if (!all)
      device_->SetClip(rect);
    device_->Clear(wanted.background);
    if (composed)
      device_->DrawSprite(composed, scaledLocked(composed), 1.0f);
    // The overlay is drawn unscaled at the view's corner, while the composition and the drag
    // picture follow the viewport.
    if (wanted.pages && wanted.overlay)
      device_->DrawSprite(overlay_.get(), QRectF(QPointF(0, 0), overlay_->Size()), 1.0f);
    if (wanted.pages && wanted.drag)
      device_->DrawSprite(dragTexture_.get(), scaledLocked(dragTexture_.get()), 1.0f);
  }
  device_->EndScene();
  return true;
}

// Called with renderLock_ held. A pass that cannot draw or post loses nothing: the stale regions
// and unshown_ keep the damage until a later pass succeeds.
void RenderSystem::Show() {
  QMutexLocker show(&showLock_);
  if (!view_ || !makeShowSlotsLocked()) {
    // Nothing needs this damage later, because a new binding redraws the whole view.
    composedDamage_.Clear();
    return;
  }
  {
    QMutexLocker request(&requestLock_);
    // Requests and binding number are copied under one lock, as SetShowViewport changes both under
    // it. A frame of the old viewport thus carries the old number and is skipped on arrival.
    asked_ = requests_;
    askedBinding_ = showBinding_.load();
  }
  // Every frame of the ring and the view itself lack what changed since.
  const Shown wanted = wouldShowLocked();
  const DamageRegion damage = showDamageLocked(wanted);
  composedDamage_.Clear();
  // Recorded even if this pass posts no frame; the damage added to each region below makes up for
  // that.
  shown_ = wanted;
  shownValid_ = true;
  for (ShowSlot& slot : slots_)
    slot.stale.Add(damage);
  pixelTargetStale_.Add(damage);
  unshown_.Add(damage);
  // The view keeps showing its frame while nothing it shows changed.
  if (unshown_.IsEmpty())
    return;
  // A frame the view still shows is never drawn into again.
  ShowSlot* slot = freeShowSlotLocked();
  if (!slot)
    return;
  const bool pixels = boundPath_ == PreviewPath::Pixels;
  // The pixel path draws into one common target and reads back only what this slot lacks. That can
  // be more than was just drawn, since a slot misses the frames posted from the others.
  if (pixels) {
    if (!drawPreviewLocked(pixelTarget_.get(), pixelTargetStale_, wanted))
      return;
    pixelTargetStale_.Clear();
    for (const QRect& rect : slot->stale.Rects())
      device_->ReadBackRect(pixelTarget_.get(), rect, slot->pixels.get());
  } else if (!drawPreviewLocked(slot->target.get(), slot->stale, wanted)) {
    return;
  }
  slot->stale.Clear();
  // What changed since the last posted frame, which is what the view has to repaint. The slot's
  // own stale region is measured against that slot's older picture instead.
  QRegion changed;
  for (const QRect& rect : unshown_.Rects())
    changed += rect;
  unshown_.Clear();
  // Present: the view shows this frame; the next pass draws into another.
  nextShow_ = (nextShow_ + 1) % kShowTargets;
  // Posted through the compositor object, which outlives every view: a view
  // deleted or unbound meanwhile is skipped on arrival.
  QPointer<RenderView> view = view_;
  const quint64 binding = wanted.binding;
  const quint64 pass = started_.load();
  if (pixels) {
    // The reference captured by the call keeps the count above one, so the ring cannot reuse this
    // frame before the view lets go of it.
    std::shared_ptr<const QImage> frame = slot->pixels;
    QMetaObject::invokeMethod(
        this,
        [this, view, frame = std::move(frame), changed, binding, pass] {
          if (view && binding == showBinding_.load())
            view->ShowPixels(frame, changed, pass);
        },
        Qt::QueuedConnection);
    return;
  }
  // Held by the call for the same reason as the image above.
  ZnRender::TexturePtr frame = slot->target;
  QMetaObject::invokeMethod(
      this,
      [this, view, frame = std::move(frame), binding, pass] {
        if (view && binding == showBinding_.load())
          view->ShowFrame(frame, pass);
      },
      Qt::QueuedConnection);
}

void RenderSystem::markDirty() {
  dirty_.store(true);
}

// Ignores a null page, a page already in the list and calls made before the device exists. Both
// textures are opened before anything is changed, so a failure leaves the list and the drag
// texture untouched.
void RenderSystem::AddToRender(ZnCG* page) {
  if (!page || !device_)
    return;
  QMutexLocker lock(&renderLock_);
  for (const Entry& entry : qAsConst(entries_)) {
    if (entry.page == page)
      return;
  }
  // Opened as textures of the output size: a page whose textures have
  // another size (made before a resolution change) cannot be opened.
  auto open = [this](void* handle) -> ZnRender::TexturePtr {
    ZnRender::TexturePtr texture = device_->OpenSharedTexture(handle);
    return texture && texture->Size() == outputSize_ ? texture : nullptr;
  };
  ZnRender::TexturePtr opened = open(page->getSharedD3dHandle());
  ZnRender::TexturePtr drag = opened ? open(page->getSharedDragHandle()) : nullptr;
  if (!opened || !drag) {
    ZNCG_LOG_ERROR("CreateTexture cg shared texture failed! size =%d*%d,error code =%08x",
                   outputSize_.width(), outputSize_.height(), kFailureCode);
    return;
  }
  // There is one drag texture for all pages: that of the page added last.
  dragTexture_ = drag;
  Entry entry;
  entry.page = page;
  entry.opened = opened;
  entry.connections << connect(page, &ZnCG::signalDataChanged, this, &RenderSystem::SlotDataChanged)
                    << connect(page, &ZnCG::signalItemInserted, this, [this] { markDirty(); })
                    << connect(page, &ZnCG::signalItemMoved2, this, [this] { markDirty(); })
                    << connect(page, &ZnCG::signalItemAboutToBeRemoved, this,
                               [this] { markDirty(); });
  entries_.append(entry);
  dirty_ = true;
}

// Cuts the stored connections one by one, which covers the lambdas too.
void RenderSystem::disconnectEntry(Entry& entry) {
  for (const QMetaObject::Connection& connection : qAsConst(entry.connections))
    disconnect(connection);
  entry.connections.clear();
}

// Waits for a running pass to end; after it returns, no pass calls the page any more. An unknown
// page only marks the output dirty.
void RenderSystem::RemoveRender(ZnCG* page) {
  QMutexLocker lock(&renderLock_);
  for (int i = 0; i < entries_.size(); ++i) {
    if (entries_[i].page != page)
      continue;
    disconnectEntry(entries_[i]);
    dragTexture_.reset();
    entries_.removeAt(i);
    // The page's pixels are still in the composition, and no remaining page reports damage for
    // them.
    recompose_ = true;
    break;
  }
  dirty_ = true;
}

void RenderSystem::RemoveAllRender() {
  QMutexLocker lock(&renderLock_);
  for (Entry& entry : entries_)
    disconnectEntry(entry);
  entries_.clear();
  dragTexture_.reset();
  recompose_ = true;
  dirty_ = true;
}

// The old binding is released first, before showLock_ is taken, because ReleaseShowWnd takes it
// too. A null view therefore just unbinds. The viewport starts as the whole view without offset,
// and an overlay that cannot be opened leaves the view bound without one.
void RenderSystem::SetShowWndHandle(RenderView* view, QSize size, void* overlayHandle) {
  ReleaseShowWnd();
  if (!view || !device_)
    return;
  QMutexLocker show(&showLock_);
  view_ = view;
  boundPath_ = previewPath_.load();
  // The frames themselves are made by the next pass, on its thread.
  previewSize_ = size;
  {
    QMutexLocker request(&requestLock_);
    requests_.canvasSize = size;
    requests_.offset = QPoint();
  }
  if (!overlayHandle)
    return;
  overlay_ = device_->OpenSharedTexture(overlayHandle);
  if (overlay_) {
    overlayHandle_ = overlayHandle;
    return;
  }
  ZNCG_LOG_ERROR("CreateTexture pre shared texture failed! error code =%08x", kFailureCode);
}

void RenderSystem::ReleaseShowWnd() {
  QMutexLocker show(&showLock_);
  releaseShowLocked();
}

void RenderSystem::releaseShowLocked() {
  // A new number makes frames already queued for the old binding be skipped on arrival, and makes
  // the next Show redraw everything.
  showBinding_.fetch_add(1);
  overlay_.reset();
  overlayHandle_ = nullptr;
  dropShowSlotsLocked();
  unshown_.Clear();
  view_ = nullptr;
  previewSize_ = QSize();
}

// Binds the same view and overlay again at the new size. The lock is freed first since
// SetShowWndHandle takes it itself. Rebinding also resets the viewport, so a caller with its own
// canvas size or offset must set it again.
void RenderSystem::ResizeShowWnd(QSize size) {
  RenderView* view = nullptr;
  void* overlay = nullptr;
  {
    QMutexLocker show(&showLock_);
    if (size == previewSize_)
      return;
    view = view_;
    overlay = overlayHandle_;
  }
  SetShowWndHandle(view, size, overlay);
}

void RenderSystem::SetShowViewport(QSize canvasSize, QPoint offset) {
  QMutexLocker request(&requestLock_);
  if (canvasSize == requests_.canvasSize && offset == requests_.offset)
    return;
  requests_.canvasSize = canvasSize;
  requests_.offset = offset;
  // Frames of the old viewport are not shown; the next shows it all.
  showBinding_.fetch_add(1);
}

// Takes effect with the next pass, which sees the different colour and redraws the whole view.
void RenderSystem::SetBackgroundColor(QColor color) {
  QMutexLocker request(&requestLock_);
  requests_.background = color;
}

void RenderSystem::SetShowWndDraging(bool dragging) {
  QMutexLocker request(&requestLock_);
  requests_.dragging = dragging;
}

void RenderSystem::StartPreview() {
  preview_.store(true);
}

void RenderSystem::StopPreview() {
  preview_.store(false);
}

void* RenderSystem::GetTextureHandler() {
  QMutexLocker lock(&renderLock_);
  // Compositions are copied into the shared texture only from the first call on. Recomposing then
  // fills it completely, as later passes copy just the damaged parts.
  if (!outputWanted_) {
    outputWanted_ = true;
    recompose_ = true;
  }
  return outputHandle_;
}

void RenderSystem::SlotDataChanged(ZnCG_NS::CG_Update_Level level) {
  Q_UNUSED(level);
  markDirty();
}

// The old handle is given up here, so its holders must fetch the new one after SignalTextureReset;
// it is null if the textures could not be made.
void RenderSystem::SlotResoultionChanged(QSize size) {
  QMutexLocker lock(&renderLock_);
  if (size == outputSize_)
    return;
  outputTexture_.reset();
  outputHandle_ = nullptr;
  outputTarget_.reset();
  outputSize_ = size;
  // Reads the size from the settings again, and that value replaces the one just stored.
  initD3D();
  recompose_ = true;
  // Emitted with the render lock held: listeners must not call back into
  // render-locked operations.
  emit SignalTextureReset();
}

void RenderSystem::SlotCGFpsChanged(int fps) {
  // The pass interval stays 17 ms whatever the output frame rate.
  Q_UNUSED(fps);
}

// Needs both: running_ is already false while the thread finishes its last pass, and already true
// shortly before the thread starts.
bool RenderSystem::IsRunning() {
  QMutexLocker lock(&renderLock_);
  return running_ && isRunning();
}

int RenderSystem::RenderCount() {
  QMutexLocker lock(&renderLock_);
  return entries_.size();
}

QSize RenderSystem::OutputSize() {
  QMutexLocker lock(&renderLock_);
  return outputSize_;
}

}  // namespace ZnCG_NS
