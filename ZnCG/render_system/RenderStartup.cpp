// Runs when the engine library is loaded, before any application object
// exists: every OpenGL context joins one share group (the web engine needs
// it too). Devices come from the platform's OpenGL backend unless
// ZN_RENDER_BACKEND says otherwise.
#include <QCoreApplication>

namespace {

struct RenderStartup {
  RenderStartup() {
    if (!QCoreApplication::instance())
      QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  }
};

const RenderStartup renderStartup;

}  // namespace
