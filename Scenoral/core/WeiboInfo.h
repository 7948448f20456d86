#pragma once

#include <QString>

// The saved cloud account of "config.ini". The process-wide record is loaded
// from the file on first use and written only by save(); the password is
// held in clear in memory and stored protected.
class WeiboInfo {
 public:
  static WeiboInfo* instance();

  // Loads the record from the file.
  WeiboInfo();

  QString account() const { return account_; }
  QString password() const { return password_; }
  bool isRememberPassword() const { return rememberPassword_; }
  bool isAutoLogin() const { return autoLogin_; }

  void setAccount(const QString& account) { account_ = account; }
  void setPassword(const QString& password) { password_ = password; }
  void setRememberPassword(bool remember) { rememberPassword_ = remember; }
  void setAutoLogin(bool autoLogin) { autoLogin_ = autoLogin; }

  // Without "remember password" the stored password is emptied and the
  // stored account name is kept as it was.
  void save();

 private:
  QString account_;
  QString password_;
  bool rememberPassword_ = false;
  bool autoLogin_ = false;
};
