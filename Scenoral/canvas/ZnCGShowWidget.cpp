#include "ZnCGShowWidget.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <ZnCG/render_system/RenderView.h>

#include <QMouseEvent>
#include <QResizeEvent>

ZnCGShowWidget::ZnCGShowWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ZnCGShowWidget"));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  view_ = new ZnCG_NS::RenderView(this);
  // The canvas itself takes the mouse; the view only shows.
  view_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

ZnCGShowWidget::~ZnCGShowWidget() {
  ZnCG_NS::RenderSystem::Instance()->ReleaseShowWnd();
}

void ZnCGShowWidget::setCG(ZnCG* page) {
  page_ = page;
  fitToPage();
}

void ZnCGShowWidget::setRatio(double ratio) {
  if (!(ratio > 0))
    return;
  ratio_ = ratio;
  fitToPage();
}

void ZnCGShowWidget::fitToPage() {
  if (!page_)
    return;
  const QSize shown = page_->getCGResolution() * ratio_;
  if (shown.isEmpty())
    return;
  setFixedSize(shown);
  emit signalSizeChanged(shown, ratio_);
}

void ZnCGShowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(rect());
  ZnCG_NS::RenderSystem::Instance()->SetShowWndHandle(view_, event->size(), nullptr);
}

void ZnCGShowWidget::mousePressEvent(QMouseEvent* event) {
  emit signalClicked();
  QWidget::mousePressEvent(event);
}

void ZnCGShowWidget::mouseMoveEvent(QMouseEvent* event) {
  emit signalPos(event->pos());
  QWidget::mouseMoveEvent(event);
}
