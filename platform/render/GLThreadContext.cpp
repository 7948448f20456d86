/*
 * Gives each device one OpenGL context per thread, made on first use in the common share group and
 * destroyed on the thread that owns it. GLThreadContext::Current finds the thread's
 * ThreadContexts, lets it drop contexts of devices that are gone, makes the wanted context current
 * and empties GLGarbage. ForgetDevice reaches other threads through the LiveThreads set and only
 * leaves them the id. Where both locks are taken, the LiveThreads mutex comes before goneMutex_.
 * The rest sets up and caches per-context GL objects, and needs that context to be current.
 */
#include "GLThreadContext.h"

#include "GLGarbage.h"
#include "GLProgram.h"
#include "GLSurfacePool.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSet>
#include <QThread>
#include <QVector>

#include <atomic>
#include <memory>
#include <unordered_map>

namespace ZnRender {

// Declared outside the unnamed namespace so that it is the same class GLThreadContext names as its
// friend.
class ThreadContexts;

namespace {

// x, y, z, u, v: init derives a stride of 5 * 4 = 20 bytes and puts the texture coordinates at
// byte 12.
constexpr int kFloatsPerVertex = 5;

const char kSpriteVs[] = R"(#version 330 core
layout(location = 0) in vec3 inPos;
layout(location = 1) in vec2 inTex;
out vec2 vTex;
void main() { vTex = inTex; gl_Position = vec4(inPos.xy, 0.0, 1.0); }
)";

// Sprites carry premultiplied colour: opacity scales all four channels.
const char kSpriteFs[] = R"(#version 330 core
in vec2 vTex;
uniform sampler2D Sampler0;
uniform float Opacity;
out vec4 fragColor;
void main() { fragColor = texture(Sampler0, vTex) * Opacity; }
)";

// Tinted sprites read straight alpha and write premultiplied colour.
const char kTintedSpriteFs[] = R"(#version 330 core
in vec2 vTex;
uniform sampler2D Sampler0;
uniform vec4 Tint;
out vec4 fragColor;
void main() {
  vec4 c = texture(Sampler0, vTex) * Tint;
  fragColor = vec4(c.rgb * c.a, c.a);
}
)";

const char kLineVs[] = R"(#version 330 core
layout(location = 0) in vec3 inPos;
void main() { gl_Position = vec4(inPos.xy, 0.0, 1.0); }
)";

const char kLineFs[] = R"(#version 330 core
uniform vec4 Color;
out vec4 fragColor;
void main() { fragColor = Color; }
)";

// Every thread's set of contexts, so that a device that goes away can tell
// the threads that hold a context of it.
struct LiveThreads {
  QMutex mutex;
  QSet<ThreadContexts*> threads;
};

LiveThreads& liveThreads() {
  static LiveThreads* live = new LiveThreads;
  return *live;
}

}  // namespace

// Every context of one thread, sharing one surface. Only its own thread
// uses the contexts; other threads only leave it the ids of devices that
// went away, and only ids of devices it holds a context of, so the list
// stays as short as the thread's own.
class ThreadContexts {
 public:
  ThreadContexts() {
    QMutexLocker lock(&liveThreads().mutex);
    liveThreads().threads.insert(this);
  }

  ~ThreadContexts() {
    // A thread that ended without finished (not a QThread of ours).
    if (endConnection_)
      QObject::disconnect(*endConnection_);
    {
      // Leaving the set comes first: ForgetDevice holds this mutex while it walks the set, so it
      // cannot call Schedule on an object whose members are going.
      QMutexLocker lock(&liveThreads().mutex);
      liveThreads().threads.remove(this);
    }
    Destroy();
  }

  // The sweep can leave no context current, so Current compares the current context only after
  // this returns. A missing surface is asked for again at the next call, while a failed init is
  // remembered in failed_.
  GLThreadContext* Get(quint64 deviceId) {
    if (hasGone_.load())
      sweep();
    auto it = contexts_.find(deviceId);
    if (it != contexts_.end())
      return it->second.get();
    if (failed_)
      return nullptr;
    if (!surface_) {
      surface_ = GLSurfacePool::instance().Acquire();
      if (!surface_)
        return nullptr;
    }
    std::unique_ptr<GLThreadContext> context(new GLThreadContext);
    if (!context->init(surface_)) {
      // A thread that cannot get GL once will not get it later either.
      failed_ = true;
      return nullptr;
    }
    GLThreadContext* raw = context.get();
    contexts_.emplace(deviceId, std::move(context));
    // held_ repeats the keys of contexts_ because Schedule runs on other threads and must not read
    // the map.
    QMutexLocker lock(&goneMutex_);
    held_.insert(deviceId);
    return raw;
  }

