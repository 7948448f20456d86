/*
 * Sends GET and JSON POST requests through one manager and delivers the bodies by signal. watch
 * attaches a ReplyBody to each reply; when the manager reports the reply finished, onFinished
 * takes the body and emits it. Synchronous calls wait in waitForBody, a nested event loop that
 * ends with their own reply or after kSyncWaitMs. Other events are handled meanwhile, so a caller
 * can be entered again, or this object deleted, during the wait.
 */
#include "HttpRequestImpl.h"

#include "ConnectivityProbe.h"
#include "Dump/ZnLog.h"
#include "HttpParams.h"
#include "ReplyBody.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

QJsonObject toObject(const QByteArray& body) {
  // Bytes that do not parse, and a JSON array, both give an empty object.
  const QJsonDocument document = QJsonDocument::fromJson(body);
  return document.isObject() ? document.object() : QJsonObject();
}

}  // namespace

HttpRequestImpl::HttpRequestImpl() : QObject(nullptr) {
  connect(&manager_, &QNetworkAccessManager::finished, this, &HttpRequestImpl::onFinished);
}

QNetworkRequest HttpRequestImpl::makeRequest(const QUrl& url, const QString& urlText) {
  QNetworkRequest request(url);
  if (urlText.contains(QLatin1String("https"))) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::SecureProtocols);
    request.setSslConfiguration(tls);
  }
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QStringLiteral("application/x-www-form-urlencoded"));
  request.setRawHeader("Connection", "keep-alive");
  ReplyBody::AskUncompressed(&request);
  return request;
}

QByteArray HttpRequestImpl::get(const QString& url, const HttpParams& params) {
  QUrl address(url, QUrl::TolerantMode);
  // Starts from the query already in the address, so its items stay in front: "?a=1" with the
  // parameter b=2 gives "?a=1&b=2".
  QUrlQuery query(address);
  for (const auto& item : params.toQuery().queryItems(QUrl::FullyEncoded))
    query.addQueryItem(item.first, item.second);
  address.setQuery(query);
  QNetworkReply* reply = manager_.get(makeRequest(address, url));
  watch(reply);
  return waitForBody(reply);
}

QNetworkReply* HttpRequestImpl::sendJson(const QString& url, const QJsonObject& body) {
  const QUrl address(url, QUrl::TolerantMode);
  QNetworkRequest request = makeRequest(address, url);
  // Replaces the form content type set by makeRequest.
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // Must come before the post, which a manager without network access would refuse. The probe can
  // take up to 3000 ms, which adds to the 2000 ms of a synchronous wait and also holds up an
  // asynchronous post.
  ConnectivityProbe::run(&manager_, address);
  QNetworkReply* reply = manager_.post(request, QJsonDocument(body).toJson());
  watch(reply);
  return reply;
}

QJsonObject HttpRequestImpl::postJson(const QString& url, const QJsonObject& body) {
  return toObject(waitForBody(sendJson(url, body)));
}

QJsonObject HttpRequestImpl::postParamsAsJson(const QString& url, const HttpParams& params) {
  return postJson(url, params.toJsonObject());
}

// The reply is the timer's context, so a reply deleted in time is not touched. A late one is
// aborted and still ends through onFinished.
void HttpRequestImpl::postAsJsonAsync(const QString& url, const QJsonObject& body) {
  if (manager_.networkAccessible() != QNetworkAccessManager::Accessible)
    ZN_LOG("QHostInfo::lookupHost");
  QNetworkReply* reply = sendJson(url, body);
  // An answer that never comes must not hold a connection for good: later
  // posts would queue behind it.
  QTimer::singleShot(kAsyncWaitMs, reply, &QNetworkReply::abort);
}

void HttpRequestImpl::watch(QNetworkReply* reply) {
  ReplyBody::Read(reply, kMaxReplyBytes);
}

// When waits nest, the outer one returns only after the inner loops have ended, even if its own
// reply came earlier.
QByteArray HttpRequestImpl::waitForBody(QNetworkReply* reply) {
  QPointer<QNetworkReply> pending(reply);
  // Code run by the loop may delete this client; the guard lets the call return without touching
  // its members.
  QPointer<HttpRequestImpl> self(this);
  QByteArray result;
  bool received = false;
  QEventLoop loop;
  const auto connection = connect(this, &HttpRequestImpl::replyBody, &loop,
                                  [&](QNetworkReply* finished, const QByteArray& body) {
                                    // Replies of other requests on the same client come through
                                    // this signal too and must not end this wait.
                                    if (finished != reply)
                                      return;
                                    result = body;
                                    received = true;
                                    loop.quit();
                                  });
  QTimer::singleShot(kSyncWaitMs, &loop, &QEventLoop::quit);
  if (!received)
    loop.exec();
  if (!self)
    return QByteArray();
  // Must precede the abort, which runs onFinished at once: a connection still in place would set
  // received and pass the aborted reply off as an answer.
  disconnect(connection);
  if (!received && pending)
    pending->abort();  // finishes the reply; onFinished still runs for it
  return received ? result : QByteArray();
}

void HttpRequestImpl::onFinished(QNetworkReply* reply) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  ZN_LOG("HttpRequestImpl::onFinished,statusCode = %d", status);
  // Take empties the collector, so it is called once and both signals share the result.
  const QByteArray body = ReplyBody::Take(reply);
  emit replyBody(reply, body);
  emit receviceData(body);
  // Deferred, because the reply may still be in the middle of emitting its own signals.
  reply->deleteLater();
}
