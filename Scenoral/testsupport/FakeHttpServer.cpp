/*
 * Bytes from each connection gather in buffers_ until they hold a whole request, which is then
 * recorded, announced by signal and answered. The answer comes from the handler registered for the
 * decoded path, and its mode decides whether the reply is complete, cut short, endless-looking or
 * absent. Connections stay open after a reply, so one socket can carry several requests. Sockets
 * are dropped from the lists when they disconnect.
 */
#include "FakeHttpServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace {

// One piece of a chunked body, its size in hexadecimal: 26 bytes go out as "1a", a line break, the
// bytes and another line break.
QByteArray chunk(const char* data, qint64 size) {
  return QByteArray::number(size, 16) + "\r\n" + QByteArray(data, int(size)) + "\r\n";
}

}  // namespace

QString FakeHttpRequest::path() const {
  const int mark = target.indexOf('?');
  // The query is cut off before decoding, so an encoded question mark stays in the path:
  // "/a%3Fb?x=1" gives "/a?b".
  return QUrl::fromPercentEncoding(mark < 0 ? target : target.left(mark));
}

QList<QPair<QString, QString>> FakeHttpRequest::queryItems() const {
  const int mark = target.indexOf('?');
  if (mark < 0)
    return {};
  QList<QPair<QString, QString>> items;
  for (const QByteArray& pair : target.mid(mark + 1).split('&')) {
    if (pair.isEmpty())
      continue;
    // Only the first equals sign separates: "a=b=c" gives a with "b=c", and a bare "flag" gives an
    // empty value.
    const int equals = pair.indexOf('=');
    const QByteArray name = equals < 0 ? pair : pair.left(equals);
    const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
    items.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
  }
  return items;
}

QString FakeHttpRequest::queryValue(const QString& name) const {
  // The first of several pairs with the same name wins; a missing name gives a null string.
  for (const auto& item : queryItems()) {
    if (item.first == name)
      return item.second;
  }
  return QString();
}

QJsonObject FakeHttpRequest::json() const {
  // A body that is not a JSON object gives an empty object, so lookups in it find nothing.
  return QJsonDocument::fromJson(body).object();
}

FakeHttpResponse FakeHttpResponse::json(const QJsonObject& object, int status) {
  FakeHttpResponse response;
  response.status = status;
  response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
  return response;
}

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer() {
  // The connections go before the members their handlers use.
  const auto sockets = buffers_.keys();
  for (QTcpSocket* socket : sockets) {
    // Deleting a connected socket can emit disconnected, whose handler would change buffers_ and
    // schedule a second deletion.
    disconnect(socket, nullptr, this, nullptr);
    delete socket;
  }
}

bool FakeHttpServer::listen() {
  // Port 0 lets the system pick a free port, so baseUrl() is useful only after this succeeds.
  return server_.listen(QHostAddress::LocalHost, 0);
}

QString FakeHttpServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void FakeHttpServer::route(const QString& path, Handler handler) {
  routes_[path] = std::move(handler);
}

void FakeHttpServer::serve(const QString& path, const QByteArray& body,
                           const QByteArray& contentType, int status) {
  // The arguments are captured by value because the handler outlives this call.
  route(path, [=](const FakeHttpRequest&) {
    FakeHttpResponse response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    return response;
  });
}

void FakeHttpServer::closeSilentConnections() {
  // Looping over a copy, since closing can emit disconnected at once and that handler removes the
  // socket from silent_.
  const auto sockets = silent_;
  for (QTcpSocket* socket : sockets)
    socket->disconnectFromHost();
}

QList<FakeHttpRequest> FakeHttpServer::requestsTo(const QString& path) const {
  QList<FakeHttpRequest> found;
  for (const FakeHttpRequest& request : requests_) {
    if (request.path() == path)
      found.append(request);
  }
  return found;
}