  // Drops the context at once, on the owning thread. ForgetDevice may just have scheduled the id
  // here as well, so it is taken off gone_; hasGone_ can stay set, and the next Get then sweeps an
  // empty list.
  void Forget(quint64 deviceId) {
    contexts_.erase(deviceId);
    QMutexLocker lock(&goneMutex_);
    held_.remove(deviceId);
    gone_.removeAll(deviceId);
  }

  // Any thread: the device is gone; its context here goes when this
  // thread next renders or ends.
  void Schedule(quint64 deviceId) {
    QMutexLocker lock(&goneMutex_);
    if (!held_.contains(deviceId) || gone_.contains(deviceId))
      return;
    gone_.append(deviceId);
    hasGone_.store(true);
  }

  GLThreadContext* Any() { return contexts_.empty() ? nullptr : contexts_.begin()->second.get(); }
  int Count() const { return int(contexts_.size()); }

  // A QThread cleans up Qt's per-thread state right after finished, before
  // thread-local objects go: contexts made current after that would leave
  // Qt's thread context behind. So they go when the thread finishes, and the
  // connection with them: a waiter returns once finished has run and may
  // destroy the QThread while this thread is still ending, before this
  // object goes.
  void EndWithThread() {
    QThread* thread = QThread::currentThread();
    if (!thread)
      return;
    // The lambda needs the connection, which exists only once connect has returned, so both share
    // it through a pointer. The direct connection runs Destroy on the ending thread, where the
    // contexts belong.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        thread, &QThread::finished, thread,
        [this, connection] {
          QObject::disconnect(*connection);
          Destroy();
        },
        Qt::DirectConnection);
    endConnection_ = connection;
  }

  // Can run twice, from finished and again from the destructor: the second time the map is empty
  // and Release ignores the null surface. Contexts go before the surface because their destructors
  // make them current on it.
  void Destroy() {
    // Without an application the platform is gone: leave the rest to exit.
    if (!QCoreApplication::instance())
      return;
    contexts_.clear();
    GLSurfacePool::instance().Release(surface_);
    surface_ = nullptr;
    QMutexLocker lock(&goneMutex_);
    held_.clear();
    gone_.clear();
    hasGone_.store(false);
  }

 private:
  // Takes the ids under the lock but destroys the contexts after it, so a thread in Schedule does
  // not wait for GL work.
  void sweep() {
    QVector<quint64> gone;
    {
      QMutexLocker lock(&goneMutex_);
      gone.swap(gone_);
      hasGone_.store(false);
      for (quint64 id : qAsConst(gone))
        held_.remove(id);
    }
    for (quint64 id : qAsConst(gone))
      contexts_.erase(id);
  }

  std::unordered_map<quint64, std::unique_ptr<GLThreadContext>> contexts_;
  QOffscreenSurface* surface_ = nullptr;
  bool failed_ = false;
  QMutex goneMutex_;       // guards held_ and gone_
  QSet<quint64> held_;     // devices with a context in contexts_
  QVector<quint64> gone_;  // of those, the devices that went away
  std::atomic<bool> hasGone_{false};
  std::shared_ptr<QMetaObject::Connection> endConnection_;
};

namespace {

// On the heap rather than thread-local, so that the shutdown hook can delete the set before the
// pool deletes its surfaces.
ThreadContexts*& mainThreadContexts() {
  static ThreadContexts* contexts = nullptr;
  return contexts;
}

void destroyMainThreadContexts() {
  delete mainThreadContexts();
  mainThreadContexts() = nullptr;
}

// The calling thread's contexts. The GUI thread's are destroyed when the
// application object goes; other threads' when the thread ends.
ThreadContexts* threadContexts() {
  if (GLSurfacePool::IsGuiThread()) {
    if (!mainThreadContexts()) {
      mainThreadContexts() = new ThreadContexts;
      GLSurfacePool::SetShutdownHook(&destroyMainThreadContexts);
    }
    return mainThreadContexts();
  }
  thread_local ThreadContexts contexts;
  thread_local bool hooked = false;
  if (!hooked) {
    hooked = true;
    contexts.EndWithThread();
  }
  return &contexts;
}

}  // namespace

GLThreadContext* GLThreadContext::Current(quint64 deviceId) {
  ThreadContexts* contexts = threadContexts();
  GLThreadContext* context = contexts->Get(deviceId);
  if (!context)
    return nullptr;
  if (QOpenGLContext::currentContext() != context->context_) {
    if (!context->context_->makeCurrent(context->surface_))
      return nullptr;
  }
  GLGarbage::instance().Collect();
  return context;
}

