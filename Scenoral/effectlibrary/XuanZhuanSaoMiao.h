/*
 * Edits a type and a direction through two combo boxes; its constructor takes the entry number but
 * no defaults.
 */
#pragma once

#include "ShaderBaseWidget.h"

// Panel of 旋转扫描.
class XuanZhuanSaoMiao : public ShaderBaseWidget {
  Q_OBJECT

 public:
  XuanZhuanSaoMiao(int entry, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotleixing(int index);
  void Slotfangxiang(int index);

 private:
  MyComboBox* leixing_ = nullptr;
  MyComboBox* fangxiang_ = nullptr;
};
