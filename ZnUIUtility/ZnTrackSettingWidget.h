#pragma once

#include <QList>
#include <QWidget>
#include <qwt_scale_draw.h>

#include "ZnUIUtility_global.h"

class ZnButton;
class ZnLabel;
class ZnScaleWidget;

// Panel for marking sign frames on a frame ruler and playing a frame counter
// over it. The owner keeps the list of signs and hands it back through
// updateData.
class ZNUIUTILITY_EXPORT ZnTrackSettingWidget : public QWidget {
  Q_OBJECT
 public:
  // The ruler always uses the top-scale alignment; the argument is not used.
  explicit ZnTrackSettingWidget(QwtScaleDraw::Alignment alignment = QwtScaleDraw::TopScale,
                                QWidget* parent = nullptr);

  // The ruler's current frame; the owner adds it to its list.
  int addSign();
  void updateData(const QList<int>& frames);
  void setEnableTrace(bool enable);

 signals:
  void signalAddSign();
  void updateSignProperty(int value);

 private slots:
  void valueChanged(int value);

 private:
  void initUi();

  ZnButton* m_addSign = nullptr;
  ZnButton* m_removeSign = nullptr;
  ZnButton* m_removeAllSign = nullptr;
  ZnScaleWidget* m_scaleWidget = nullptr;
  ZnLabel* m_frameLabel = nullptr;
};
