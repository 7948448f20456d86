/*
 * Connects the OpenGL device to the rest of the program: it registers the device's factory,
 * prepares surfaces for threads without a window, and shows finished textures in whatever
 * framebuffer a view has bound. Drawing works in the caller's current context, not in a context of
 * the device, so that context must share objects with the pool's root context.
 */
#include "GLBackend.h"

#include "GLDevice.h"
#include "GLSurfacePool.h"
#include "GLTexture.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace ZnRender {

void GLBackend::Register() {
  RenderDevice::RegisterBackend(QStringLiteral("opengl"), [] { return GLDevice::Make(); });
}

void GLBackend::PrepareSurfaces(int count) {
  GLSurfacePool::instance().Prepare(count);
}

bool GLBackend::DrawTextureToCurrentFramebuffer(Texture* texture, const QSize& viewport) {
  return DrawTextureToCurrentFramebuffer(texture, viewport, QRect(QPoint(0, 0), viewport));
}

bool GLBackend::DrawTextureToCurrentFramebuffer(Texture* texture, const QSize& viewport,
                                                const QRect& target) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  // The cast gives null for a null texture and for a texture of another backend, and both are
  // refused below.
  auto* view = dynamic_cast<GLTexture*>(texture);
  if (!context || !view || viewport.isEmpty() || target.isEmpty())
    return false;
  QOpenGLContext* root = GLSurfacePool::instance().ShareRoot();
  // Texture ids mean something only inside one share group; elsewhere the same number could name
  // another texture.
  if (!root || !QOpenGLContext::areSharing(context, root))
    return false;
  GLTextureObject* object = view->Object();
  QOpenGLExtraFunctions* f = context->extraFunctions();
  // A view may paint into a framebuffer other than 0, so the bound one is asked for.
  GLint drawFbo = 0;
  f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
  GLuint readFbo = 0;
  f->glGenFramebuffers(1, &readFbo);
  object->WaitWritten();
  f->glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  f->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, object->Id(),
                            0);
  // The framebuffer's row 0 is the bottom of the view.
  const QSize size = object->Size();
  // In a viewport 600 high, a target at top 100 with height 200 gives top 500 and bottom 300. The
  // texture's row 0 goes to y 500, and the reversed y range makes the blit flip the picture.
  const int top = viewport.height() - target.top();
  const int bottom = top - target.height();
  f->glBlitFramebuffer(0, 0, size.width(), size.height(), target.left(), top,
                       target.left() + target.width(), bottom, GL_COLOR_BUFFER_BIT,
                       size == target.size() ? GL_NEAREST : GL_LINEAR);
  f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(drawFbo));
  f->glDeleteFramebuffers(1, &readFbo);
  return true;
}

void GLBackend::ClearCurrentFramebuffer(unsigned int argb) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context)
    return;
  QOpenGLFunctions* f = context->functions();
  f->glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                  (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
  f->glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace ZnRender
