#pragma once

#include <QSlider>

// A horizontal slider over doubles: the integer position is the value times
// 10000, truncated toward zero.
class ZnDoubleSlider : public QSlider {
  Q_OBJECT

 public:
  static constexpr double kFactor = 10000.0;

  explicit ZnDoubleSlider(QWidget* parent = nullptr);

  double value() const;
  double minimum() const;
  double maximum() const;
  void setMinimum(double min);
  void setMaximum(double max);
  void setRange(double min, double max);

 signals:
  void valueChanged(double Value);
  void rangeChanged(double Min, double Max);

 public slots:
  // Reached from the slider's own integer signal: reports the position as a
  // double. It does not move the slider.
  void setValue(int value);
  // Moves the slider; unless blocked, reports the position it took (when it
  // moved) and then Value itself.
  void setValue(double Value, bool BlockSignals);
  void setValue(double Value);
};
