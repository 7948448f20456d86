#pragma once

#include "LayerBinding.h"

#include <ZnCG/ZnCGNamespace.h>

#include <QFrame>
#include <QList>
#include <QRectF>

class QButtonGroup;
class QCheckBox;
class QIntValidator;
class QLabel;
class ZnCG;
class ZnCGSubItem;
class ZnIntLineEdit;
class time_display_widget;

// The properties every layer has, for all selected layers of the current
// page at once: position, size, transparency, angle, timeline in and out
// point and duration, looping and keeping the last frame. Every edit is one
// undo command on the page's stack; the panel redraws from the layers.
class propertyBaseWidget : public QFrame {
  Q_OBJECT

 public:
  // Ids of the loop group's two boxes.
  enum LoopChoice { kLoopChoice = 1, kOnceChoice = 2 };

  explicit propertyBaseWidget(QWidget* parent = nullptr);

  void setCG(ZnCG* page);
  void setLayers(const QList<ZnCGSubItem*>& layers);
  void updateUI();

  QList<ZnCGSubItem*> layers() const { return binding_.layers(); }
  ZnCG* page() const { return binding_.page(); }
  QRectF panelRect() const { return rect_; }

  ZnIntLineEdit* xField() const { return x_; }
  ZnIntLineEdit* yField() const { return y_; }
  ZnIntLineEdit* widthField() const { return w_; }
  ZnIntLineEdit* heightField() const { return h_; }
  ZnIntLineEdit* alphaField() const { return alpha_; }
  ZnIntLineEdit* angleField() const { return angle_; }
  time_display_widget* inPointField() const { return in_; }
  time_display_widget* outPointField() const { return out_; }
  time_display_widget* durationField() const { return duration_; }
  QCheckBox* loopBox() const { return loop_; }
  QCheckBox* onceBox() const { return once_; }
  QCheckBox* keepLastBox() const { return keepLast_; }

 public slots:
  void detachModel(QObject* layer = nullptr);
  void clearCG();
  void slotDataUpdate(ZnCG_NS::CG_Update_Level level);
  void slotXYEditFinish();
  void slotWHEditFinish();
  void slotAlphaEditFinish();
  void slotAngleEditFinish();
  void slotDelayEditFinish(qlonglong value);
  void slotDurEditFinish(qlonglong value);
  void slotLoopClick(int id, bool b);
  void SlotKeepClick(int i);

 private:
  void buildLayout();
  void showLoopState(int state, bool anyLooping);
  // The shortest duration a layer can be given: one frame of the fields.
  qint64 oneFrameMs() const;

  LayerBinding<propertyBaseWidget, ZnCGSubItem> binding_;
  ZnIntLineEdit* x_;
  ZnIntLineEdit* y_;
  ZnIntLineEdit* w_;
  ZnIntLineEdit* h_;
  ZnIntLineEdit* alpha_;
  ZnIntLineEdit* angle_;
  QIntValidator* sizeValidator_;
  time_display_widget* in_;
  time_display_widget* out_;
  time_display_widget* duration_;
  QButtonGroup* loopGroup_;
  QCheckBox* loop_;
  QCheckBox* once_;
  QCheckBox* keepLast_;
  QRectF rect_;
};
