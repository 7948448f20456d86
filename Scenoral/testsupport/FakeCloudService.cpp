/*
 * The constructor registers the routes, and their handlers read the public fields when a request
 * arrives, so a test can change an answer between two requests. A login stores a fresh token and
 * session; logout and the routes for the access token, activities and comments compare the token
 * in the request body with the stored one. Keep-alive and weather answer without that comparison.
 * Refusals travel as a code inside the envelope, with HTTP status 200.
 */
#include "FakeCloudService.h"

#include <QJsonObject>

FakeCloudService::FakeCloudService() {
  server_.route(QStringLiteral("/cloud/services/client/auth/loginByDemo"),
                [this](const FakeHttpRequest& request) {
                  const QJsonObject body = request.json();
                  const QString user = body.value(QLatin1String("userName")).toString();
                  // The account is looked up first because value() gives an empty string for an
                  // unknown user, which would equal a password left out of the request.
                  if (!accounts_.contains(user) ||
                      accounts_.value(user) != body.value(QLatin1String("password")).toString())
                    return envelope(30000, QJsonValue(), QStringLiteral("账号或密码错误"));
                  ++logins_;
                  // The counter has just been raised, so the first login gives token-1 and the
                  // second token-2. One token is held at a time, so the second login makes token-1
                  // unknown.
                  token_ = QStringLiteral("token-%1").arg(logins_);
                  session_ = QStringLiteral("session-%1").arg(logins_);
                  return envelope(0, QJsonObject{{"session", session_},
                                                 {"token", token_},
                                                 {"keepaliveInterval", keepaliveIntervalS}});
                });
  server_.route(QStringLiteral("/cloud/services/client/auth/keepalive"),
                [this](const FakeHttpRequest&) {
                  if (!answerKeepAlive) {
                    FakeHttpResponse silent;
                    // The client gets no bytes and no close, as from a service that hangs.
                    silent.mode = FakeHttpResponse::Mode::Never;
                    return silent;
                  }
                  return envelope(keepAliveCode, QJsonValue(), keepAliveMsg);
                });
  server_.route(QStringLiteral("/cloud/services/client/auth/logout"),
                [this](const FakeHttpRequest& request) {
                  if (!answerLogout) {
                    FakeHttpResponse silent;
                    silent.mode = FakeHttpResponse::Mode::Never;
                    return silent;
                  }
                  if (!knownToken(request))
                    return envelope(1, QJsonValue(), QStringLiteral("未登录"));
                  // The same token is refused from here on, even for a second logout. The session
                  // string stays as it was.
                  token_.clear();
                  return envelope(0, QJsonValue());
                });
  server_.route(QStringLiteral("/cloud/services/client/sina/getAccessToken"),
                [this](const FakeHttpRequest& request) {
                  if (!knownToken(request))
                    return envelope(1, QJsonValue(), QStringLiteral("未登录"));
                  return envelope(0, microblogAccessToken);
                });
  server_.route(QStringLiteral("/cloud/services/client/activity/queryUnfinishedByUser"),
                [this](const FakeHttpRequest& request) {
                  if (!knownToken(request))
                    return envelope(1, QJsonValue(), QStringLiteral("未登录"));
                  QJsonArray data;
                  for (const auto& activity : activities)
                    data.append(QJsonObject{{"id", activity.first}, {"name", activity.second}});
                  // With no activities the reply still carries one page, with an empty data array.
                  return envelope(0, QJsonObject{{"pageTotal", 1}, {"data", data}});
                });
  server_.route(QStringLiteral("/cloud/services/comment/getNewComments"),
                [this](const FakeHttpRequest& request) {
                  if (!knownToken(request))
                    return envelope(1, QJsonValue(), QStringLiteral("未登录"));
                  return envelope(commentsCode, comments, commentsMsg);
                });
  for (const char* kind : {"inProvince", "allCities", "mainCities"}) {
    server_.route(
        QStringLiteral("/cloud/services/client/weather/") + QLatin1String(kind),
        [this](const FakeHttpRequest&) { return envelope(weatherCode, weather, weatherMsg); });
  }
}

FakeHttpResponse FakeCloudService::envelope(int code, const QJsonValue& value, const QString& msg) {
  QJsonObject reply{{"code", code}};
  // A null value leaves the key out instead of sending null, so a plain success is {"code":0}. An
  // empty array is not null and is sent as [].
  if (!value.isNull() && !value.isUndefined())
    reply.insert(QStringLiteral("value"), value);
  if (!msg.isEmpty())
    reply.insert(QStringLiteral("msg"), msg);
  return FakeHttpResponse::json(reply);
}

bool FakeCloudService::knownToken(const FakeHttpRequest& request) const {
  // The first test matters before login and after logout: a request without a token reads as an
  // empty string, which would otherwise match the empty token_.
  return !token_.isEmpty() && request.json().value(QLatin1String("token")).toString() == token_;
}
