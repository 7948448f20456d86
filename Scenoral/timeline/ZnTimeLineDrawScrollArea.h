#pragma once

#include <QScrollArea>

// The scroll area of the timeline's rows. It reports the timeline's keys
// (Left, Right, '=' and '-') once.
class ZnTimeLineDrawScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit ZnTimeLineDrawScrollArea(QWidget* parent = nullptr);

 signals:
  void SignalLeftOrRightKey(int step);
  void SignalPlusOrMinus(int step);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
