#pragma once

#include "ShaderBaseWidget.h"

// Panel of 拉幕 and the transitions with a type and a direction.
class LaMu : public ShaderBaseWidget {
  Q_OBJECT

 public:
  LaMu(int entry, int arg1, int arg2, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotleixing(int index);
  void Slotfangxiang(int index);

 private:
  MyComboBox* leixing_ = nullptr;
  MyComboBox* fangxiang_ = nullptr;
};