void GLThreadContext::ForgetDevice(quint64 deviceId) {
  {
    QMutexLocker lock(&liveThreads().mutex);
    for (ThreadContexts* contexts : qAsConst(liveThreads().threads))
      contexts->Schedule(deviceId);
  }
  // Without an application IsGuiThread is false even on the former GUI thread, so threadContexts
  // would return a different set from the one used for rendering.
  if (!QCoreApplication::instance())
    return;
  threadContexts()->Forget(deviceId);
}

int GLThreadContext::CountOnThisThread() {
  return threadContexts()->Count();
}

// Takes whichever context comes first in the map, as they all share the same objects, and makes no
// new one.
bool GLThreadContext::MakeAnyCurrent() {
  GLThreadContext* context = threadContexts()->Any();
  if (!context)
    return false;
  if (QOpenGLContext::currentContext() == context->context_)
    return true;
  return context->context_->makeCurrent(context->surface_);
}

// On failure f_ is left null, so the destructor skips the GL deletions and only deletes context_.
bool GLThreadContext::init(QOffscreenSurface* surface) {
  QOpenGLContext* root = GLSurfacePool::instance().ShareRoot();
  if (!root)
    return false;
  surface_ = surface;
  context_ = new QOpenGLContext;
  context_->setFormat(GLSurfacePool::Format());
  context_->setShareContext(root);
  if (!context_->create() || !QOpenGLContext::areSharing(context_, root))
    return false;
  if (!context_->makeCurrent(surface_))
    return false;
  f_ = context_->versionFunctions<QOpenGLFunctions_3_3_Core>();
  if (!f_ || !f_->initializeOpenGLFunctions()) {
    f_ = nullptr;
    return false;
  }
  const QByteArray renderer(reinterpret_cast<const char*>(f_->glGetString(GL_RENDERER)));
  software_ = renderer.contains("llvmpipe") || renderer.contains("softpipe") ||
              renderer.contains("Software Rasterizer");
  f_->glGenFramebuffers(1, &sceneFbo_);
  f_->glGenFramebuffers(1, &readFbo_);
  f_->glGenFramebuffers(1, &copyFbo_);
  f_->glGenVertexArrays(1, &vao_);
  f_->glGenBuffers(1, &vbo_);
  // The vertex array stays bound and remembers vbo_ with both attribute layouts, so UploadVertices
  // need not set them again. The line shader reads only attribute 0.
  f_->glBindVertexArray(vao_);
  f_->glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  f_->glEnableVertexAttribArray(0);
  f_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  f_->glEnableVertexAttribArray(1);
  f_->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(3 * sizeof(float)));
  // Premultiplied "over" for colour and alpha alike.
  f_->glEnable(GL_BLEND);
  f_->glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  // Half-opaque red (0.5, 0, 0, 0.5) over opaque white gives (0.5 + 1 * 0.5, 0.5, 0.5, 0.5 + 0.5)
  // = (1, 0.5, 0.5, 1).
  f_->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  f_->glDisable(GL_DEPTH_TEST);
  f_->glDisable(GL_CULL_FACE);
  f_->glDisable(GL_SCISSOR_TEST);
  f_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  f_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return true;
}

// Framebuffers and the vertex array belong to this context alone, so it must be current to delete
// them. target is released after this body; if that was the last reference, ~GLTextureObject
// passes the texture to GLGarbage.
GLThreadContext::~GLThreadContext() {
  if (context_ && f_ && context_->makeCurrent(surface_)) {
    for (GLuint sampler : samplers_)
      f_->glDeleteSamplers(1, &sampler);
    if (edgeSampler_)
      f_->glDeleteSamplers(1, &edgeSampler_);
    if (spriteProgram_)
      f_->glDeleteProgram(spriteProgram_);
    if (lineProgram_)
      f_->glDeleteProgram(lineProgram_);
    if (tintedSpriteProgram_)
      f_->glDeleteProgram(tintedSpriteProgram_);
    f_->glDeleteBuffers(1, &vbo_);
    f_->glDeleteVertexArrays(1, &vao_);
    const GLuint fbos[] = {sceneFbo_, readFbo_, copyFbo_};
    f_->glDeleteFramebuffers(3, fbos);
    f_->glFlush();
    context_->doneCurrent();
  }
  delete context_;
}

void GLThreadContext::SetProgram(GLProgram* program) {
  program_ = program ? program->weak_from_this() : std::weak_ptr<GLProgram>();
}

