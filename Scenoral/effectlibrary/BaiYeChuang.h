/*
 * Declares a panel with three controls, whose pointers are null until the constructor creates the
 * rows, and one slot per control to pass on its edits.
 */
#pragma once

#include "ShaderBaseWidget.h"

// Panel of 百叶窗 and the striped transitions.
class BaiYeChuang : public ShaderBaseWidget {
  Q_OBJECT

 public:
  BaiYeChuang(int entry, int arg1, int arg2, int arg3, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotleixing(int index);
  void Slotfangxiang(int index);
  void SlotEditFinished();

 private:
  MyComboBox* leixing_ = nullptr;
  MyComboBox* fangxiang_ = nullptr;
  MyLineEdit* density_ = nullptr;
};
