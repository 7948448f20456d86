#pragma once

#include "GLTexture.h"
#include "RenderDevice.h"

#include <QHash>
#include <QRect>
#include <QSize>

#include <QtGui/qopengl.h>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;

namespace ZnRender {

class GLProgram;

// One device's OpenGL context on one thread, in the common share group,
// with the objects that are per context (framebuffers, vertex array) and
// the device's scene on that thread. Only ever current on its own thread.
class GLThreadContext {
 public:
  // The calling thread's context of the device, made current; made on first
  // use. Null when the thread cannot have one (no surface, no GL).
  static GLThreadContext* Current(quint64 deviceId);
  // The device is gone: its contexts on this thread go now, those on other
  // threads when those threads next render or end.
  static void ForgetDevice(quint64 deviceId);
  // Makes the calling thread's shared context current (for deleting shared
  // objects); false when the thread has none.
  static bool MakeAnyCurrent();
  // Contexts the calling thread holds, devices gone included until it next
  // renders.
  static int CountOnThisThread();

  ~GLThreadContext();
  GLThreadContext(const GLThreadContext&) = delete;
  GLThreadContext& operator=(const GLThreadContext&) = delete;

  QOpenGLFunctions_3_3_Core* F() const { return f_; }
  GLuint SceneFbo() const { return sceneFbo_; }
  GLuint ReadFbo() const { return readFbo_; }
  GLuint CopyFbo() const { return copyFbo_; }
  GLuint Sampler(const SamplerState& state);
  // Linear, clamped to the edge: sprites scale whole pictures.
  GLuint EdgeSampler();
  // Uploads vertices into the context's vertex buffer (position xyz, uv).
  void UploadVertices(const Vertex* vertices, int count);

  // Built-in programs of this context: sprites, tinted sprites and lines.
  GLuint SpriteProgram();
  GLuint TintedSpriteProgram();
  GLuint LineProgram();

  // The driver rasterizes on the CPU and keeps textures in process memory.
  bool SoftwareRenderer() const { return software_; }

  // Attaches texture to fbo (as GL_FRAMEBUFFER target binding kind).
  void Attach(GLenum binding, GLuint fbo, GLuint texture);

  // The scene of this device on this thread.
  std::shared_ptr<GLTextureObject> target;
  // The scene's clip, when clipped is set (an empty clip draws nothing).
  QRect clip;
  bool clipped = false;
  // Puts the scene's clip in force, or none outside a scene.
  void ApplyClip();
  // The device's program on this thread; null once it was destroyed.
  std::shared_ptr<GLProgram> Program() const { return program_.lock(); }
  void SetProgram(GLProgram* program);

 private:
  GLThreadContext() = default;
  bool init(QOffscreenSurface* surface);
  GLuint buildProgram(const char* vs, const char* fs);

  QOpenGLContext* context_ = nullptr;
  QOffscreenSurface* surface_ = nullptr;
  QOpenGLFunctions_3_3_Core* f_ = nullptr;
  GLuint sceneFbo_ = 0;
  GLuint readFbo_ = 0;
  GLuint copyFbo_ = 0;
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  int vboCapacity_ = 0;
  bool software_ = false;
  GLuint spriteProgram_ = 0;
  GLuint lineProgram_ = 0;
  GLuint tintedSpriteProgram_ = 0;
  QHash<quint64, GLuint> samplers_;
  GLuint edgeSampler_ = 0;
  std::weak_ptr<GLProgram> program_;

  friend class ThreadContexts;
};

}  // namespace ZnRender
