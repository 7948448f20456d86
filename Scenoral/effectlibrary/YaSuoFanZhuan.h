/*
 * Links one direction box to argument 1, with arg1 as its default for a reset.
 */
#pragma once

#include "ShaderBaseWidget.h"

// Panel of 三维旋转.
class YaSuoFanZhuan : public ShaderBaseWidget {
  Q_OBJECT

 public:
  YaSuoFanZhuan(int entry, int arg1, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotfangxiang(int index);

 private:
  MyComboBox* fangxiang_ = nullptr;
};
