/*
 * Keeps one process-wide session with the cloud service. Login, logout and the access token
 * request use a short-lived client and handle its reply before returning, while keep-alive posts
 * leave on a timer and are answered through a signal of a client that lives as long as the object.
 * A login stores session and token and starts the timer; each tick adds its interval to a silence
 * counter, which an answer carrying a code sets back to zero. Too much silence, or a refusal, ends
 * the session first and then tells the listeners.
 */
#include "ZnXWeiboDataLogin.h"

#include "Dump/ZnLog.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "http/CloudReply.h"

#include <platform/ProcessObject.h>

#include <QJsonArray>
#include <QTimer>

namespace {

const char* const kNetworkErrorText = "网络错误，请稍后重试!";
const char* const kForcedOfflineText = "当前账号已被后台强制下线，已退出登录!";
constexpr int kOtherClientLoggingIn = 10007;
constexpr int kWrongPassword = 30000;
constexpr int kForcedOffline = 10003;

QString loginFailureText(int code, bool hasCode, const QString& userName) {
  if (hasCode && code == kOtherClientLoggingIn)
    return QStringLiteral("其他客户端正在登录，如果确认账号已登出，请在30秒后重新登录");
  if (hasCode && code == kWrongPassword)
    return QStringLiteral("%1登录失败，账号或密码错误").arg(userName);
  return QStringLiteral("用户 %1 登录失败.").arg(userName);
}

}  // namespace

ZnXWeiboDataLogin* ZnXWeiboDataLogin::instance() {
  return ZnPlatform::ProcessObject<ZnXWeiboDataLogin>::Get([] { return new ZnXWeiboDataLogin; });
}

// The timer has no parent, so the destructor has to delete it.
ZnXWeiboDataLogin::ZnXWeiboDataLogin() : QObject(nullptr), keepAliveTimer_(new QTimer) {
  connect(keepAliveTimer_, &QTimer::timeout, this, &ZnXWeiboDataLogin::keepAlive);
  connect(&keepAliveClient_, &HttpRequest::receviceData, this,
          &ZnXWeiboDataLogin::dealKeepAliveResult);
}

ZnXWeiboDataLogin::~ZnXWeiboDataLogin() {
  keepAliveTimer_->stop();
  delete keepAliveTimer_;
}

QJsonObject ZnXWeiboDataLogin::loginObject(const QString& password) const {
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  QJsonObject client;
  client.insert(QStringLiteral("clientType"), QStringLiteral("cg"));
  client.insert(QStringLiteral("version"), settings ? settings->GetVersion() : QString());
  // The service knows Windows versions only; other systems send empty text.
  client.insert(QStringLiteral("sys"), QString());
  client.insert(QStringLiteral("machine"), QStringLiteral("Scenoral"));
  QJsonObject body;
  body.insert(QStringLiteral("userName"), userName_);
  body.insert(QStringLiteral("password"), password);
  body.insert(QStringLiteral("clientInfo"), client);
  // Empty before the first login and after a confirmed logout; otherwise the last session, even
  // one that has ended.
  body.insert(QStringLiteral("session"), session_);
  return body;
}

void ZnXWeiboDataLogin::login(QString userName, QString password) {
  // Cleared before the request, so a failed attempt counts as well.
  autoLoginAllowed_ = false;
  userName_ = userName;
  const QJsonObject body = loginObject(password);
  ZN_LOG("CGZnXWeiboDataLogin::login");
  HttpRequest client;
  dealLoginResult(client.postJson(CloudUrl(kCloudLoginPath), body));
  ZN_LOG("CGZnXWeiboDataLogin::dealLoginResult_compelete");
}

