/*
 * Keeps the user button in step with the cloud account. Signals of the account singleton drive it:
 * a login result arrives in onLoginResult(), the end of a session in onLoginEnded(), and both
 * switch the button between the logged-in and logged-out look. After a loss or a log-out the login
 * dialog is offered through the event queue.
 */
#include "ZnStudioAccount.h"

#include "core/WeiboInfo.h"
#include "ZnOnair_Studio.h"
#include "ZnWidget/ZnCGXDataWidget.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "ZnWidget/ZnXWeiboDataLoginDlg.h"
#include "dialogs/ZnMsgDlg.h"

#include <QPushButton>

ZnStudioAccount::ZnStudioAccount(ZnOnair_Studio* window, QPushButton* userButton,
                                 ZnCGXDataWidget* xdataPanel)
    : QObject(window), window_(window), userButton_(userButton), xdataPanel_(xdataPanel) {
  followCloudAccount();
}

void ZnStudioAccount::followCloudAccount() {
  ZnXWeiboDataLogin* account = ZnXWeiboDataLogin::instance();
  connect(account, &ZnXWeiboDataLogin::signalLogin, this, &ZnStudioAccount::onLoginResult);
  connect(account, &ZnXWeiboDataLogin::signalKeepAlive, this, &ZnStudioAccount::onLoginEnded);
}

void ZnStudioAccount::login() {
  ZnXWeiboDataLoginDlg dialog(window_);
  if (dialog.exec() == QDialog::Accepted)
    userButton_->setText(ZnXWeiboDataLogin::instance()->getUserName());
}

void ZnStudioAccount::AutoLogin() {
  WeiboInfo* saved = WeiboInfo::instance();
  ZnXWeiboDataLogin* account = ZnXWeiboDataLogin::instance();
  // An account that is already logged in is left alone.
  if (saved->isAutoLogin() && !account->isLogin())
    account->login(saved->account(), saved->password());
}

void ZnStudioAccount::onLoginResult(bool success, const QString& text) {
  // A login dialog waiting for this result tells the user itself.
  const bool dialogTells = ZnXWeiboDataLoginDlg::isWaitingForLogin();
  if (success) {
    ShowLoggedIn();
    ZnXWeiboDataLogin::instance()->getAccessToken();
  } else {
    if (!dialogTells)
      ZnOnair_Studio::showMessage(text);
    // The button's text doubles as the login state: anything but the login caption means a user
    // name was on show, so this failure ended a session.
    if (userButton_->text() != QStringLiteral("登录")) {
      showLoggedOut();
      if (!dialogTells)
        offerLogin();
    }
  }
  // Runs after the first answer whether it succeeded or failed, and not again for later logins.
  if (firstLogin_) {
    firstLogin_ = false;
    xdataPanel_->loadCloudXDataSources();
  }
}

void ZnStudioAccount::onLoginEnded(const QString& text) {
  ZnOnair_Studio::showMessage(text);
  // With the window hidden, the button stays as it is and no dialog is offered.
  if (window_->isVisible()) {
    showLoggedOut();
    offerLogin();
  }
}

void ZnStudioAccount::offerLogin() {
  // Queued: the account's signal handling ends before the dialog's loop.
  QMetaObject::invokeMethod(this, &ZnStudioAccount::login, Qt::QueuedConnection);
}

void ZnStudioAccount::ShowLoggedIn() {
  userButton_->setText(ZnXWeiboDataLogin::instance()->getUserName());
  // The action is made once and reused, so repeated logins don't add entries or connections.
  if (!logoutAction_) {
    logoutAction_ = loginMenu_.addAction(QStringLiteral("注销"));
    connect(logoutAction_, &QAction::triggered, this, &ZnStudioAccount::Logout);
  }
  userButton_->setMenu(&loginMenu_);
}

void ZnStudioAccount::showLoggedOut() {
  // Without a menu, a click on the button acts as a plain click again. The menu is a member and
  // outlives its removal here.
  userButton_->setMenu(nullptr);
  userButton_->setText(QStringLiteral("登录"));
}

void ZnStudioAccount::Logout() {
  if (ZnOnair_Studio::showMessage(QStringLiteral("确定要注销吗？"), 1) != ZnMsgDlg::ResultYes)
    return;
  // A failed log-out keeps the user name and the menu.
  if (!ZnXWeiboDataLogin::instance()->logout()) {
    ZnOnair_Studio::showMessage(QStringLiteral("注销失败"));
    return;
  }
  showLoggedOut();
  offerLogin();
}
