#pragma once

#include <QMenu>
#include <QObject>

class QPushButton;
class ZnCGXDataWidget;
class ZnOnair_Studio;

// The cloud account as the main window shows it: the user-name button that
// logs in or, once logged in, offers the log-out; the automatic login of the
// remembered account; the offer to log in again when the account ends.
class ZnStudioAccount : public QObject {
  Q_OBJECT

 public:
  // userButton is the window's user-name button; xdataPanel loads the cloud
  // data sources after the first login answer.
  ZnStudioAccount(ZnOnair_Studio* window, QPushButton* userButton, ZnCGXDataWidget* xdataPanel);

  // The menu and its actions send to the window while it goes down.
  QMenu* loginMenu() { return &loginMenu_; }

  void AutoLogin();
  void ShowLoggedIn();
  void Logout();
  void login();

 private:
  void followCloudAccount();
  void onLoginResult(bool success, const QString& text);
  void onLoginEnded(const QString& text);
  void showLoggedOut();
  void offerLogin();

  ZnOnair_Studio* window_;
  QPushButton* userButton_;
  ZnCGXDataWidget* xdataPanel_;
  QMenu loginMenu_;
  QAction* logoutAction_ = nullptr;
  bool firstLogin_ = true;
};
