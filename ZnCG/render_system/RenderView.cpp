/*
 * Shows a frame in one of two ways and switches between them on demand: a texture goes to a child
 * OpenGL surface that draws it, while an image is copied to the widget in paintEvent. Taking a
 * frame of one kind drops the frame of the other, and as long as the surface exists paintEvent
 * leaves the drawing to it. Both ways end by storing the pass and the count before the signal is
 * emitted, so its receivers read the new values.
 */
#include "RenderView.h"

#include <platform/render/GLBackend.h>

#include <QOpenGLWidget>
#include <QPaintEvent>
#include <QPainter>

namespace ZnCG_NS {

// Draws the texture path's frames with OpenGL.
class RenderView::Surface : public QOpenGLWidget {
 public:
  explicit Surface(RenderView* view) : QOpenGLWidget(view), view_(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintGL() override {
    const QSize pixels = size() * devicePixelRatioF();
    ZnRender::Texture* frame = view_->frame_.get();
    if (!frame || !ZnRender::GLBackend::DrawTextureToCurrentFramebuffer(frame, pixels))
      ZnRender::GLBackend::ClearCurrentFramebuffer(0xFF000000);
  }

 private:
  RenderView* view_;
};

RenderView::RenderView(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted from the frame.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

RenderView::~RenderView() = default;

void RenderView::ShowFrame(ZnRender::TexturePtr frame, quint64 pass) {
  pixels_.reset();
  frame_ = std::move(frame);
  if (!surface_) {
    surface_ = new Surface(this);
    surface_->setGeometry(rect());
    surface_->show();
  }
  surface_->update();
  changed_ = QRegion(rect());
  shown(pass);
}

void RenderView::ShowPixels(std::shared_ptr<const QImage> frame, const QRegion& changed,
                            quint64 pass) {
  frame_.reset();
  if (!testAttribute(Qt::WA_NativeWindow))
    becomeWindow();
  // The caller's region is relative to the frame shown before, so it is of use only when that
  // frame was an image painted here. After a texture frame, on the first image, or with a null or
  // wrongly sized one, the whole view is repainted. This must be worked out before pixels_ and
  // surface_ change below.
  const bool whole = !pixels_ || surface_ || !frame || frame->size() != size();
  pixels_ = std::move(frame);
  if (surface_) {
    delete surface_;
    surface_ = nullptr;
  }
  changed_ = whole ? QRegion(rect()) : changed;
  update(changed_);
  shown(pass);
}

// Pixels reach the screen through a window of the view's own: the window's
// other widgets are then never composed again for a preview frame.
void RenderView::becomeWindow() {
  // Set first, because asking for a native window may create it at once, and the view's ancestors
  // would then become native too.
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_NativeWindow);
}

void RenderView::shown(quint64 pass) {
  pass_ = pass;
  ++frames_;
  emit frameShown();
}

ZnRender::TexturePtr RenderView::CurrentFrame() const {
  return frame_;
}

std::shared_ptr<const QImage> RenderView::CurrentPixels() const {
  return pixels_;
}

void RenderView::SetOverlay(const QImage* overlay) {
  overlay_ = overlay;
  update();
}

void RenderView::OverlayChanged(const QRect& rect) {
  if (overlayShown_)
    update(rect);
}

void RenderView::SetOverlayShown(bool shown) {
  if (shown == overlayShown_)
    return;
  overlayShown_ = shown;
  update();
}

void RenderView::paintEvent(QPaintEvent* event) {
  if (surface_)
    return;
  QPainter painter(this);
  const QRect dirty = event->rect();
  // After a resize the old image no longer fits; black shows until a frame of the new size
  // arrives.
  if (!pixels_ || pixels_->size() != size()) {
    painter.fillRect(dirty, Qt::black);
    return;
  }
  // Plain copies of what changed: the frame is opaque.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& rect : event->region())
    painter.drawImage(rect.topLeft(), *pixels_, rect);
  if (!overlay_ || !overlayShown_ || overlay_->size() != size())
    return;
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  for (const QRect& rect : event->region())
    painter.drawImage(rect.topLeft(), *overlay_, rect);
}

void RenderView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (surface_)
    surface_->setGeometry(rect());
}

}  // namespace ZnCG_NS
