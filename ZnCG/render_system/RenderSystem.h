#pragma once

#include "DamageRegion.h"
#include "ZnCGNamespace.h"
#include "ZnCG_global.h"

#include <platform/ProcessObject.h>
#include <platform/render/RenderDevice.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QThread>

#include <atomic>
#include <memory>

class ZnCG;

namespace ZnCG_NS {

class RenderView;

// The engine's compositor: one thread that every 17 ms asks each registered
// page for its frame, composes the pages' shared outputs into one output
// texture of the output size, and draws the preview (background, scaled
// output, the host's overlay, the drag picture) into a texture of the
// view's size, which the view then shows. Only what changed is drawn again:
// the pages tell which pixels of their outputs they wrote, and the preview
// draws (and the view repaints) only those, as the view shows them.
//
// Lock order: render lock, then show lock, then page and layer locks; the
// request lock is held only to copy a few values.
class ZNCG_EXPORT RenderSystem : public QThread {
  Q_OBJECT

 public:
  static constexpr int kPassIntervalMs = 17;

  // How preview frames reach the view: as textures that the view draws with
  // OpenGL on the GUI thread, or as pixels read back on the compositor's
  // thread that the view paints without OpenGL. Init chooses pixels on a
  // software rasteriser, whose threads every context shares: drawing there
  // would keep the GUI thread waiting for the compositor's scenes.
  enum class PreviewPath { Textures, Pixels };

  static RenderSystem* Instance();
  // Unregisters page when the compositor exists, without making it: pages
  // call it as they go, so that no pass draws a freed page.
  static void ForgetPage(ZnCG* page);

  // Makes the device and output textures and starts the thread, once.
  void Init();
  // Stops the thread; it is not started again in this process.
  void Uninit();

  void AddToRender(ZnCG* page);
  void RemoveRender(ZnCG* page);
  void RemoveAllRender();

  // Binds the view the preview is shown in, its size and the shared handle
  // of the host's overlay texture (may be null).
  void SetShowWndHandle(RenderView* view, QSize size, void* overlayHandle);
  void ReleaseShowWnd();
  void ResizeShowWnd(QSize size);
  // The view shows part of the page: the output scaled to canvasSize, seen
  // from offset (the view's top-left in that scaled picture). Until called
  // after a binding the output is scaled to the view's own size.
  void SetShowViewport(QSize canvasSize, QPoint offset);
  PreviewPath GetPreviewPath() const { return previewPath_.load(); }
  // For tests on either path: views bound from now on get frames that way.
  void SetPreviewPath(PreviewPath path) { previewPath_.store(path); }
  void SetBackgroundColor(QColor color);
  void SetShowWndDraging(bool dragging);
  void StartPreview();
  void StopPreview();
  // The output's shared handle. The output texture is kept up to date from
  // the pass after the first ask on (until then no pass copies into it).
  void* GetTextureHandler();

  // How long the thread sleeps after a pass that took elapsedMs.
  static int SleepAfterPass(qint64 elapsedMs, int intervalMs);

  // What the compositor holds, for hosts and tests.
  bool IsRunning();
  int RenderCount();
  QSize OutputSize();
  // Passes ended so far, each after its SignalOutputUpdate: a pass that
  // began after a call has ended once this grew by two since the call.
  quint64 PassCount() const { return passes_.load(); }
  // Microseconds the last pass worked, its sleep not counted; set before the
  // pass's SignalOutputUpdate.
  qint64 LastPassUs() const { return lastPassUs_.load(); }
  // Passes begun so far; each frame shown carries its pass's number, so a
  // frame numbered above the count read after a call was drawn after it.
  quint64 PassesStarted() const { return started_.load(); }
  ZnRender::RenderDevice* Device() const { return device_.get(); }

 signals:
  void SignalOutputUpdate();
  void SignalTextureReset();

 public slots:
  void SlotResoultionChanged(QSize size);
  void SlotDataChanged(ZnCG_NS::CG_Update_Level level);
  void SlotCGFpsChanged(int fps);

 protected:
  void run() override;
  void Show();

 private:
  struct Entry {
    ZnCG* page = nullptr;
    ZnRender::TexturePtr opened;
    quint64 composedVersion = 0;  // of opened when last composed
    DamageRegion damage;          // written into opened, not composed yet
    QList<QMetaObject::Connection> connections;
  };
  static constexpr int kShowTargets = 3;
  // What a preview frame showed: a pass whose preview would show the same
  // draws none; what differs tells what to draw again.
  struct Shown {
    quint64 binding = 0;  // also changes with the viewport
    bool pages = false;
    quint64 output = 0;   // versions of the textures drawn
    quint64 overlay = 0;  // 0: not drawn
    quint64 drag = 0;     // 0: not drawn
    QRgb background = 0;
    bool operator==(const Shown& other) const;
  };
  // One frame on its way to the view or shown by it, and the view pixels
  // it lacks because later frames changed them.
  struct ShowSlot {
    ZnRender::TexturePtr target;       // the frame on the texture path
    std::shared_ptr<QImage> pixels;    // the frame on the pixel path
    DamageRegion stale;
    // Whether neither the view nor a frame on its way holds it.
    bool Free() const;
  };

