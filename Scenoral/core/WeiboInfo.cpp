/*
 * Holds the account record, filled through the configuration's read functions and written back key
 * by key in save.
 */
#include "WeiboInfo.h"

#include "ZnConfig.h"

#include <platform/ProcessObject.h>

WeiboInfo* WeiboInfo::instance() {
  using Record = ZnPlatform::ProcessObject<WeiboInfo, ZnPlatform::Lifetime::UntilExit>;
  return Record::Get([] { return new WeiboInfo; });
}

// The two flags are read as numbers, and anything but zero counts as on.
WeiboInfo::WeiboInfo()
    : account_(ReadWeiboAccount()),
      password_(ReadWeiboPassword()),
      rememberPassword_(ReadRememberPassword() != 0),
      autoLogin_(ReadAutoLogin() != 0) {}

void WeiboInfo::save() {
  const QString file = ConfigFilePath();
  const QString group = QLatin1String(kWeiboInfoGroup);
  // Written before the branch, so it is stored whether or not the password is remembered.
  WriteConfigValue(file, group, QStringLiteral("autologin"),
                   autoLogin_ ? QStringLiteral("1") : QStringLiteral("0"));
  if (rememberPassword_) {
    WriteConfigValue(file, group, QStringLiteral("remember_password"), QStringLiteral("1"));
    WriteConfigValue(file, group, QStringLiteral("account"), account_);
    WriteConfigValue(file, group, QStringLiteral("password"), password_);
    return;
  }
  // The password is emptied before the flag is cleared, so stopping between the two writes leaves
  // no password behind.
  WriteConfigValue(file, group, QStringLiteral("password"), QString());
  WriteConfigValue(file, group, QStringLiteral("remember_password"), QStringLiteral("0"));
}