void FakeHttpServer::onNewConnection() {
  // One signal may stand for several waiting connections.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    buffers_.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      buffers_.remove(socket);
      silent_.removeAll(socket);
      // Deferred, because the socket is still emitting the signal.
      socket->deleteLater();
    });
  }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  buffer.append(socket->readAll());
  // A read may bring part of a request or more than one, so the loop runs until what is left is
  // incomplete.
  for (;;) {
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
      return;
    FakeHttpRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    for (int i = 1; i < lines.size(); ++i) {
      // Splitting at the first colon keeps later ones in the value, as in "Host: localhost:80".
      const int colon = lines.at(i).indexOf(':');
      if (colon > 0)
        request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                               lines.at(i).mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length").toInt();
    // The 4 is the blank line's "\r\n\r\n". With the headers ending at 100 and a length of 20,
    // nothing is handled before 124 bytes are in. A missing length counts as 0.
    if (buffer.size() < headerEnd + 4 + length)
      return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    // Recorded before answering, so requests that get a 404 or silence are listed too.
    requests_.append(request);
    emit requestReceived(request);
    answer(socket, request);
  }
}

void FakeHttpServer::answer(QTcpSocket* socket, const FakeHttpRequest& request) {
  auto route = routes_.constFind(request.path());
  FakeHttpResponse response;
  if (route == routes_.constEnd()) {
    response.status = 404;
    response.contentType = "text/plain";
    response.body = "not found";
  } else {
    response = route.value()(request);
  }
  if (response.mode == FakeHttpResponse::Mode::Never) {
    silent_.append(socket);
    return;
  }
  const bool flooding = response.mode == FakeHttpResponse::Mode::Flood;
  const qint64 length = flooding ? response.floodBytes : response.body.size();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n";
  head += "Content-Type: " + response.contentType + "\r\n";
  if (!response.contentEncoding.isEmpty())
    head += "Content-Encoding: " + response.contentEncoding + "\r\n";
  if (response.chunked)
    head += "Transfer-Encoding: chunked\r\n\r\n";
  else
    head += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
  socket->write(head);
  if (flooding) {
    flood(socket, length, response.chunked);
    return;
  }
  // The headers above announce the full length, so for a body of 10 bytes the client gets 5 and
  // waits for the rest.
  const QByteArray body = response.mode == FakeHttpResponse::Mode::PartialThenStall
                              ? response.body.left(response.body.size() / 2)
                              : response.body;
  if (!response.chunked) {
    socket->write(body);
    return;
  }
  // An empty chunk would read as the end marker. A stalled reply leaves that marker out, so the
  // client cannot take it for complete.
  if (!body.isEmpty())
    socket->write(chunk(body.constData(), body.size()));
  if (response.mode != FakeHttpResponse::Mode::PartialThenStall)
    socket->write("0\r\n\r\n");
}

void FakeHttpServer::flood(QTcpSocket* socket, qint64 left, bool chunked) {
  // Never more than a little queued: the server's memory does not grow with
  // the flood, and what it counts is what the peer took.
  constexpr qint64 kQueuedBytes = 256 * 1024;
  static const QByteArray filler(64 * 1024, 'z');
  // Shared, because the connection below keeps its own copy of feed and both copies must count
  // down the same number.
  auto remaining = std::make_shared<qint64>(left);
  const auto feed = [this, socket, remaining, chunked] {
    // The queue is checked before each block of up to 64 KiB, so just under 320 KiB of filler can
    // be waiting at most.
    while (*remaining > 0 && socket->bytesToWrite() < kQueuedBytes) {
      const qint64 size = qMin<qint64>(*remaining, filler.size());
      socket->write(chunked ? chunk(filler.constData(), size) : filler.left(int(size)));
      *remaining -= size;
      flooded_ += size;
      if (*remaining == 0 && chunked)
        socket->write("0\r\n\r\n");
    }
  };
  // Each time the socket has sent something, the queue is topped up. Once remaining is 0 further
  // signals do nothing.
  connect(socket, &QTcpSocket::bytesWritten, this, feed);
  feed();
}
