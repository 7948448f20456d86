#pragma once

#include "dialogs/ZnCGBaseDlg.h"

class QComboBox;
class QPushButton;
class ZnTitlebar;

// Chooses the SDI output's card and video mode. Accepting makes them the
// device manager's choice; it starts no output.
class ZnDeviceConnectDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  explicit ZnDeviceConnectDlg(QWidget* parent = nullptr);

  ZnTitlebar* titleBar() const { return titleBar_; }
  QComboBox* deviceBox() const { return devices_; }
  QComboBox* modeBox() const { return modes_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }

 public slots:
  void slotConnect();

 private:
  ZnTitlebar* titleBar_ = nullptr;
  QComboBox* devices_ = nullptr;
  QComboBox* modes_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
