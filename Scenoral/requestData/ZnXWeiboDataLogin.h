#pragma once

#include "http/HttpRequest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QTimer;

// The editor's one session with the cloud service: login, keep-alive,
// logout and the microblog access token. Outcomes go out through the
// signals only. Token, access token and session live in memory only and are
// never logged. GUI thread only.
class ZnXWeiboDataLogin : public QObject {
  Q_OBJECT

 public:
  // Keep-alive ticks without an answer for longer than this end the session.
  static constexpr int kMaxSilenceMs = 60000;

  static ZnXWeiboDataLogin* instance();
  ~ZnXWeiboDataLogin() override;

  // Synchronous (at most 2000 ms); signalLogin has been emitted on return.
  void login(QString userName, QString password);
  // True when the service confirmed the logout.
  bool logout();
  // Fetches the microblog access token; true when a non-empty one came.
  bool getAccessToken();

  bool isLogin() const { return loggedIn_; }
  QString getToken() const { return token_; }
  QString getWeiboAccessToken() const { return accessToken_; }
  void setWeiboAccessToken(QString token) { accessToken_ = token; }
  QString getUserName() const { return userName_; }
  // True until the first login attempt of the run.
  bool canAutoLogin() const { return autoLoginAllowed_; }

  void dealLoginResult(const QJsonObject& reply);
  void dealKeepAliveResult(QByteArray body);

 public slots:
  void keepAlive();

 signals:
  void signalLogin(bool b, QString str = QString());
  void signalKeepAlive(QString str = QString());

 private:
  ZnXWeiboDataLogin();
  QJsonObject loginObject(const QString& password) const;
  // Back to logged out; session and user name stay for the next login.
  void endSession();

  QString session_;
  QString token_;
  QString accessToken_;
  QTimer* keepAliveTimer_;
  bool loggedIn_ = false;
  QString userName_;
  bool autoLoginAllowed_ = true;
  HttpRequest keepAliveClient_;
  int silenceMs_ = 0;
};
