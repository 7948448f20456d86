#pragma once

#include "ZnCGNamespace.h"
#include "ZnCG_global.h"

#include <platform/ProcessObject.h>
#include <platform/render/RenderDevice.h>

#include <QColor>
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
// view's size, which the view then shows.
//
// Lock order: render lock, then show lock, then page and layer locks.
class ZNCG_EXPORT RenderSystem : public QThread {
  Q_OBJECT

 public:
  static constexpr int kPassIntervalMs = 17;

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
    QList<QMetaObject::Connection> connections;
  };
  static constexpr int kShowTargets = 3;
  // What a preview frame showed: a pass whose preview would show the same
  // draws none.
  struct Shown {
    quint64 binding = 0;
    bool pages = false;
    quint64 output = 0;   // versions of the textures drawn
    quint64 overlay = 0;  // 0: not drawn
    quint64 drag = 0;     // 0: not drawn
    QRgb background = 0;
    bool operator==(const Shown& other) const;
  };

  friend class ZnPlatform::ProcessObject<RenderSystem>;
  RenderSystem();
  ~RenderSystem() override;

  void PaintOnce();
  // Whether the output lacks what the pages' textures hold now.
  bool outputStale() const;
  void compose();
  // Where the pages are composed: the only page when it has the output
  // size, else the output target.
  ZnRender::Texture* composedLocked() const;
  void initD3D();
  // Without the render lock: an edit on the GUI thread must not wait for a
  // whole pass.
  void markDirty();
  // A show target that neither the view nor a frame on its way holds; null
  // when the view is behind by every target.
  ZnRender::TexturePtr freeShowTargetLocked();
  void releaseShowLocked();
  // With the render and show locks held.
  Shown wouldShowLocked() const;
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
  QColor background_;
  bool dragging_ = false;
  ZnRender::TexturePtr dragTexture_;  // guarded by the render lock
  void* overlayHandle_ = nullptr;
  ZnRender::TexturePtr overlay_;
  ZnRender::TexturePtr showTargets_[kShowTargets];
  int nextShow_ = 0;
  int passInterval_ = kPassIntervalMs;
  Shown shown_;  // guarded by the show lock, with shownValid_
  bool shownValid_ = false;
  // Guarded by the render lock: a page left or the output was made again,
  // so the next pass composes even if no page drew.
  bool recompose_ = true;
  // Guarded by the render lock: someone holds the output's handle, so each
  // composition is copied into the output texture.
  bool outputWanted_ = false;
};

}  // namespace ZnCG_NS
