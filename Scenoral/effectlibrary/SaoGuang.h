/*
 * Holds the controls for direction, path, radius and colour; the constructor's arg1 to arg4 are
 * the defaults for direction, path, colour and radius.
 */
#pragma once

#include "ShaderBaseWidget.h"

// Panel of 扫光.
class SaoGuang : public ShaderBaseWidget {
  Q_OBJECT

 public:
  SaoGuang(int entry, int arg1, int arg2, int arg3, int arg4, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotfangxiang(int index);
  void Slotlujin(int index);
  void SlotColor();
  void SlotEditFinished();

 private:
  MyComboBox* fangxiang_ = nullptr;
  MyComboBox* lujin_ = nullptr;
  MyLineEdit* radius_ = nullptr;
  QPushButton* color_ = nullptr;
};
