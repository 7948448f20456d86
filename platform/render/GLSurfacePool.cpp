/*
 * Keeps spare offscreen surfaces for threads without a window, and the root context that anchors
 * the share group. A thread other than the GUI thread takes a spare, or queues a request to the
 * GUI thread and waits a bounded time. Release puts surfaces back, and destroyAll deletes the
 * spares when the application goes. One mutex guards the spare list, the root and the hook;
 * Prepare locks it itself, so its callers must not hold it.
 */
#include "GLSurfacePool.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSemaphore>
#include <QThread>

#include <memory>

namespace ZnRender {
namespace {

constexpr int kSpareSurfaces = 2;
// How long a window-less thread waits for the GUI thread to make a surface
// before it gives up (the GUI thread may be waiting on that thread).
constexpr int kSurfaceRequestMs = 2000;

}  // namespace

GLSurfacePool& GLSurfacePool::instance() {
  static GLSurfacePool* pool = new GLSurfacePool;  // lives until exit; cleaned by destroyAll
  return *pool;
}

QSurfaceFormat GLSurfacePool::Format() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(0);
  format.setStencilBufferSize(0);
  format.setAlphaBufferSize(8);
  return format;
}

bool GLSurfacePool::IsGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

QOpenGLContext* GLSurfacePool::ShareRoot() {
  if (QOpenGLContext* global = QOpenGLContext::globalShareContext())
    return global;
  QMutexLocker lock(&mutex_);
  if (root_)
    return root_;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return nullptr;
  auto root = std::make_unique<QOpenGLContext>();
  root->setFormat(Format());
  if (!root->create())
    return nullptr;
  // The root is never made current; it only anchors the share group.
  if (root->thread() != QCoreApplication::instance()->thread()) {
    // A QObject can only be moved by the thread it lives on, so the thread that made the root
    // hands it to the application's thread.
    root->moveToThread(QCoreApplication::instance()->thread());
  }
  root_ = root.release();
  registerCleanupLocked();
  return root_;
}

// Call with mutex_ held; the flag keeps destroyAll from being registered twice for one
// application.
void GLSurfacePool::registerCleanupLocked() {
  if (cleanupRegistered_)
    return;
  cleanupRegistered_ = true;
  qAddPostRoutine(&GLSurfacePool::destroyAll);
}

QOffscreenSurface* GLSurfacePool::makeSurface() {
  auto surface = new QOffscreenSurface;
  surface->setFormat(Format());
  surface->create();
  if (!surface->isValid()) {
    delete surface;
    return nullptr;
  }
  return surface;
}

void GLSurfacePool::Prepare(int count) {
  if (!IsGuiThread() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return;
  QMutexLocker lock(&mutex_);
  registerCleanupLocked();
  while (spare_.size() < count) {
    QOffscreenSurface* surface = makeSurface();
    if (!surface)
      return;
    spare_.append(surface);
  }
}

QOffscreenSurface* GLSurfacePool::Acquire() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return nullptr;
  if (IsGuiThread()) {
    Prepare(kSpareSurfaces);
    return makeSurface();
  }
  {
    QMutexLocker lock(&mutex_);
    if (!spare_.isEmpty())
      return spare_.takeLast();
  }
  // Ask the GUI thread, but never wait for it long: it may be waiting on us.
  auto done = std::make_shared<QSemaphore>();
  // The lambda shares the semaphore because it may run after the wait has timed out; the surfaces
  // it makes then stay in the pool for a later caller.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, done] {
        Prepare(kSpareSurfaces);
        done->release();
      },
      Qt::QueuedConnection);
  if (!done->tryAcquire(1, kSurfaceRequestMs))
    return nullptr;
  QMutexLocker lock(&mutex_);
  // Another thread may have taken the new surfaces between the release and this lock.
  return spare_.isEmpty() ? nullptr : spare_.takeLast();
}

void GLSurfacePool::Release(QOffscreenSurface* surface) {
  if (!surface)
    return;
  QMutexLocker lock(&mutex_);
  spare_.append(surface);
}

void GLSurfacePool::SetShutdownHook(void (*hook)()) {
  GLSurfacePool& pool = instance();
  QMutexLocker lock(&pool.mutex_);
  pool.shutdownHook_ = hook;
}

void GLSurfacePool::destroyAll() {
  GLSurfacePool& pool = instance();
  void (*hook)() = nullptr;
  {
    QMutexLocker lock(&pool.mutex_);
    hook = pool.shutdownHook_;
  }
  // Called without the lock: the hook deletes the GUI thread's contexts, whose surface comes back
  // through Release, which locks the same non-recursive mutex. That surface is then deleted with
  // the spares below.
  if (hook)
    hook();
  QMutexLocker lock(&pool.mutex_);
  qDeleteAll(pool.spare_);
  pool.spare_.clear();
  delete pool.root_;
  pool.root_ = nullptr;
  // Lets a later application object in the same process register the routine again.
  pool.cleanupRegistered_ = false;
}

}  // namespace ZnRender
