#pragma once

#include "ZnCG_global.h"

#include <platform/render/RenderDevice.h>

#include <QColor>
#include <QMutex>
#include <QOpenGLWidget>

namespace ZnCG_NS {

// Shows the compositor's picture: the compositor draws each preview frame
// into a texture of the view's size on its own thread and hands it over
// (queued onto the GUI thread); the view draws it in paintGL. No pixels
// travel through system memory.
class ZNCG_EXPORT RenderView : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit RenderView(QWidget* parent = nullptr);
  ~RenderView() override;

  // The frame to show from now on, drawn by the compositor's pass number
  // pass (0 when unknown); repaints. GUI thread.
  void ShowFrame(ZnRender::TexturePtr frame, quint64 pass = 0);
  ZnRender::TexturePtr CurrentFrame() const;
  // Frames shown so far.
  int FrameCount() const { return frames_; }
  // The compositor's pass that drew the frame shown now.
  quint64 ShownPass() const { return pass_; }

 signals:
  void frameShown();

 protected:
  void paintGL() override;

 private:
  ZnRender::TexturePtr frame_;
  int frames_ = 0;
  quint64 pass_ = 0;
};

}  // namespace ZnCG_NS
