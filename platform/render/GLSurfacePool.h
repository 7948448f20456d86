#pragma once

#include <QMutex>
#include <QSurfaceFormat>
#include <QVector>

class QOffscreenSurface;
class QOpenGLContext;

namespace ZnRender {

// Offscreen surfaces can only be made on the GUI thread, so threads that
// render without a window borrow one from this pool. The GUI thread fills it
// at engine start-up and tops it up whenever it renders itself.
class GLSurfacePool {
 public:
  static GLSurfacePool& instance();

  // The format of every context and surface of the rendering layer.
  static QSurfaceFormat Format();
  // The context all of ours share with: Qt's global share context when the
  // application made one, else a private root.
  QOpenGLContext* ShareRoot();

  // GUI thread only: makes spare surfaces until count are waiting.
  void Prepare(int count);
  // A surface for the calling thread: made at once on the GUI thread, else
  // taken from the pool, else asked of the GUI thread for a short while.
  // Null when none can be had.
  QOffscreenSurface* Acquire();
  void Release(QOffscreenSurface* surface);

  static bool IsGuiThread();
  // Run on the GUI thread when the application object goes away, before
  // the surfaces are destroyed (the contexts there must go first).
  static void SetShutdownHook(void (*hook)());

 private:
  GLSurfacePool() = default;
  QOffscreenSurface* makeSurface();
  void registerCleanupLocked();
  static void destroyAll();

  QMutex mutex_;
  QVector<QOffscreenSurface*> spare_;
  QOpenGLContext* root_ = nullptr;
  bool cleanupRegistered_ = false;
  void (*shutdownHook_)() = nullptr;
};

}  // namespace ZnRender
