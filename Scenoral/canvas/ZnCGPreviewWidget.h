#pragma once

#include "CG_D3dWidget.h"

#include <QImage>
#include <QSize>

// Shows one page as the engine last rendered it: the page's shared output
// over an optional background picture, composed on the GPU at the page's
// size and scaled into the view keeping its aspect ratio, with black bars
// where the view's shape differs. It never renders the page itself; the
// owner renders it (ZnCG::ProcessCartoon) and then calls update().
class ZnCGPreviewWidget : public CG_D3dWidget {
  Q_OBJECT

 public:
  explicit ZnCGPreviewWidget(QWidget* parent = nullptr);
  ~ZnCGPreviewWidget() override;

  // The page's size and its shared output (ZnCG::getSharedD3dHandle). Starts
  // over: the background goes too.
  void setSharedTexture(QSize size, void* shared);
  // A 32-bit picture of the page's size drawn under the page.
  void setBackgroundImage(QImage image);
  void releaseTextures();

  QSize previewSize() const { return previewSize_; }
  // The last composed picture, read back (tests).
  QImage grabComposed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void paintGL() override;

 private:
  void compose();

  ZnRender::TexturePtr pageTexture_;
  ZnRender::TexturePtr backgroundTexture_;
  // Stands where the page-sized swap chain stood: what the view shows.
  ZnRender::TexturePtr composed_;
  QSize previewSize_{-1, -1};
};
