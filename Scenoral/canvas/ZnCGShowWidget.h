#pragma once

#include "ZnCGEditGlobalSetting.h"

#include <QPointer>
#include <QWidget>

class ZnCG;

namespace ZnCG_NS {
class RenderView;
}

// The canvas of the current page: shows what the compositor draws for the
// page on screen, at the page size times the zoom.
class ZnCGShowWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ZnCGShowWidget(QWidget* parent = nullptr);
  ~ZnCGShowWidget() override;

  void setCG(ZnCG* page);
  ZnCG* getCG() const { return page_; }
  void setRatio(double ratio);
  double getRatio() const { return ratio_; }
  void setSafeFrame(const SafeFrameSetting& frame) { safeFrame_ = frame; }
  SafeFrameSetting getSafeFrame() const { return safeFrame_; }
  ZnCG_NS::RenderView* view() const { return view_; }

 signals:
  void signalPos(QPoint pos);
  void signalSizeChanged(QSize size, double ratio);
  void signalClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitToPage();

  QPointer<ZnCG> page_;
  ZnCG_NS::RenderView* view_ = nullptr;
  double ratio_ = 1.0;
  SafeFrameSetting safeFrame_;
};
