#pragma once

#include "dialogs/ZnCGBaseDlg.h"

class QCheckBox;
class QTimer;
class ZnLineEdit;
class ZnYellowButton;

// The modal dialog in which the user logs in to the cloud account. It starts
// the session's login and accepts when that login succeeds, after saving the
// account settings; a failed login of its own is shown to the user and
// leaves it open. The saved account fills the form, and on the first
// showing of a run it may log in by itself.
class ZnXWeiboDataLoginDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  static constexpr int kAutoLoginDelayMs = 500;

  explicit ZnXWeiboDataLoginDlg(QWidget* parent = nullptr);
  ~ZnXWeiboDataLoginDlg() override;

  // Whether a login dialog waits for the result of a login it started; the
  // main window then leaves the failure text to that dialog.
  static bool isWaitingForLogin();

  ZnLineEdit* accountEdit() const { return m_lineAccount; }
  ZnLineEdit* passwordEdit() const { return m_linePassword; }
  QCheckBox* rememberBox() const { return m_checkBoxRemberPassword; }
  QCheckBox* autoLoginBox() const { return m_checkBoxAutoLogin; }
  ZnYellowButton* confirmButton() const { return m_confirm; }

 signals:
  void SignalLogin(QString name, QString pwd);

 public slots:
  void slotsAgree();
  void soltLoginRet(bool b, QString str);
  void slotKeepaliveRet(QString str);
  void login();
  void SlotLogin(QString name, QString pwd);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildForm();
  void setWaiting(bool waiting);
  void saveAccount();

  ZnLineEdit* m_lineAccount = nullptr;
  ZnLineEdit* m_linePassword = nullptr;
  QCheckBox* m_checkBoxRemberPassword = nullptr;
  QCheckBox* m_checkBoxAutoLogin = nullptr;
  ZnYellowButton* m_confirm = nullptr;
  QTimer* autoLoginTimer_ = nullptr;
  bool waiting_ = false;
};
