// Runs when the engine library is loaded, before any application object
// exists: every OpenGL context joins one share group (the web engine needs
// it too), and devices come from the OpenGL backend unless
// ZN_RENDER_BACKEND says otherwise.
#include <platform/render/GLBackend.h>

#include <QCoreApplication>

namespace {

struct RenderStartup {
  RenderStartup() {
    if (!QCoreApplication::instance())
      QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZnRender::GLBackend::Register();
  }
};

const RenderStartup renderStartup;

}  // namespace
