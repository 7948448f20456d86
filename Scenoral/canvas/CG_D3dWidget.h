#pragma once

#include <platform/render/RenderDevice.h>

#include <QOpenGLWidget>

#include <memory>

// A private viewer of the rendering layer: an OpenGL view with a device of
// its own to compose what it shows. A press anywhere emits signalClicked.
class CG_D3dWidget : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit CG_D3dWidget(QWidget* parent = nullptr);
  ~CG_D3dWidget() override;

  // Makes the device; false when the rendering layer has none.
  bool initD3d();
  ZnRender::RenderDevice* getDevice() const { return device_.get(); }

 signals:
  void signalClicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  std::unique_ptr<ZnRender::RenderDevice> device_;
};
