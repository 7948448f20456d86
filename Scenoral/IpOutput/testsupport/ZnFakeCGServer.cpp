/*
 * Plays the server side of the connection on a local port. Incoming bytes collect in one buffer,
 * are cut into length-prefixed frames, and each frame is decoded, recorded and, for a login,
 * answered. Only the newest client is read and written; accepting another one resets the shared
 * buffer and reading flag.
 */
#include "ZnFakeCGServer.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

ZnFakeCGServer::ZnFakeCGServer(QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), loginReply_(OkReply()) {
  connect(server_, &QTcpServer::newConnection, this, &ZnFakeCGServer::onNewConnection);
}

ZnFakeCGServer::~ZnFakeCGServer() = default;

bool ZnFakeCGServer::Listen() {
  return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 ZnFakeCGServer::Port() const {
  return server_->serverPort();
}

QJsonObject ZnFakeCGServer::OkReply(int width, int height, int keepaliveS) {
  QJsonObject reply{
      {"cmd", "login"}, {"msg", "ok"}, {"code", 0}, {"width", width}, {"height", height}};
  // A negative interval leaves the key out, while 0 is sent as a real value.
  if (keepaliveS >= 0)
    reply.insert("keepaliveInterval", keepaliveS);
  return reply;
}

QStringList ZnFakeCGServer::Commands() const {
  QStringList out;
  for (const Received& r : received_)
    out << r.message.value("cmd").toString();
  return out;
}

bool ZnFakeCGServer::HasClient() const {
  return client_ && client_->state() == QAbstractSocket::ConnectedState;
}

void ZnFakeCGServer::onNewConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    ++connections_;
    client_ = socket;
    // A partial frame from the previous client must not be taken as the start of this one's
    // stream.
    buffer_.clear();
    reading_ = true;
    connect(socket, &QTcpSocket::readyRead, this, &ZnFakeCGServer::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void ZnFakeCGServer::onReadyRead() {
  auto* socket = qobject_cast<QTcpSocket*>(sender());
  // Late bytes from a replaced client are ignored.
  if (socket != client_ || !reading_)
    return;
  buffer_.append(socket->readAll());
  int offset = 0;
  // Takes every complete frame and keeps the rest. With 20 bytes buffered and a first length of
  // 10, 14 bytes are consumed; if the next length is also 10, only 2 of its bytes are there, so 6
  // bytes wait for more data.
  while (buffer_.size() - offset >= 4) {
    const qint64 length =
        qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(buffer_.constData() + offset));
    if (buffer_.size() - offset - 4 < length)
      break;
    handlePayload(buffer_.mid(offset + 4, int(length)), 4 + length);
    offset += 4 + int(length);
  }
  buffer_.remove(0, offset);
}

void ZnFakeCGServer::handlePayload(const QByteArray& payload, qint64 frameBytes) {
  Received r;
  r.frameBytes = frameBytes;
  r.message = QJsonDocument::fromBinaryData(payload, QJsonDocument::Validate).object();
  if (r.message.value("cmd").toString() == QLatin1String("resourceAdd")) {
    const int size = r.message.value("resource_size").toInt();
    // The raw bytes are the payload's tail; a size that is negative or beyond the payload leaves
    // the resource empty.
    if (size >= 0 && size <= payload.size())
      r.resource = payload.right(size);
  }
  // Recorded before the reply and the signal, so a slot on messageReceived already finds this
  // message in the list.
  received_ << r;
  if (answerLogin_ && r.message.value("cmd").toString() == QLatin1String("login"))
    Send(loginReply_);
  emit messageReceived(r.message);
}

void ZnFakeCGServer::Send(const QJsonObject& message) {
  SendPayload(QJsonDocument(message).toBinaryData());
}

void ZnFakeCGServer::SendPayload(const QByteArray& payload) {
  uchar header[4];
  qToLittleEndian<quint32>(quint32(payload.size()), header);
  SendRaw(QByteArray(reinterpret_cast<const char*>(header), 4) + payload);
}

void ZnFakeCGServer::SendRaw(const QByteArray& bytes) {
  // The guarded pointer turns null once a disconnected socket is deleted, and sending then does
  // nothing.
  if (client_)
    client_->write(bytes);
}

void ZnFakeCGServer::StopReading() {
  reading_ = false;
  // A full read buffer stops the socket taking more from the kernel.
  if (client_)
    client_->setReadBufferSize(1);
}

void ZnFakeCGServer::CloseClient() {
  if (client_)
    client_->disconnectFromHost();
}
