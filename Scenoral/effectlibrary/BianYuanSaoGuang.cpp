/*
 * Builds a panel of a direction list, a number field and a colour button, and ties each to one
 * numbered parameter for both editing and loading. Row order and numbering differ: the radius row
 * is second but is parameter 3, and the colour row is third but is parameter 2.
 */
#include "BianYuanSaoGuang.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

BianYuanSaoGuang::BianYuanSaoGuang(int entry, int arg1, int arg2, int arg3, QWidget* parent)
    : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 100);
  setDefaults(arg1, arg2, arg3);
  outerLayout();
  fangxiang_ =
      addComboRow(QStringLiteral("方向:"), {QStringLiteral("顺时针"), QStringLiteral("逆时针")});
  connect(fangxiang_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &BianYuanSaoGuang::Slotfangxiang);
  radius_ = addNumberRow(QStringLiteral("光晕半径:"), 9999);
  connect(radius_, &QLineEdit::editingFinished, this, &BianYuanSaoGuang::SlotEditFinished);
  color_ = addColorRow(QStringLiteral("颜色:"));
  connect(color_, &QPushButton::clicked, this, &BianYuanSaoGuang::SlotColor);
}

void BianYuanSaoGuang::LoadArgs() {
  // Comes before the show calls, which then fill the controls.
  resetUnlessOwn(3);
  showCombo(fangxiang_, 1);
  showColor(color_, 2);
  showNumber(radius_, 3);
}

void BianYuanSaoGuang::Slotfangxiang(int index) {
  writeArg(1, index);
}

void BianYuanSaoGuang::SlotColor() {
  pickColor(color_, 2);
}

void BianYuanSaoGuang::SlotEditFinished() {
  commitNumber(radius_, 3);
}
