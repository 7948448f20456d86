/*
 * Holds three boxes and a number field, tied in order to arguments 1 to 4; the constructor takes a
 * default for each, used when the object comes from another entry.
 */
#pragma once

#include "ShaderBaseWidget.h"

// Panel of 逐行分块.
class ZhuHangFenKuai : public ShaderBaseWidget {
  Q_OBJECT

 public:
  ZhuHangFenKuai(int entry, int arg1, int arg2, int arg3, int arg4, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotleixing(int index);
  void Slotfangxiang(int index);
  void Slotlujing(int index);
  void SlotEditFinished();

 private:
  MyComboBox* leixing_ = nullptr;
  MyComboBox* fangxiang_ = nullptr;
  MyComboBox* lujing_ = nullptr;
  MyLineEdit* density_ = nullptr;
};
