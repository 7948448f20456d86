#include "RenderView.h"

#include <platform/render/GLBackend.h>

namespace ZnCG_NS {

RenderView::RenderView(QWidget* parent) : QOpenGLWidget(parent) {}

RenderView::~RenderView() = default;

void RenderView::ShowFrame(ZnRender::TexturePtr frame, quint64 pass) {
  frame_ = std::move(frame);
  pass_ = pass;
  ++frames_;
  update();
  emit frameShown();
}

ZnRender::TexturePtr RenderView::CurrentFrame() const {
  return frame_;
}

void RenderView::paintGL() {
  const QSize pixels = size() * devicePixelRatioF();
  if (!frame_ || !ZnRender::GLBackend::DrawTextureToCurrentFramebuffer(frame_.get(), pixels)) {
    ZnRender::GLBackend::ClearCurrentFramebuffer(0xFF000000);
  }
}

}  // namespace ZnCG_NS
