#pragma once

#include "RenderDevice.h"

#include <QRect>
#include <QSize>

namespace ZnRender {

// The OpenGL backend as the engine and the views see it, without any GL
// header.
class GLBackend {
 public:
  // Registers the backend under "opengl" for RenderDevice::Create; it is
  // there from the start, so this only puts it back. Safe to call again.
  static void Register();
  // GUI thread only: surfaces for threads that render without a window.
  static void PrepareSurfaces(int count);
  // Draws a texture (row 0 = top) over the whole framebuffer that is bound
  // in the calling thread's current context, scaled to viewport pixels;
  // for views that show a texture in their paint. False when there is no
  // current context of the share group or no texture.
  static bool DrawTextureToCurrentFramebuffer(Texture* texture, const QSize& viewport);
  // The same into target, a rectangle of the viewport (row 0 = top); the
  // rest of the framebuffer is left as it is.
  static bool DrawTextureToCurrentFramebuffer(Texture* texture, const QSize& viewport,
                                              const QRect& target);
  // Clears the framebuffer bound in the current context to argb.
  static void ClearCurrentFramebuffer(unsigned int argb);
};

}  // namespace ZnRender
