#pragma once

#include "FakeHttpServer.h"

#include <QJsonArray>
#include <QMap>
#include <QPair>
#include <QString>

// The cloud service as the editor uses it, on 127.0.0.1: account login,
// keep-alive, logout, the microblog access token, live activities, newest
// live comments and weather forecasts. Every reply is the envelope
// {"code", "value", "msg"}. Tests change the fields below, or replace a
// route of server() for answers the service would never give.
class FakeCloudService {
 public:
  FakeCloudService();

  bool start() { return server_.listen(); }
  QString baseUrl() const { return server_.baseUrl(); }
  FakeHttpServer& server() { return server_; }

  void addAccount(const QString& user, const QString& password) { accounts_[user] = password; }
  // Token and session of the latest successful login; empty before.
  QString issuedToken() const { return token_; }
  QString issuedSession() const { return session_; }

  int keepaliveIntervalS = 30;
  bool answerKeepAlive = true;
  int keepAliveCode = 0;
  QString keepAliveMsg;
  bool answerLogout = true;
  QString microblogAccessToken = QStringLiteral("2.00FakeMicroblogToken");
  QJsonArray comments;  // of every activity
  int commentsCode = 0;
  QString commentsMsg;
  QJsonArray weather;  // of every forecast kind
  int weatherCode = 0;
  QString weatherMsg;
  QList<QPair<QString, QString>> activities;  // id and name

 private:
  static FakeHttpResponse envelope(int code, const QJsonValue& value, const QString& msg = {});
  bool knownToken(const FakeHttpRequest& request) const;

  FakeHttpServer server_;
  QMap<QString, QString> accounts_;
  QString token_;
  QString session_;
  int logins_ = 0;
};
