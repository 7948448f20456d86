/*
 * Builds a panel of a type list, parameter 1, and a density field, parameter 2. The slots write
 * edits out under these numbers and LoadArgs reads them back, so both sides must agree.
 */
#include "DuoJinSaoMiao.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

DuoJinSaoMiao::DuoJinSaoMiao(int entry, int arg1, int arg2, QWidget* parent)
    : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 85);
  setDefaults(arg1, arg2);
  outerLayout();
  leixing_ = addComboRow(QStringLiteral("类型:"), {QStringLiteral("入场"), QStringLiteral("出场")});
  // Connected after the items are in, so filling the list writes nothing.
  connect(leixing_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &DuoJinSaoMiao::Slotleixing);
  density_ = addNumberRow(QStringLiteral("密度:"), 50);
  connect(density_, &QLineEdit::editingFinished, this, &DuoJinSaoMiao::SlotEditFinished);
}

void DuoJinSaoMiao::LoadArgs() {
  resetUnlessOwn(2);
  showCombo(leixing_, 1);
  showNumber(density_, 2);
}

void DuoJinSaoMiao::Slotleixing(int index) {
  writeArg(1, index);
}

void DuoJinSaoMiao::SlotEditFinished() {
  commitNumber(density_, 2);
}
