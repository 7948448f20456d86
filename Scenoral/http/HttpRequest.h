#pragma once

#include "HttpParams.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class FileTransferController;
class FileTransferSink;
class HttpRequestImpl;

// The editor's HTTP client, one request at a time per object. The
// synchronous calls run the event loop for at most 2000 ms and give an empty
// result when no answer came in that time. GUI thread only.
class HttpRequest : public QObject {
  Q_OBJECT

 public:
  HttpRequest();
  ~HttpRequest() override;

  // GET with the parameters added to the address's query, percent-encoded.
  QByteArray get(const QString& url, const HttpParams& params);
  // POST of the object as JSON; the reply's object, or an empty object.
  QJsonObject postJson(const QString& url, const QJsonObject& body);
  // POST of the parameters as a JSON object of strings.
  QJsonObject postParamsAsJson(const QString& url, const HttpParams& params);
  // POST of the object as JSON without waiting; the body comes through
  // receviceData.
  void postAsJsonAsync(const QString& url, const QJsonObject& body);
  // Starts a download into the sink and returns at once; the path is not
  // used. The transfer deletes itself after it has reported.
  FileTransferController* download(const QString& url, const QString& path, FileTransferSink* sink);

 signals:
  // The body of every finished reply of this client.
  void receviceData(QByteArray data);

 private:
  HttpRequestImpl* impl_;
};
