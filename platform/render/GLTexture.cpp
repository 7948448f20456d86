/*
 * Tracks textures that several contexts and threads share: a process-wide handle table, a fence
 * for the last write, and the zero fill a new texture may still owe. A writer calls MarkWritten
 * after its commands, and a reader calls WaitWritten before it samples. The handle table holds
 * weak pointers, so a published handle does not keep its texture alive.
 */
#include "GLTexture.h"

#include "GLGarbage.h"

#include <QHash>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace ZnRender {
namespace {

struct HandleRegistry {
  QMutex mutex;
  QHash<quintptr, std::weak_ptr<GLTextureObject>> objects;
  quintptr next = 0x10000;
};

HandleRegistry& registry() {
  static HandleRegistry* r = new HandleRegistry;
  return *r;
}

}  // namespace

GLTextureObject::GLTextureObject(GLuint id, const QSize& size, TextureUsage usage)
    : id_(id), size_(size), usage_(usage) {}

GLTextureObject::~GLTextureObject() {
  if (handle_) {
    QMutexLocker lock(&registry().mutex);
    registry().objects.remove(reinterpret_cast<quintptr>(handle_));
  }
  GLGarbage::instance().DeleteSync(fence_);
  GLGarbage::instance().DeleteTexture(id_);
}

namespace {

// A reader never waits longer than this for a writer on another thread.
constexpr GLuint64 kFenceTimeoutNs = 2000000000ull;

}  // namespace

void GLTextureObject::MarkWritten() {
  version_.store(NextTextureVersion());
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context)
    return;
  QOpenGLExtraFunctions* f = context->extraFunctions();
  GLsync fence = f->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Without the flush the fence might not reach the GPU, and a wait in another context could run
  // into the timeout.
  f->glFlush();
  GLsync old = nullptr;
  {
    QMutexLocker lock(&fenceMutex_);
    old = fence_;
    fence_ = fence;
    writer_ = context;
  }
  if (old)
    f->glDeleteSync(old);
}

void GLTextureObject::WaitWritten() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context)
    return;
  // Held while waiting so that a writer cannot delete the fence under us.
  // A wait on the CPU: software rasterizers do not order work across
  // contexts by themselves.
  QMutexLocker lock(&fenceMutex_);
  if (!fence_ || writer_ == context)
    return;
  QOpenGLExtraFunctions* f = context->extraFunctions();
  // On a timeout or an error the fence stays, so the next reader in another context waits again.
  const GLenum result = f->glClientWaitSync(fence_, 0, kFenceTimeoutNs);
  if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED) {
    // Done for every later reader too.
    f->glDeleteSync(fence_);
    fence_ = nullptr;
    writer_ = nullptr;
  }
}

void GLTextureObject::OweClear() {
  QMutexLocker lock(&clearMutex_);
  clearOwed_ = true;
  coveredRows_ = 0;
}

// Only rows that join the block at the top count. With height 100, rows 0 to 39 set coveredRows_
// to 40; a write at top 60 then returns false and changes nothing, while 60 rows at top 40 reach
// 100 and cancel the fill.
bool GLTextureObject::CoverRows(int top, int rows) {
  QMutexLocker lock(&clearMutex_);
  if (!clearOwed_)
    return true;
  if (top > coveredRows_)
    return false;
  coveredRows_ = qMax(coveredRows_, top + rows);
  if (coveredRows_ >= size_.height())
    clearOwed_ = false;
  return true;
}

int GLTextureObject::TakeClear() {
  QMutexLocker lock(&clearMutex_);
  if (!clearOwed_)
    return -1;
  clearOwed_ = false;
  return coveredRows_;
}

SharedHandle GLTexture::Publish(const std::shared_ptr<GLTextureObject>& object) {
  QMutexLocker lock(&registry().mutex);
  // Handles come from a counter, not from an address: the first is 0x10000, the next 0x10010.
  const quintptr value = registry().next;
  registry().next += 0x10;
  registry().objects.insert(value, object);
  auto handle = reinterpret_cast<SharedHandle>(value);
  object->SetHandle(handle);
  return handle;
}

std::shared_ptr<GLTextureObject> GLTexture::Lookup(SharedHandle handle) {
  QMutexLocker lock(&registry().mutex);
  // An unknown handle yields an empty weak pointer and a dead object an expired one; both lock to
  // null.
  return registry().objects.value(reinterpret_cast<quintptr>(handle)).lock();
}

}  // namespace ZnRender
