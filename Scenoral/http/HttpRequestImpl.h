#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class HttpParams;
class QNetworkRequest;

// The work behind HttpRequest: one network access manager for every request
// of one client. GUI thread only.
class HttpRequestImpl : public QObject {
  Q_OBJECT

 public:
  // Longest wait of a synchronous call.
  static constexpr int kSyncWaitMs = 2000;
  // Longest wait for the answer of an asynchronous call.
  static constexpr int kAsyncWaitMs = 30000;
  // Replies larger than this are cut off and count as no answer.
  static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

  HttpRequestImpl();

  QByteArray get(const QString& url, const HttpParams& params);
  QJsonObject postJson(const QString& url, const QJsonObject& body);
  QJsonObject postParamsAsJson(const QString& url, const HttpParams& params);
  void postAsJsonAsync(const QString& url, const QJsonObject& body);

  // The request of every call: TLS with certificate checks when the address
  // names "https", tolerant parsing, form content type and keep-alive.
  static QNetworkRequest makeRequest(const QUrl& url, const QString& urlText);

 signals:
  // The body of every finished reply of this client, empty on failure.
  void receviceData(QByteArray data);
  // The same, with the reply it came from, for the synchronous waits.
  void replyBody(QNetworkReply* reply, QByteArray data);

 private slots:
  void onFinished(QNetworkReply* reply);

 private:
  QNetworkReply* sendJson(const QString& url, const QJsonObject& body);
  // Caps the reply's size.
  void watch(QNetworkReply* reply);
  // Runs the event loop until the reply's body has come or kSyncWaitMs have
  // passed; then aborts the reply and gives an empty array.
  QByteArray waitForBody(QNetworkReply* reply);

  QNetworkAccessManager manager_;
};
