#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A CG server for tests on 127.0.0.1: takes the editor's connection, answers
// its login as told, records every frame it receives, and sends what a test
// asks, well-formed or not. Frames: a 4-byte little-endian payload length,
// then a Qt binary JSON document; a "resourceAdd" payload carries
// "resource_size" raw bytes after its document.
class ZnFakeCGServer : public QObject {
  Q_OBJECT

 public:
  struct Received {
    QJsonObject message;    // empty when the payload held no document
    QByteArray resource;    // the raw bytes of a "resourceAdd"
    qint64 frameBytes = 0;  // header and payload
  };

  explicit ZnFakeCGServer(QObject* parent = nullptr);
  ~ZnFakeCGServer() override;

  // Listens on 127.0.0.1 at a free port.
  bool Listen();
  quint16 Port() const;

  // The answer to a "login"; by default {"msg": "ok", "code": 0} with the
  // 1920 x 1080 size and no keep-alive. Not answering at all is possible too.
  void SetLoginReply(const QJsonObject& reply) { loginReply_ = reply; }
  void SetAnswerLogin(bool answer) { answerLogin_ = answer; }
  static QJsonObject OkReply(int width = 1920, int height = 1080, int keepaliveS = -1);

  QList<Received> Messages() const { return received_; }
  QStringList Commands() const;
  int Connections() const { return connections_; }
  bool HasClient() const;

  // To the newest client.
  void Send(const QJsonObject& message);
  // A frame around any payload.
  void SendPayload(const QByteArray& payload);
  void SendRaw(const QByteArray& bytes);
  void CloseClient();
  // From now on the newest client's bytes are left unread, as by a server
  // that hangs: the connection's buffers fill and the client's writes back
  // up.
  void StopReading();

 signals:
  void messageReceived(const QJsonObject& message);

 private:
  void onNewConnection();
  void onReadyRead();
  void handlePayload(const QByteArray& payload, qint64 frameBytes);

  QTcpServer* server_ = nullptr;
  QPointer<QTcpSocket> client_;
  QByteArray buffer_;
  QJsonObject loginReply_;
  bool answerLogin_ = true;
  bool reading_ = true;
  QList<Received> received_;
  int connections_ = 0;
};
