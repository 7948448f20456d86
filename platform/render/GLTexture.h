#pragma once

#include "RenderDevice.h"

#include <QMutex>

#include <QtGui/qopengl.h>

#include <atomic>
#include <memory>

namespace ZnRender {

// One texture of the share group. Several views (the creating device's and
// those opened by handle on other devices) hold it; the last one deletes it.
// Writers end with a fence; readers wait on it before they sample.
class GLTextureObject {
 public:
  GLTextureObject(GLuint id, const QSize& size, TextureUsage usage);
  ~GLTextureObject();
  GLTextureObject(const GLTextureObject&) = delete;
  GLTextureObject& operator=(const GLTextureObject&) = delete;

  GLuint Id() const { return id_; }
  QSize Size() const { return size_; }
  TextureUsage Usage() const { return usage_; }
  SharedHandle Handle() const { return handle_; }
  void SetHandle(SharedHandle handle) { handle_ = handle; }

  // Fences the commands given so far in the current context and flushes
  // them, so that other contexts can wait for them.
  void MarkWritten();
  // Waits until the last writer's commands are done when they were given
  // in another context (the same context keeps its own order).
  void WaitWritten();
  quint64 Version() const { return version_.load(); }

  // The zero fill of a new texture, put off until something uses it before
  // writes have covered it: a picture uploaded whole never needs it.
  void OweClear();
  // Rows [top, top + rows) are about to be written at full width; true when
  // no fill is owed or these rows continue the rows written from the top.
  bool CoverRows(int top, int rows);
  // Once, when the fill is owed and the caller must do it now: the first
  // row it covers (the rows above were written); -1 when nothing is owed.
  int TakeClear();

 private:
  GLuint id_;
  QSize size_;
  TextureUsage usage_;
  SharedHandle handle_ = nullptr;
  QMutex fenceMutex_;
  GLsync fence_ = nullptr;
  const void* writer_ = nullptr;  // the context that set the fence; compared only
  QMutex clearMutex_;
  bool clearOwed_ = false;
  int coveredRows_ = 0;  // rows written from the top while the fill is owed
  std::atomic<quint64> version_{NextTextureVersion()};
};

// A device's view of a texture object.
class GLTexture : public Texture {
 public:
  explicit GLTexture(std::shared_ptr<GLTextureObject> object)
      : Texture(object->Size(), object->Usage()), object_(std::move(object)) {}
  GLTextureObject* Object() const { return object_.get(); }
  quint64 Version() const override { return object_->Version(); }
  const std::shared_ptr<GLTextureObject>& SharedObject() const { return object_; }

  // Shared handles name texture objects process-wide.
  static SharedHandle Publish(const std::shared_ptr<GLTextureObject>& object);
  static std::shared_ptr<GLTextureObject> Lookup(SharedHandle handle);

 private:
  std::shared_ptr<GLTextureObject> object_;
};

}  // namespace ZnRender
