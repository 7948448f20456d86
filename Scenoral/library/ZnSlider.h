#pragma once

#include <QFrame>

class ZnDoubleSlider;
class ZnLabel;
class ZnLineEdit;

// A slider with a number field and a unit beside it. The field shows the
// slider's value with two decimals; a number typed there moves the slider and
// is reported as typed, even beyond the slider's range.
class ZnSlider : public QFrame {
  Q_OBJECT

 public:
  ZnSlider(int min, int max, const QString& unit, QWidget* parent = nullptr);
  ~ZnSlider() override;

  // The number in the field; 0 when it holds none.
  double value() const;
  // Ignored while the field has the keyboard focus, so typing is not overwritten.
  void setValue(double value);

  ZnDoubleSlider* slider() const { return slider_; }
  ZnLineEdit* lineEdit() const { return lineEdit_; }
  ZnLabel* unitLabel() const { return unitLabel_; }

 signals:
  void valueChanged_s(double value);

 public slots:
  void valueChanged(double value);
  void editingFinished();

 private:
  ZnDoubleSlider* slider_ = nullptr;
  ZnLineEdit* lineEdit_ = nullptr;
  ZnLabel* unitLabel_ = nullptr;
};
