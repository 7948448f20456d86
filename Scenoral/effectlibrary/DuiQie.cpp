/*
 * Builds a panel of two lists that write their index to parameters 1 and 2 and are filled from
 * them by LoadArgs.
 */
#include "DuiQie.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

DuiQie::DuiQie(int entry, QWidget* parent) : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 85);
  outerLayout();
  leixing_ = addComboRow(QStringLiteral("类型:"), {QStringLiteral("入场"), QStringLiteral("出场")});
  connect(leixing_, qOverload<int>(&QComboBox::currentIndexChanged), this, &DuiQie::Slotleixing);
  // The index is written as the value, so here 0 means vertical and 1 horizontal; the item order
  // must stay.
  fangxiang_ =
      addComboRow(QStringLiteral("方向:"), {QStringLiteral("垂直"), QStringLiteral("水平")});
  connect(fangxiang_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &DuiQie::Slotfangxiang);
}

void DuiQie::LoadArgs() {
  resetUnlessOwn(2);
  showCombo(leixing_, 1);
  showCombo(fangxiang_, 2);
}

void DuiQie::Slotleixing(int index) {
  writeArg(1, index);
}

void DuiQie::Slotfangxiang(int index) {
  writeArg(2, index);
}
