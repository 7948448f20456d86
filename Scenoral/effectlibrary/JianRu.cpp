/*
 * Edits three whole-number arguments through three combo boxes, each box's index being the stored
 * value. LoadArgs carries the object into the boxes, and the slots carry a chosen index back under
 * the same argument number.
 */
#include "JianRu.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

JianRu::JianRu(int entry, int arg1, int arg2, int arg3, QWidget* parent)
    : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 110);
  setDefaults(arg1, arg2, arg3);
  outerLayout(9);
  leixing_ =
      addComboRow(QStringLiteral("类型:"), {QStringLiteral("入场"), QStringLiteral("出场")}, true);
  // Connected after addComboRow has filled the box, so the index change that the first item causes
  // writes no argument.
  connect(leixing_, qOverload<int>(&QComboBox::currentIndexChanged), this, &JianRu::Slotleixing);
  fangxiang_ =
      addComboRow(QStringLiteral("方向:"), {QStringLiteral("水平"), QStringLiteral("垂直")});
  connect(fangxiang_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &JianRu::Slotfangxiang);
  lujin_ = addComboRow(QStringLiteral("路径:"), {QStringLiteral("正向"), QStringLiteral("逆向")});
  connect(lujin_, qOverload<int>(&QComboBox::currentIndexChanged), this, &JianRu::Slotlujin);
}

void JianRu::LoadArgs() {
  resetUnlessOwn(3);
  showCombo(leixing_, 1);
  showCombo(fangxiang_, 2);
  showCombo(lujin_, 3);
}

void JianRu::Slotleixing(int index) {
  writeArg(1, index);
}

void JianRu::Slotfangxiang(int index) {
  writeArg(2, index);
}

void JianRu::Slotlujin(int index) {
  writeArg(3, index);
}
