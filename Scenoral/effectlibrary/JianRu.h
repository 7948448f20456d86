/*
 * Binds arguments 1, 2 and 3 of the shader object to type, direction and path boxes, shown by
 * LoadArgs and written by the slots.
 */
#pragma once

#include "ShaderBaseWidget.h"

// Panel of 渐入 and 拉入.
class JianRu : public ShaderBaseWidget {
  Q_OBJECT

 public:
  JianRu(int entry, int arg1, int arg2, int arg3, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotleixing(int index);
  void Slotfangxiang(int index);
  void Slotlujin(int index);

 private:
  MyComboBox* leixing_ = nullptr;
  MyComboBox* fangxiang_ = nullptr;
  MyComboBox* lujin_ = nullptr;
};
