/*
 * Creates the view's render device on construction; calling initD3d again keeps the device that
 * already exists.
 */
#include "CG_D3dWidget.h"

#include <QMouseEvent>

CG_D3dWidget::CG_D3dWidget(QWidget* parent) : QOpenGLWidget(parent) {
  initD3d();
}

CG_D3dWidget::~CG_D3dWidget() = default;

bool CG_D3dWidget::initD3d() {
  if (!device_)
    device_ = ZnRender::RenderDevice::Create();
  return device_ != nullptr;
}

void CG_D3dWidget::mousePressEvent(QMouseEvent* e) {
  e->accept();
  emit signalClicked();
}
