/*
 * Edits argument 1 alone, through one direction box whose index is the stored value.
 */
#include "YaSuoFanZhuan.h"

#include "MyComboBox.h"
#include "MyLineEdit.h"

#include <QPushButton>

YaSuoFanZhuan::YaSuoFanZhuan(int entry, int arg1, QWidget* parent)
    : ShaderBaseWidget(entry, parent) {
  setFixedSize(280, 85);
  // Sets the other three defaults to 0; LoadArgs resets one argument, so they never reach the
  // object.
  setDefaults(arg1);
  outerLayout();
  fangxiang_ =
      addComboRow(QStringLiteral("方向:"), {QStringLiteral("水平"), QStringLiteral("垂直")});
  connect(fangxiang_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &YaSuoFanZhuan::Slotfangxiang);
}

void YaSuoFanZhuan::LoadArgs() {
  resetUnlessOwn(1);
  showCombo(fangxiang_, 1);
}

void YaSuoFanZhuan::Slotfangxiang(int index) {
  writeArg(1, index);
}