void ZnXWeiboDataLogin::dealLoginResult(const QJsonObject& object) {
  const CloudReply reply = CloudReply::fromObject(object);
  if (!reply.answered) {
    emit signalLogin(false, QString::fromUtf8(kNetworkErrorText));
    return;
  }
  const QJsonObject value = reply.value.toObject();
  const QString session = value.value(QLatin1String("session")).toString();
  const QString token = value.value(QLatin1String("token")).toString();
  // Only the code 0 with a session and a token is a login.
  if (!reply.succeeded() || session.isEmpty() || token.isEmpty()) {
    const QString text = loginFailureText(reply.code, reply.refused(), userName_);
    ZN_LOG("CGZnXWeiboDataLogin::loginReply::strMsg = %s", text.toLocal8Bit().constData());
    emit signalLogin(false, text);
    return;
  }
  session_ = session;
  token_ = token;
  // The end of a session does not reset the counter; a leftover above the limit would end the new
  // session at its first tick.
  silenceMs_ = 0;
  // Seconds become milliseconds: 20 gives 20000. A missing or non-numeric value reads as 0 and
  // leaves the timer untouched.
  const int intervalMs = value.value(QLatin1String("keepaliveInterval")).toInt() * 1000;
  if (intervalMs > 0)
    keepAliveTimer_->start(intervalMs);
  // Set before the signal, so that slots asking isLogin() see the new state.
  loggedIn_ = true;
  emit signalLogin(true, QString());
}

void ZnXWeiboDataLogin::keepAlive() {
  // The check comes before the tick is added. With a 20 s interval and no answers the counter is
  // 20000, 40000, 60000 and 80000 after four ticks; 60000 is not over the limit, so the fifth tick
  // ends the session.
  if (silenceMs_ > kMaxSilenceMs) {
    ZN_LOG("ZnXWeiboDataLogin::keepAlive=timerout");
    endSession();
    emit signalLogin(false, QString::fromUtf8(kNetworkErrorText));
    return;
  }
  silenceMs_ += keepAliveTimer_->interval();
  ZN_LOG("CGZnXWeiboDataLogin::keepAlive");
  QJsonObject body;
  body.insert(QStringLiteral("session"), session_);
  keepAliveClient_.postAsJsonAsync(CloudUrl(kCloudKeepAlivePath), body);
}

void ZnXWeiboDataLogin::dealKeepAliveResult(QByteArray body) {
  // An answer can still arrive after the session ended; it must not end it again or emit a second
  // signal.
  if (!loggedIn_)
    return;
  const CloudReply reply = CloudReply::fromBody(body);
  // The code and text only: the body is the peer's and may carry anything.
  ZN_LOG("CGZnXWeiboDataLogin::dealKeepAliveResult_begin_empty,code = %d, msg = %s", reply.code,
         reply.msg.toLocal8Bit().constData());
  if (!reply.hasCode)
    return;  // no usable answer: the silence keeps growing
  silenceMs_ = 0;
  if (reply.code != 0) {
    const QString text =
        reply.code == kForcedOffline ? QString::fromUtf8(kForcedOfflineText) : reply.msg;
    // Ended before the signal, so that slots find the session logged out.
    endSession();
    emit signalKeepAlive(text);
  }
  ZN_LOG("CGZnXWeiboDataLogin::dealKeepAliveResult_compelete");
}

void ZnXWeiboDataLogin::endSession() {
  keepAliveTimer_->stop();
  loggedIn_ = false;
  token_.clear();
  accessToken_.clear();
}

bool ZnXWeiboDataLogin::logout() {
  HttpParams params;
  params.add(QStringLiteral("token"), token_);
  params.add(QStringLiteral("session"), session_);
  HttpRequest client;
  const CloudReply reply =
      CloudReply::fromObject(client.postParamsAsJson(CloudUrl(kCloudLogoutPath), params));
  // A refused or unanswered logout changes nothing: the session stays and the keep-alive goes on.
  if (!reply.succeeded())
    return false;
  endSession();
  // endSession keeps this for the next login; after a confirmed logout it must not be sent again.
  session_.clear();
  return true;
}

bool ZnXWeiboDataLogin::getAccessToken() {
  HttpParams params;
  params.add(QStringLiteral("token"), token_);
  HttpRequest client;
  const CloudReply reply =
      CloudReply::fromObject(client.postParamsAsJson(CloudUrl(kCloudAccessTokenPath), params));
  // A value that is not a string reads as empty text and so fails the check below, which leaves an
  // earlier access token in place.
  const QString accessToken = reply.value.toString();
  if (!reply.succeeded() || accessToken.isEmpty())
    return false;
  accessToken_ = accessToken;
  return true;
}
