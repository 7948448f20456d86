/*
 * Converts between doubles and the integer positions that QSlider stores. The setters scale a
 * double up and the getters divide the position back, so a value can come back slightly nearer
 * zero: 1.23456 becomes position 12345 and reads as 1.2345. A position change, a drag included,
 * goes out as the double valueChanged through setValue(int).
 */
#include "ZnDoubleSlider.h"

namespace {
// The scaled value must fit an int, which limits value to about ±214748.
int toPosition(double value) {
  return static_cast<int>(value * ZnDoubleSlider::kFactor);
}
}  // namespace

ZnDoubleSlider::ZnDoubleSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("ZnDoubleSlider"));
  setSingleStep(1);
  setFocusPolicy(Qt::NoFocus);
  // The string form picks the int versions by signature, as both names are overloaded here.
  connect(this, SIGNAL(valueChanged(int)), this, SLOT(setValue(int)));
}

double ZnDoubleSlider::value() const {
  return QSlider::value() / kFactor;
}

double ZnDoubleSlider::minimum() const {
  return QSlider::minimum() / kFactor;
}

double ZnDoubleSlider::maximum() const {
  return QSlider::maximum() / kFactor;
}

void ZnDoubleSlider::setMinimum(double min) {
  QSlider::setMinimum(toPosition(min));
  emit rangeChanged(minimum(), maximum());
}

void ZnDoubleSlider::setMaximum(double max) {
  QSlider::setMaximum(toPosition(max));
  emit rangeChanged(minimum(), maximum());
}

void ZnDoubleSlider::setRange(double min, double max) {
  QSlider::setRange(toPosition(min), toPosition(max));
  emit rangeChanged(min, max);
}

void ZnDoubleSlider::setValue(int value) {
  emit valueChanged(value / kFactor);
}

void ZnDoubleSlider::setValue(double Value, bool BlockSignals) {
  blockSignals(BlockSignals);
  QSlider::setValue(toPosition(Value));
  if (!BlockSignals)
    emit valueChanged(Value);
  blockSignals(false);
}

void ZnDoubleSlider::setValue(double Value) {
  setValue(Value, false);
}
