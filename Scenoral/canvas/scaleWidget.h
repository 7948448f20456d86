#pragma once

#include <QLine>
#include <QVector>
#include <QWidget>

namespace ZnScenoral {

// A pixel ruler along the canvas, 15 px thick: ticks every 10, 50 and 100
// shown pixels from the canvas's origin, labels in page pixels, and a dashed
// marker where the pointer is. Orientation 0 horizontal, otherwise vertical.
class scaleWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kThickness = 15;

  scaleWidget(int orientation, double ratio, QWidget* parent = nullptr);

  void setCGSize(QSize size);
  void setShowSize(QSize shown);
  void setOrigin(QPoint origin);

  double ratio() const { return ratio_; }
  int origin() const { return origin_; }
  QLine marker() const { return marker_; }
  const QVector<QLine>& largeTicks() const { return largeTicks_; }
  // The label of the k-th large tick.
  QString labelAt(int k) const;

 public slots:
  void slotUpdatePos(QPoint pos);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool horizontal() const { return orientation_ == 0; }
  int length() const { return horizontal() ? width() : height(); }
  void buildTicks(QVector<QLine>& ticks, int step, int tickLength);

  QVector<QLine> smallTicks_;
  QVector<QLine> middleTicks_;
  QVector<QLine> largeTicks_;
  double ratio_;
  QSize pageSize_{-1, -1};
  int orientation_;
  QLine marker_;
  int origin_ = 0;
};

}  // namespace ZnScenoral
