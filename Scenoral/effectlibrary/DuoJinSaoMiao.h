/*
 * Declares a two-control panel whose pointers are null until the constructor adds the rows, with
 * one slot per control.
 */
#pragma once

#include "ShaderBaseWidget.h"

// Panel of 多径扫描 and 随机分块.
class DuoJinSaoMiao : public ShaderBaseWidget {
  Q_OBJECT

 public:
  DuoJinSaoMiao(int entry, int arg1, int arg2, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotleixing(int index);
  void SlotEditFinished();

 private:
  MyComboBox* leixing_ = nullptr;
  MyLineEdit* density_ = nullptr;
};