  friend class ZnPlatform::ProcessObject<RenderSystem>;
  RenderSystem();
  ~RenderSystem() override;

  void PaintOnce();
  // Whether the output lacks what the pages' textures hold now.
  bool outputStale() const;
  // The output pixels the pages changed since the last composition.
  DamageRegion composeRegionLocked() const;
  bool compose();
  // Where the pages are composed: the only page when it has the output
  // size, else the output target.
  ZnRender::Texture* composedLocked() const;
  void initD3D();
  // Without the render lock: an edit on the GUI thread must not wait for a
  // whole pass.
  void markDirty();
  // A slot that neither the view nor a frame on its way holds; null when
  // the view is behind by every slot.
  ShowSlot* freeShowSlotLocked();
  // Makes the frames of a binding once; false without them.
  bool makeShowSlotsLocked();
  void dropShowSlotsLocked();
  void releaseShowLocked();
  // With the render and show locks held.
  Shown wouldShowLocked() const;
  // The view pixels that differ between what was shown and wanted.
  DamageRegion showDamageLocked(const Shown& wanted) const;
  // Where a rectangle of the output lands in the view.
  QRectF toViewLocked(const QRectF& outputRect) const;
  // The same with the pixels the scaling blends it into, whole.
  QRect viewDamageLocked(const QRect& outputRect) const;
  // Where a texture of the output's scale is drawn in the view.
  QRectF scaledLocked(const ZnRender::Texture* texture) const;
  bool drawPreviewLocked(ZnRender::Texture* target, const DamageRegion& region,
                         const Shown& wanted);
  void disconnectEntry(Entry& entry);

  std::unique_ptr<ZnRender::RenderDevice> device_;
  ZnRender::TexturePtr outputTarget_;
  ZnRender::TexturePtr outputTexture_;
  void* outputHandle_ = nullptr;
  // The render lock guards everything of the compositor above it and the
  // running flag; the show lock the fields after it, as marked.
  QList<Entry> entries_;
  QSize outputSize_;
  QMutex renderLock_;
  bool running_ = false;
  std::atomic<bool> dirty_{false};    // set from any thread, taken by the pass
  std::atomic<bool> preview_{false};  // no pass reads it
  std::atomic<quint64> passes_{0};
  std::atomic<qint64> lastPassUs_{0};
  std::atomic<quint64> started_{0};

  QMutex showLock_;
  // Frames posted for an earlier binding of the view are dropped on arrival.
  std::atomic<quint64> showBinding_{0};
  QPointer<RenderView> view_;
  QSize previewSize_;
  // What the GUI thread asks of the preview, taken by each pass: guarded by
  // the request lock, which nobody holds for long.
  struct Requests {
    QColor background;
    bool dragging = false;
    QSize canvasSize;  // the view shows the output scaled to this size...
    QPoint offset;     // ...from here
  };
  QMutex requestLock_;
  Requests requests_;
  Requests asked_;  // the pass's copy, show lock
  quint64 askedBinding_ = 0;  // the binding the copy was asked under
  ZnRender::TexturePtr dragTexture_;  // guarded by the render lock
  void* overlayHandle_ = nullptr;
  ZnRender::TexturePtr overlay_;
  ShowSlot slots_[kShowTargets];
  // The pixel path draws into this and reads the slots' stale pixels back.
  ZnRender::TexturePtr pixelTarget_;
  DamageRegion pixelTargetStale_;
  int nextShow_ = 0;
  int passInterval_ = kPassIntervalMs;
  Shown shown_;  // guarded by the show lock, with shownValid_
  bool shownValid_ = false;
  // View pixels changed since the last frame handed over (show lock).
  DamageRegion unshown_;
  // Guarded by the render lock: output pixels composed since the preview
  // last looked.
  DamageRegion composedDamage_;
  std::atomic<PreviewPath> previewPath_{PreviewPath::Textures};
  PreviewPath boundPath_ = PreviewPath::Textures;  // show lock
  // Guarded by the render lock: a page left or the output was made again,
  // so the next pass composes even if no page drew.
  bool recompose_ = true;
  // Guarded by the render lock: someone holds the output's handle, so each
  // composition is copied into the output texture.
  bool outputWanted_ = false;
};

}  // namespace ZnCG_NS
