#pragma once

#include "ShaderBaseWidget.h"

// Panel of 对切, whose direction list starts with vertical.
class DuiQie : public ShaderBaseWidget {
  Q_OBJECT

 public:
  DuiQie(int entry, QWidget* parent = nullptr);

  void LoadArgs() override;

 public slots:
  void Slotleixing(int index);
  void Slotfangxiang(int index);

 private:
  MyComboBox* leixing_ = nullptr;
  MyComboBox* fangxiang_ = nullptr;
};
