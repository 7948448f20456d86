#pragma once

#include "ZnCGFrameReader.h"

#include <platform/ProcessObject.h>

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;
class QTimer;
class ZnCG;

// One page's state as a CG server reports it.
struct CGStatusEntry {
  QString uuid;  // as the server sent it
  int status = 0;
};

// The editor's one client of the CG server: owns the TCP connection, logs in,
// publishes and withdraws pages, keeps the heartbeat, turns the server's
// reports into the pages' send states and turns every failure into one text
// shown when the connection has gone. GUI thread only.
//
// The password travels in clear inside the login message because the server
// expects it so; it is never logged.
class ZnCGTransClass : public QObject {
  Q_OBJECT

 public:
  enum State { StateConnecting = 0, StateLoggedIn = 1, StateDisconnecting = 2, StateIdle = 3 };

  static constexpr int kConnectTimeoutMs = 4000;
  // A disconnect ends within this, whether the server still reads or not:
  // what it has not taken by then is dropped.
  static constexpr int kDisconnectBoundMs = 1000;
  // A server that took the connection but never answers the login.
  static constexpr int kLoginReplyTimeoutMs = 10000;
  static constexpr qint64 kServerSilenceLimitMs = 60000;
  // Bounds of the server's heartbeat period: 0 or less would make a timer
  // that floods the server.
  static constexpr int kMinKeepaliveS = 1;
  static constexpr int kMaxKeepaliveS = 3600;

  // Null once destroyed at exit.
  static ZnCGTransClass* instance() {
    return ZnPlatform::ProcessObject<ZnCGTransClass>::Get([] { return new ZnCGTransClass; });
  }

  // The connection dialog ToggleConnect runs: true, with the server chosen,
  // when the user confirmed. Given by the editor with its dialogs; without
  // one ToggleConnect connects nowhere.
  using ConnectionDialog = std::function<bool(QString* host, int* port, QString* password)>;
  static void SetConnectionDialog(ConnectionDialog dialog);

  void ToggleConnect();
  int GetState() const { return state_; }
  bool IsLogin() const { return state_ == StateLoggedIn; }
  QString GetHost() const { return host_; }
  int GetPort() const { return port_; }
  QString GetPassword() const { return password_; }
  // Bytes received and not yet taken as frames.
  qint64 BufferedBytes() const { return reader_.Buffered(); }

  void Connect(QString host, QString password, int port);
  void DisConnect();
  void CloseConnection();
  void PublishCG(ZnCG* page);
  void CanclePublishCG(ZnCG* page);

  void SendData(const QByteArray& payload);
  void SendLogin();
  // Handles one received payload; false when the link was closed.
  bool ParasJsonData(const QByteArray& payload);
  void DealKickOff(const QJsonObject& request);
  static void MakeResponse(QJsonObject& out, const QJsonObject& request, const QJsonObject& value,
                           int code, const QString& codeInfo);

 signals:
  void signalConnect(bool bSucess);
  void updateCgStatus(QString cgUuid, QString cgStatus);

 public slots:
  void slotConnectSuc();
  void slotDestroyConnection();
  void slotDisplayError(QAbstractSocket::SocketError stErr);
  void slotReadMesg();
  void slotTimeOut();
  void slotHeartBeatTimeOut();

 private:
  friend class ZnPlatform::ProcessObject<ZnCGTransClass>;
  ZnCGTransClass();
  ~ZnCGTransClass() override;

  bool handleLoginReply(const QJsonObject& reply);
  void handleCgStatus(const QJsonObject& report);
  void slotLoginTimeOut();
  void slotCloseTimeOut();
  // Header, then the parts, as one frame; false when it cannot be framed.
  bool sendFrame(const QList<QByteArray>& parts);
  void dropSocket();
  // Gives up socket_ (its signals already cut) and deletes it when safe.
  void retireSocket();
  void stopTimers();
  bool connectionAlive(quint64 generation) const { return socket_ && generation == generation_; }

  int state_ = StateIdle;
  QString host_;
  QString password_;
  int port_ = 0;
  QTimer* connectTimer_ = nullptr;
  QTimer* heartbeatTimer_ = nullptr;
  QTimer* loginTimer_ = nullptr;
  QTimer* closeTimer_ = nullptr;  // bounds a disconnect with bytes still queued
  QElapsedTimer silence_;
  QTcpSocket* socket_ = nullptr;
  ZnCGFrameReader reader_;
  QString errorText_;
  QString deviceMac_;
  // Counts connections, so a handler resumed after a nested event loop can
  // tell that its connection has gone.
  quint64 generation_ = 0;
  bool handling_ = false;       // a frame's handling is under way
  QList<QTcpSocket*> retired_;  // given up while a frame's handling ran
};

// Send state 0 for every open page.
void ResetAllCGSendState();
// Applies a cgstatus report to the open pages.
void UpdateCGSendState(const QList<CGStatusEntry>& entries);
