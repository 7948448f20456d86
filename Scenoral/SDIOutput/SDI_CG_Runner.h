#pragma once

#include <platform/ProcessObject.h>
#include <platform/render/RenderDevice.h>

#include <QImage>
#include <QJsonObject>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QThread>

#include <memory>
#include <vector>

class DeckLinkDeviceManager;
class ZnCG;

// Plays one page on the SDI output: snapshots it, switches the card's output
// on and renders a private copy of the page on a thread of its own at the
// card's frame rate, each frame over opaque white, scaled to the output size,
// read back and queued to the device manager.
//
// GUI thread: construction, Start, Stop, GetCurrentCG, StopRender. Renderer
// thread: run. The renderer's mutex is taken before the device manager's,
// never after it.
class SDI_CG_Runner : public QThread {
  Q_OBJECT

 public:
  static constexpr int kPageIndex = 20001;

  // Null once destroyed at exit.
  static SDI_CG_Runner* instance() {
    return ZnPlatform::ProcessObject<SDI_CG_Runner>::Get([] { return new SDI_CG_Runner; });
  }

  void Start(ZnCG* page);
  void Stop(ZnCG* page);
  ZnCG* GetCurrentCG();
  void StopRender();

 protected:
  void run() override;

 private:
  friend class ZnPlatform::ProcessObject<SDI_CG_Runner>;
  SDI_CG_Runner();
  ~SDI_CG_Runner() override;

  bool InitD3DSize();
  void ReleaseSurfaces();
  // One frame of the private page at tickMs into the card's queue.
  void renderFrame(ZnCG* page, qint64 tickMs);
  // The read-back picture for the next frame, not shared with a queued one.
  QImage* nextReadBack();
  // From any thread: the run could not put the page on air.
  void reportFailure(quint64 run);
  void onFailure(quint64 run);

  DeckLinkDeviceManager* manager_ = nullptr;  // outlives the renderer
  std::unique_ptr<ZnRender::RenderDevice> device_;

  QMutex mutex_;  // guards the current page, the snapshot and the run count
  QPointer<ZnCG> current_;
  bool playing_ = false;
  QMetaObject::Connection currentGone_;
  QJsonObject snapshot_;
  quint64 run_ = 0;  // counts starts, so a late failure report of an old run is ignored

  // Written before the thread starts, read by it.
  QSize outputSize_{-1, -1};
  int pageFps_ = 25;

  // Renderer thread.
  ZnRender::TexturePtr pageTarget_;    // the private page draws into it
  ZnRender::TexturePtr outputTarget_;  // output size, over white
  QSize surfaceSize_{-1, -1};
  std::vector<QImage> readBacks_;
  size_t nextReadBack_ = 0;
};
