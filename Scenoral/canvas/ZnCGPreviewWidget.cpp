/*
 * Composes one page picture over an optional background into an offscreen texture, then shows that
 * texture in an OpenGL view. setSharedTexture comes first, because it sets the size that the
 * background and the composed texture are made with. Each paint event composes first and then lets
 * paintGL draw the result.
 */
#include "ZnCGPreviewWidget.h"

#include <platform/render/GLBackend.h>

namespace {

constexpr unsigned int kBarColor = 0xFF000000;

}  // namespace

ZnCGPreviewWidget::ZnCGPreviewWidget(QWidget* parent) : CG_D3dWidget(parent) {
  // Without a page nothing is drawn and the view keeps what it showed.
  setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

ZnCGPreviewWidget::~ZnCGPreviewWidget() {
  releaseTextures();
}

// The old textures go before the checks, so a call without a device or with an empty size leaves
// nothing to draw.
void ZnCGPreviewWidget::setSharedTexture(QSize size, void* shared) {
  releaseTextures();
  ZnRender::RenderDevice* device = getDevice();
  if (!device || size.isEmpty())
    return;
  previewSize_ = size;
  composed_ = device->CreateTexture(size, ZnRender::TextureUsage::RenderTarget, false);
  pageTexture_ = device->OpenSharedTexture(shared);
}

// Needs the size from setSharedTexture; a null image just removes the background.
void ZnCGPreviewWidget::setBackgroundImage(QImage image) {
  backgroundTexture_.reset();
  ZnRender::RenderDevice* device = getDevice();
  if (!device || previewSize_.isEmpty() || image.isNull())
    return;
  backgroundTexture_ = device->CreateTexture(previewSize_, ZnRender::TextureUsage::Dynamic, false);
  // Drawn like every other picture here: premultiplied.
  if (backgroundTexture_)
    device->WriteTexture(backgroundTexture_.get(),
                         image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void ZnCGPreviewWidget::releaseTextures() {
  pageTexture_.reset();
  backgroundTexture_.reset();
  composed_.reset();
}

void ZnCGPreviewWidget::compose() {
  ZnRender::RenderDevice* device = getDevice();
  if (!device || !pageTexture_ || !composed_ || !device->BeginScene(composed_.get()))
    return;
  // Starts from transparent, so nothing of the previous composition shows through the page.
  device->Clear(0x00000000);
  const QRectF whole(QPointF(0, 0), QSizeF(previewSize_));
  if (backgroundTexture_)
    device->DrawSprite(backgroundTexture_.get(), whole, 1.0f);
  device->DrawSprite(pageTexture_.get(), whole, 1.0f);
  device->EndScene();
}

void ZnCGPreviewWidget::paintEvent(QPaintEvent* e) {
  // Composed on the device's own context, before the view's is made current.
  compose();
  CG_D3dWidget::paintEvent(e);
}

void ZnCGPreviewWidget::paintGL() {
  if (!pageTexture_ || !composed_)
    return;
  // The page keeps its shape: centred, with bars where the view's shape
  // differs.
  const QSize view = size() * devicePixelRatioF();
  // A 1920x1080 page in a 1000x1000 view becomes 1000x562 and sits at (0, 219), which leaves bars
  // above and below.
  const QSize fitted = previewSize_.scaled(view, Qt::KeepAspectRatio);
  const QRect target(QPoint((view.width() - fitted.width()) / 2,
                            (view.height() - fitted.height()) / 2),
                     fitted);
  if (target.size() != view)
    ZnRender::GLBackend::ClearCurrentFramebuffer(kBarColor);
  ZnRender::GLBackend::DrawTextureToCurrentFramebuffer(composed_.get(), view, target);
}

// Returns a null image when nothing can be read back; it does not compose by itself.
QImage ZnCGPreviewWidget::grabComposed() {
  QImage out;
  if (composed_ && getDevice())
    getDevice()->ReadBack(composed_.get(), &out);
  return out;
}
