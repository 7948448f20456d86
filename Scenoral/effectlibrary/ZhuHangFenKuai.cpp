/*
 * Edits four arguments: type, direction and path as box indexes, density as a typed number. The
 * constructor stores the defaults and wires the controls; LoadArgs resets the object if another
 * entry shaped it and shows the values; the slots write single arguments back.
 */
#include "ZhuHangFenKuai.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

ZhuHangFenKuai::ZhuHangFenKuai(int entry, int arg1, int arg2, int arg3, int arg4, QWidget* parent)
    : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 140);
  setDefaults(arg1, arg2, arg3, arg4);
  outerLayout();
  leixing_ = addComboRow(QStringLiteral("类型:"), {QStringLiteral("入场"), QStringLiteral("出场")});
  connect(leixing_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ZhuHangFenKuai::Slotleixing);
  fangxiang_ =
      addComboRow(QStringLiteral("方向:"), {QStringLiteral("水平"), QStringLiteral("垂直")});
  connect(fangxiang_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ZhuHangFenKuai::Slotfangxiang);
  lujing_ = addComboRow(QStringLiteral("路径:"), {QStringLiteral("正向"), QStringLiteral("逆向")});
  connect(lujing_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ZhuHangFenKuai::Slotlujing);
  // The field takes 0 to 50 and refuses the keystroke that would turn 5 into 51.
  density_ = addNumberRow(QStringLiteral("密度:"), 50);
  connect(density_, &QLineEdit::editingFinished, this, &ZhuHangFenKuai::SlotEditFinished);
}

void ZhuHangFenKuai::LoadArgs() {
  resetUnlessOwn(4);
  showCombo(leixing_, 1);
  showCombo(fangxiang_, 2);
  showCombo(lujing_, 3);
  // setText does not emit editingFinished, so showing the density does not commit it.
  showNumber(density_, 4);
}

void ZhuHangFenKuai::Slotleixing(int index) {
  writeArg(1, index);
}

void ZhuHangFenKuai::Slotfangxiang(int index) {
  writeArg(2, index);
}

void ZhuHangFenKuai::Slotlujing(int index) {
  writeArg(3, index);
}

void ZhuHangFenKuai::SlotEditFinished() {
  commitNumber(density_, 4);
}
