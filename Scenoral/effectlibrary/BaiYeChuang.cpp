/*
 * Builds a panel of two lists and a number field whose edits go to the numbered parameters 1 to 3,
 * while LoadArgs fills the same controls from those numbers. A control must use the same number in
 * its slot and in LoadArgs.
 */
#include "BaiYeChuang.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

BaiYeChuang::BaiYeChuang(int entry, int arg1, int arg2, int arg3, QWidget* parent)
    : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 100);
  setDefaults(arg1, arg2, arg3);
  outerLayout();
  leixing_ = addComboRow(QStringLiteral("类型:"), {QStringLiteral("入场"), QStringLiteral("出场")});
  connect(leixing_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &BaiYeChuang::Slotleixing);
  fangxiang_ =
      addComboRow(QStringLiteral("方向:"), {QStringLiteral("水平"), QStringLiteral("垂直")});
  connect(fangxiang_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &BaiYeChuang::Slotfangxiang);
  density_ = addNumberRow(QStringLiteral("密度:"), 50);
  connect(density_, &QLineEdit::editingFinished, this, &BaiYeChuang::SlotEditFinished);
}

void BaiYeChuang::LoadArgs() {
  resetUnlessOwn(3);
  showCombo(leixing_, 1);
  showCombo(fangxiang_, 2);
  showNumber(density_, 3);
}

void BaiYeChuang::Slotleixing(int index) {
  // The list index itself is the value: 0 is 入场 and 1 is 出场, so reordering the items would change
  // what stored values mean.
  writeArg(1, index);
}

void BaiYeChuang::Slotfangxiang(int index) {
  writeArg(2, index);
}

void BaiYeChuang::SlotEditFinished() {
  commitNumber(density_, 3);
}
