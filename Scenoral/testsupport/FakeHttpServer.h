#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <atomic>
#include <functional>

class QTcpSocket;

// One request as the fake server received it.
struct FakeHttpRequest {
  QByteArray method;
  QByteArray target;                     // path and query as sent
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;

  QString path() const;
  // The query pairs, percent-decoded.
  QList<QPair<QString, QString>> queryItems() const;
  QString queryValue(const QString& name) const;
  QJsonObject json() const;
};

// How the fake server answers one request.
struct FakeHttpResponse {
  enum class Mode {
    Answer,           // status, headers and body
    Never,            // keeps the connection open and says nothing
    PartialThenStall,  // headers and half the body, then nothing
    Flood              // headers, then floodBytes of filler as fast as the peer takes them
  };
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  Mode mode = Mode::Answer;
  qint64 floodBytes = 0;
  // The body in chunks, without a length announced.
  bool chunked = false;
  // Sent as "Content-Encoding" when not empty, whatever the client accepts.
  QByteArray contentEncoding;

  static FakeHttpResponse json(const QJsonObject& object, int status = 200);
};

// A small HTTP/1.1 server on 127.0.0.1 for tests: routes by exact path,
// keeps every request it got, answers unknown paths with 404.
class FakeHttpServer : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

  explicit FakeHttpServer(QObject* parent = nullptr);
  ~FakeHttpServer() override;

  // Listens on a free port of 127.0.0.1.
  bool listen();
  // "http://127.0.0.1:<port>"
  QString baseUrl() const;

  // Sets (or replaces) the handler of a path.
  void route(const QString& path, Handler handler);
  // Serves fixed bytes under a path.
  void serve(const QString& path, const QByteArray& body, const QByteArray& contentType,
             int status = 200);

  // Closes the connections of requests that were never answered.
  void closeSilentConnections();

  // Body bytes of floods handed to the sockets so far; readable from any
  // thread.
  qint64 floodedBytes() const { return flooded_.load(); }

  const QList<FakeHttpRequest>& requests() const { return requests_; }
  QList<FakeHttpRequest> requestsTo(const QString& path) const;
  void clearRequests() { requests_.clear(); }

 signals:
  void requestReceived(const FakeHttpRequest& request);

 private slots:
  void onNewConnection();

 private:
  void onReadyRead(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const FakeHttpRequest& request);
  // Writes filler while the socket has little left to send, until left is 0.
  void flood(QTcpSocket* socket, qint64 left, bool chunked);

  QTcpServer server_;
  QMap<QString, Handler> routes_;
  QMap<QTcpSocket*, QByteArray> buffers_;
  QList<QTcpSocket*> silent_;
  QList<FakeHttpRequest> requests_;
  std::atomic<qint64> flooded_{0};
};
