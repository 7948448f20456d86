/*
 * Maps argument 1 to the type box and argument 2 to the direction box, both ways: LoadArgs shows
 * them, the slots store a new index.
 */
#include "LaMu.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

LaMu::LaMu(int entry, int arg1, int arg2, QWidget* parent) : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 85);
  setDefaults(arg1, arg2);
  outerLayout();
  leixing_ =
      addComboRow(QStringLiteral("类型:"), {QStringLiteral("入场"), QStringLiteral("出场")}, true);
  connect(leixing_, qOverload<int>(&QComboBox::currentIndexChanged), this, &LaMu::Slotleixing);
  fangxiang_ =
      addComboRow(QStringLiteral("方向:"), {QStringLiteral("水平"), QStringLiteral("垂直")});
  connect(fangxiang_, qOverload<int>(&QComboBox::currentIndexChanged), this, &LaMu::Slotfangxiang);
}

void LaMu::LoadArgs() {
  // Must come first, since the boxes show whatever the object holds by then.
  resetUnlessOwn(2);
  showCombo(leixing_, 1);
  showCombo(fangxiang_, 2);
}

void LaMu::Slotleixing(int index) {
  writeArg(1, index);
}

void LaMu::Slotfangxiang(int index) {
  writeArg(2, index);
}
