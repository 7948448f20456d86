/*
 * Offers two boxes, a number field and a colour button for four arguments of the shader object.
 * The boxes write as soon as their index changes, the field when editing ends, and the button once
 * a colour is chosen in its dialog.
 */
#include "SaoGuang.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

SaoGuang::SaoGuang(int entry, int arg1, int arg2, int arg3, int arg4, QWidget* parent)
    : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 140);
  setDefaults(arg1, arg2, arg3, arg4);
  outerLayout();
  fangxiang_ =
      addComboRow(QStringLiteral("方向:"), {QStringLiteral("水平"), QStringLiteral("垂直")});
  connect(fangxiang_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &SaoGuang::Slotfangxiang);
  lujin_ = addComboRow(QStringLiteral("路径:"),
                       {QStringLiteral("正向"), QStringLiteral("逆向"), QStringLiteral("正向往返"),
                        QStringLiteral("逆向往返")});
  connect(lujin_, qOverload<int>(&QComboBox::currentIndexChanged), this, &SaoGuang::Slotlujin);
  radius_ = addNumberRow(QStringLiteral("光晕半径:"), 9999);
  connect(radius_, &QLineEdit::editingFinished, this, &SaoGuang::SlotEditFinished);
  color_ = addColorRow(QStringLiteral("颜色:"));
  connect(color_, &QPushButton::clicked, this, &SaoGuang::SlotColor);
}

void SaoGuang::LoadArgs() {
  resetUnlessOwn(4);
  showCombo(fangxiang_, 1);
  showCombo(lujin_, 2);
  // Colour is argument 3 and radius argument 4, though the radius row stands above the colour row;
  // SlotColor and SlotEditFinished use the same numbers.
  showColor(color_, 3);
  showNumber(radius_, 4);
}

void SaoGuang::Slotfangxiang(int index) {
  writeArg(1, index);
}

void SaoGuang::Slotlujin(int index) {
  writeArg(2, index);
}

void SaoGuang::SlotColor() {
  pickColor(color_, 3);
}

void SaoGuang::SlotEditFinished() {
  commitNumber(radius_, 4);
}
