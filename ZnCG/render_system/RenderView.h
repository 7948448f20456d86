#pragma once

#include "ZnCG_global.h"

#include <platform/render/RenderDevice.h>

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>

namespace ZnCG_NS {

// Shows the compositor's picture. The compositor draws each preview frame
// on its own thread and hands it over (queued onto the GUI thread) in one
// of two forms: a texture of the view's size, which a child OpenGL surface
// draws (no pixels travel through system memory), or pixels it read back,
// of which the view paints only the part that changed, without OpenGL. On
// the pixel path the view also paints its host's overlay over the frame.
class ZNCG_EXPORT RenderView : public QWidget {
  Q_OBJECT

 public:
  explicit RenderView(QWidget* parent = nullptr);
  ~RenderView() override;

  // The frame to show from now on, drawn by the compositor's pass number
  // pass (0 when unknown); repaints. GUI thread.
  void ShowFrame(ZnRender::TexturePtr frame, quint64 pass = 0);
  // The same as pixels of the view's size, of which the view region changed
  // differs from the frame shown before.
  void ShowPixels(std::shared_ptr<const QImage> frame, const QRegion& changed, quint64 pass = 0);
  ZnRender::TexturePtr CurrentFrame() const;
  std::shared_ptr<const QImage> CurrentPixels() const;
  // A premultiplied picture of the view's size painted over the pixels,
  // owned by the caller, which keeps it until it sets another or null.
  void SetOverlay(const QImage* overlay);
  // The overlay's pixels in rect changed, or it was hidden or shown again.
  void OverlayChanged(const QRect& rect);
  void SetOverlayShown(bool shown);
  // Frames shown so far.
  int FrameCount() const { return frames_; }
  // The compositor's pass that drew the frame shown now.
  quint64 ShownPass() const { return pass_; }
  // The view pixels the last frame changed: all of them on the texture path.
  QRegion ChangedLast() const { return changed_; }

 signals:
  void frameShown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Surface;
  void shown(quint64 pass);
  void becomeWindow();

  Surface* surface_ = nullptr;  // the texture path's, made on its first frame
  ZnRender::TexturePtr frame_;
  std::shared_ptr<const QImage> pixels_;
  const QImage* overlay_ = nullptr;
  bool overlayShown_ = true;
  int frames_ = 0;
  quint64 pass_ = 0;
  QRegion changed_;
};

}  // namespace ZnCG_NS
