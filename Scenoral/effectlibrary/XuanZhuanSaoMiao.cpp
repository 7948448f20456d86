/*
 * Shows arguments 1 and 2 as a type box and a turning direction box and stores each box's index
 * when it changes.
 */
#include "XuanZhuanSaoMiao.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

XuanZhuanSaoMiao::XuanZhuanSaoMiao(int entry, QWidget* parent) : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 85);
  // No setDefaults call comes before this, so the base class's zeros serve: a reset selects the
  // first item of both boxes.
  outerLayout();
  leixing_ = addComboRow(QStringLiteral("类型:"), {QStringLiteral("入场"), QStringLiteral("出场")});
  connect(leixing_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &XuanZhuanSaoMiao::Slotleixing);
  fangxiang_ =
      addComboRow(QStringLiteral("方向:"), {QStringLiteral("顺时针"), QStringLiteral("逆时针")});
  connect(fangxiang_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &XuanZhuanSaoMiao::Slotfangxiang);
}

void XuanZhuanSaoMiao::LoadArgs() {
  resetUnlessOwn(2);
  showCombo(leixing_, 1);
  showCombo(fangxiang_, 2);
}

void XuanZhuanSaoMiao::Slotleixing(int index) {
  writeArg(1, index);
}

void XuanZhuanSaoMiao::Slotfangxiang(int index) {
  writeArg(2, index);
}
