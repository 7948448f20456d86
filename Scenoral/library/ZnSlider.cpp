/*
 * Keeps a slider and a number field in step. Whether the slider is dragged, set by code or moved
 * by a typed number, its double signal comes back to valueChanged, which rewrites the field and
 * passes the value on as valueChanged_s. Typing 1.23456 therefore reports 1.2345, if the slider
 * moved, and then 1.23456, and leaves 1.23 in the field.
 */
#include "ZnSlider.h"

#include "ZnDoubleSlider.h"

#include <ZnUIUtility/ZnLabel.h>
#include <ZnUIUtility/ZnLineEdit.h>

#include <QHBoxLayout>

ZnSlider::ZnSlider(int min, int max, const QString& unit, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ZnSlider"));
  slider_ = new ZnDoubleSlider(this);
  // The slider's signal also exists with an int, so the signature selects the double one.
  connect(slider_, SIGNAL(valueChanged(double)), this, SLOT(valueChanged(double)));
  slider_->setMinimum(double(min));
  slider_->setMaximum(double(max));

  lineEdit_ = new ZnLineEdit(this);
  connect(lineEdit_, &QLineEdit::editingFinished, this, &ZnSlider::editingFinished);
  lineEdit_->setAlignment(Qt::AlignCenter);
  lineEdit_->setText(QStringLiteral("0"));
  lineEdit_->setProperty("type", QStringLiteral("ZnSlider_m_lineEdit"));

  unitLabel_ = new ZnLabel(QStringLiteral("ZnSlider_unitLabel"), this);
  unitLabel_->resetDefaultObjectName();
  unitLabel_->setProperty("type", QStringLiteral("ZnSlider_unitLabel"));
  unitLabel_->setText(unit);

  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("ZnSlider_frame"));
  auto* frameLayout = new QHBoxLayout(frame);
  frameLayout->setSpacing(0);
  frameLayout->setContentsMargins(0, 0, 2, 0);
  frameLayout->addWidget(lineEdit_);
  frameLayout->addWidget(unitLabel_);

  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(5);
  layout->addWidget(slider_);
  layout->addWidget(frame);
}

// The field loses the focus while the widget base tears the children down,
// after this object is gone: it must not call back.
ZnSlider::~ZnSlider() {
  lineEdit_->disconnect(this);
}

double ZnSlider::value() const {
  return lineEdit_->text().toDouble();
}

void ZnSlider::setValue(double value) {
  if (lineEdit_->hasFocus())
    return;
  slider_->setValue(value, false);
}

void ZnSlider::valueChanged(double value) {
  lineEdit_->setText(QString::number(value, 'f', 2));
  emit valueChanged_s(value);
}

void ZnSlider::editingFinished() {
  slider_->setValue(lineEdit_->text().toDouble(), false);
}
