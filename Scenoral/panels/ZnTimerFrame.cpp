/*
 * Shows one number under a clickable title and keeps the on/off state that decides whether the
 * number can be edited. Clicks and finished edits are only reported; the owner decides what they
 * mean for the neighbouring units and writes back with setChecked and setValue.
 */
#include "ZnTimerFrame.h"

#include "library/ZnIntLineEdit.h"

#include <ZnUIUtility/VNsNmLayout.h>
#include <ZnUIUtility/ZnLabel.h>

#include <QIntValidator>
#include <QMouseEvent>
#include <QStyle>

namespace {

// Style sheet rules that depend on a property are not evaluated again when the property changes;
// setting the style anew forces it.
void repolish(QWidget* widget) {
  widget->setStyle(widget->style());
}

// The largest number with that many digits: 2 gives 10 * 10 - 1 = 99, 3 gives 999.
int largestOf(int digits) {
  int largest = 1;
  for (int i = 0; i < digits; ++i)
    largest *= 10;
  return largest - 1;
}

}  // namespace

ZnTimerFrame::ZnTimerFrame(int role, int digits, QWidget* parent)
    : QFrame(parent),
      title_(new ZnLabel(this)),
      field_(new ZnIntLineEdit(this)),
      role_(role),
      digits_(digits),
      largest_(largestOf(digits)) {
  qRegisterMetaType<ZnTimerFrame*>("ZnTimerFrame*");
  setObjectName(QStringLiteral("ZnTimerFrame"));
  title_->setObjectName(QStringLiteral("ZnLabel"));
  title_->setAlignment(Qt::AlignCenter);
  title_->setProperty("type", QStringLiteral("ZnTimerFrame_m_title"));
  field_->setAlignment(Qt::AlignCenter);
  field_->setProperty("type", QStringLiteral("ZnTimerFrame_m_value"));
  // A length of time has no negative parts.
  field_->setValidator(new QIntValidator(0, 9999, field_));
  field_->setEnabled(false);
  auto* layout = new VNsNmLayout(this);
  layout->addWidget(title_);
  layout->addWidget(field_);
  connect(field_, SIGNAL(editingFinished()), this, SLOT(editingFinished()));
  setValue(0);
}

void ZnTimerFrame::setTitle(const QString& title) {
  title_->setText(title);
}

void ZnTimerFrame::setValue(qint64 v) {
  // Only the upper end is limited: with two digits 120 becomes 99, and 5 is shown as "05".
  number_ = qMin<qint64>(v, largest_);
  field_->setText(QStringLiteral("%1").arg(number_, digits_, 10, QLatin1Char('0')));
}

void ZnTimerFrame::setChecked(bool checked) {
  checked_ = checked;
  showChecked();
  setValue(0);
}

void ZnTimerFrame::showChecked() {
  field_->setEnabled(checked_);
  setProperty("type", checked_ ? QStringLiteral("checked") : QStringLiteral("unChecked"));
  repolish(this);
}

void ZnTimerFrame::editingFinished() {
  number_ = field_->text().toInt();
  emit finishEdit();
}

void ZnTimerFrame::mousePressEvent(QMouseEvent* event) {
  if (!title_->geometry().contains(event->pos()))
    return;
  // The number is left alone here, unlike in setChecked, because the receiver of pressed still
  // needs it to work out the length shown before the click.
  checked_ = !checked_;
  showChecked();
  emit pressed(this, checked_);
}
