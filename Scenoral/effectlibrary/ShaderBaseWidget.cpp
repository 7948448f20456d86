/*
 * Keeps one shader object per panel and moves its numbered arguments to and from the controls.
 * SetArgs stores a copy and calls the virtual LoadArgs, which a subclass builds from
 * resetUnlessOwn and the show helpers; its slots write back through writeArg, commitNumber or
 * pickColor. GetArgs runs LoadArgs again and hands out the panel's own object. A subclass calls
 * outerLayout before it adds a row, because the row helpers append to that layout.
 */
#include "ShaderBaseWidget.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <ZnUIUtility/HNsNmLayout.h>
#include <ZnUIUtility/VNsNmLayout.h>

#include <QColorDialog>
#include <QValidator>
#include <QLabel>
#include <QPushButton>

#include <climits>
#include <cmath>

namespace {

QString argKey(int n) {
  return QStringLiteral("arg%1").arg(n);
}

// A whole number or 0: absent keys and fractions count as no value.
int wholeOr0(const QJsonValue& value) {
  if (!value.isDouble())
    return 0;
  const double v = value.toDouble();
  // NaN fails the first test, as it equals nothing, and infinity fails the range test, so the cast
  // is defined: 15 gives 15, 2.5 and 3000000000 give 0.
  if (v != std::floor(v) || v < INT_MIN || v > INT_MAX)
    return 0;
  return int(v);
}

// Whole numbers from 0 to top, refusing a keystroke as soon as the number
// is out of range: more digits would only make it larger. (QIntValidator
// lets a number with as many digits as top pass as intermediate.)
class RangeValidator : public QValidator {
 public:
  RangeValidator(int top, QObject* parent) : QValidator(parent), top_(top) {}

  State validate(QString& input, int&) const override {
    // An empty field may stand while the user types but is not acceptable, so commitNumber leaves
    // the argument as it was.
    if (input.isEmpty())
      return Intermediate;
    bool ok = false;
    const qlonglong v = input.toLongLong(&ok, 10);
    // toLongLong takes signs and surrounding blanks, so "-5" is refused here. With top 50, "5"
    // passes and "51" does not.
    for (const QChar c : input) {
      if (!c.isDigit())
        return Invalid;
    }
    return ok && v <= top_ ? Acceptable : Invalid;
  }

 private:
  int top_;
};

}  // namespace

ShaderBaseWidget::ShaderBaseWidget(int entry, QWidget* parent) : QWidget(parent), entry_(entry) {
  setFixedSize(280, 85);
}

QJsonObject& ShaderBaseWidget::GetArgs() {
  LoadArgs();
  return args_;
}

void ShaderBaseWidget::SetArgs(const QJsonObject& args) {
  args_ = args;
  LoadArgs();
}

QVBoxLayout* ShaderBaseWidget::outerLayout(int rightMargin) {
  rows_ = new VNsNmLayout(this);
  rows_->setContentsMargins(9, 0, rightMargin, 0);
  return rows_;
}

MyComboBox* ShaderBaseWidget::addComboRow(const QString& label, const QStringList& items,
                                          bool stretch) {
  auto* row = new HNsNmLayout;
  row->addWidget(new QLabel(label, this));
  if (stretch)
    row->addStretch();
  auto* box = new MyComboBox(this);
  box->addItems(items);
  row->addWidget(box);
  rows_->addLayout(row);
  return box;
}

MyLineEdit* ShaderBaseWidget::addNumberRow(const QString& label, int top) {
  auto* row = new HNsNmLayout;
  row->addWidget(new QLabel(label, this));
  auto* field = new MyLineEdit(this);
  field->setValidator(new RangeValidator(top, field));
  field->setMaximumWidth(130);
  row->addWidget(field);
  rows_->addLayout(row);
  return field;
}

QPushButton* ShaderBaseWidget::addColorRow(const QString& label) {
  auto* row = new HNsNmLayout;
  row->addWidget(new QLabel(label, this));
  auto* button = new QPushButton(this);
  row->addWidget(button);
  rows_->addLayout(row);
  return button;
}

void ShaderBaseWidget::setDefaults(int arg1, int arg2, int arg3, int arg4) {
  defaults_[0] = arg1;
  defaults_[1] = arg2;
  defaults_[2] = arg3;
  defaults_[3] = arg4;
}

void ShaderBaseWidget::resetUnlessOwn(int count) {
  if (wholeOr0(args_.value(QStringLiteral("shader_type_2"))) == entry_)
    return;
  // With entry 4, an object last shaped by entry 6 gets 0, 0, -1 and 60 from the defaults.
  // Arguments above count stay as they were, and count may be at most 4, the size of defaults_.
  for (int n = 1; n <= count; ++n)
    args_.insert(argKey(n), defaults_[n - 1]);
  args_.insert(QStringLiteral("shader_type_2"), entry_);
}

int ShaderBaseWidget::readArg(int n) {
  // Reading through the reference enters a missing key as null, as the
  // stored objects have always had it.
  return wholeOr0(args_[argKey(n)]);
}

void ShaderBaseWidget::writeArg(int n, int value) {
  args_.insert(argKey(n), value);
}

void ShaderBaseWidget::showCombo(MyComboBox* box, int n) {
  // For an index the box has, a change fires the subclass's slot, which writes the same number
  // back.
  box->setCurrentIndex(readArg(n));
}

void ShaderBaseWidget::showNumber(MyLineEdit* field, int n) {
  field->setText(QString::number(readArg(n)));
}

QString ShaderBaseWidget::ColorStyle(int argb) {
  // The first piece leaves its brace open for the colour and the closing brace here; -1 gives
  // #ffffff, as name() drops alpha.
  return QStringLiteral("%1background-color: %2;}")
      .arg(QStringLiteral("QPushButton{min-width:130px;min-height:20px;max-height:20px;"
                          "border:1px solid rgb(94,94,94);"),
           QColor(QRgb(argb)).name());
}

void ShaderBaseWidget::showColor(QPushButton* button, int n) {
  button->setStyleSheet(ColorStyle(readArg(n)));
}

void ShaderBaseWidget::commitNumber(MyLineEdit* field, int n) {
  if (field->hasAcceptableInput())
    writeArg(n, field->text().toInt());
}

void ShaderBaseWidget::pickColor(QPushButton* button, int n) {
  const QColor chosen = QColorDialog::getColor(QColor(QRgb(readArg(n))), nullptr, QString());
  if (!chosen.isValid())
    return;
  // Opaque red, 0xFFFF0000, is stored as -65536, which wholeOr0 accepts; the unsigned value would
  // be above INT_MAX and read as 0.
  const int argb = int(chosen.rgba() | 0xFF000000u);
  writeArg(n, argb);
  button->setStyleSheet(ColorStyle(argb));
}
