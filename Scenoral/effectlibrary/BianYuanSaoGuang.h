/*
 * Declares a panel with a list, a colour button and a number field, each null until constructed
 * and each with its own slot.
 */
#pragma once

#include "ShaderBaseWidget.h"

// Panel of 边缘扫光.
class BianYuanSaoGuang : public ShaderBaseWidget {
  Q_OBJECT

 public:
  BianYuanSaoGuang(int entry, int arg1, int arg2, int arg3, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotfangxiang(int index);
  void SlotColor();
  void SlotEditFinished();

 private:
  MyComboBox* fangxiang_ = nullptr;
  QPushButton* color_ = nullptr;
  MyLineEdit* radius_ = nullptr;
};