// One sampler per border colour and filter, kept until the context goes. The shift leaves the low
// 8 bits of the key to the filter, which must fit there to keep keys distinct.
GLuint GLThreadContext::Sampler(const SamplerState& state) {
  const quint64 key = (quint64(state.borderArgb) << 8) | quint64(state.filter);
  auto it = samplers_.constFind(key);
  if (it != samplers_.constEnd())
    return it.value();
  GLuint sampler = 0;
  f_->glGenSamplers(1, &sampler);
  const GLint filter = state.filter == SamplerState::Point ? GL_NEAREST : GL_LINEAR;
  f_->glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
  f_->glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
  f_->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  f_->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const unsigned int c = state.borderArgb;
  // GL takes red, green, blue, alpha, so ARGB 0x80FF0000 becomes about (1, 0, 0, 0.502).
  const GLfloat border[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                             (c & 0xFF) / 255.0f, ((c >> 24) & 0xFF) / 255.0f};
  f_->glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  samplers_.insert(key, sampler);
  return sampler;
}

GLuint GLThreadContext::EdgeSampler() {
  if (edgeSampler_)
    return edgeSampler_;
  f_->glGenSamplers(1, &edgeSampler_);
  f_->glSamplerParameteri(edgeSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  f_->glSamplerParameteri(edgeSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  f_->glSamplerParameteri(edgeSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  f_->glSamplerParameteri(edgeSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return edgeSampler_;
}

// The buffer only grows. After 80 bytes, an upload of 120 reallocates it and a later one of 40
// rewrites just the start. The attribute pointers stay valid because the buffer name does not
// change.
void GLThreadContext::UploadVertices(const Vertex* vertices, int count) {
  const int bytes = count * int(sizeof(Vertex));
  f_->glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  if (bytes > vboCapacity_) {
    f_->glBufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STREAM_DRAW);
    vboCapacity_ = bytes;
    return;
  }
  f_->glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices);
}

GLuint GLThreadContext::buildProgram(const char* vs, const char* fs) {
  auto compile = [this](GLenum type, const char* source) -> GLuint {
    GLuint shader = f_->glCreateShader(type);
    f_->glShaderSource(shader, 1, &source, nullptr);
    f_->glCompileShader(shader);
    GLint ok = 0;
    f_->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      f_->glDeleteShader(shader);
      return 0;
    }
    return shader;
  };
  GLuint v = compile(GL_VERTEX_SHADER, vs);
  GLuint p = compile(GL_FRAGMENT_SHADER, fs);
  if (!v || !p) {
    if (v)
      f_->glDeleteShader(v);
    if (p)
      f_->glDeleteShader(p);
    return 0;
  }
  GLuint program = f_->glCreateProgram();
  f_->glAttachShader(program, v);
  f_->glAttachShader(program, p);
  f_->glLinkProgram(program);
  // GL only marks attached shaders for deletion; they go with the program.
  f_->glDeleteShader(v);
  f_->glDeleteShader(p);
  GLint ok = 0;
  f_->glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    f_->glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Built at first use. A failed build leaves 0, so the next call builds again; the tinted and line
// programs work alike.
GLuint GLThreadContext::SpriteProgram() {
  if (!spriteProgram_)
    spriteProgram_ = buildProgram(kSpriteVs, kSpriteFs);
  return spriteProgram_;
}

// A texel (1, 1, 1, 0.5) with Tint (1, 0, 0, 0.5) gives c = (1, 0, 0, 0.25), written premultiplied
// as (0.25, 0, 0, 0.25).
GLuint GLThreadContext::TintedSpriteProgram() {
  if (!tintedSpriteProgram_)
    tintedSpriteProgram_ = buildProgram(kSpriteVs, kTintedSpriteFs);
  return tintedSpriteProgram_;
}

GLuint GLThreadContext::LineProgram() {
  if (!lineProgram_)
    lineProgram_ = buildProgram(kLineVs, kLineFs);
  return lineProgram_;
}

void GLThreadContext::ApplyClip() {
  if (!target || !clipped) {
    f_->glDisable(GL_SCISSOR_TEST);
    return;
  }
  f_->glEnable(GL_SCISSOR_TEST);
  // glScissor rejects a negative size and keeps the old box, so a width of -5 is passed as 0 and
  // nothing is drawn. The origin goes to GL as it is, without flipping y.
  f_->glScissor(clip.x(), clip.y(), qMax(0, clip.width()), qMax(0, clip.height()));
}

void GLThreadContext::Attach(GLenum binding, GLuint fbo, GLuint texture) {
  f_->glBindFramebuffer(binding, fbo);
  f_->glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

}  // namespace ZnRender
