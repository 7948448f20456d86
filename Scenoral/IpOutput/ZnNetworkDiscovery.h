#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>

class QUdpSocket;

// One CG server that answered the announcement.
struct networkEndpoint {
  QString name;
  QHostAddress address;  // sender of the reply
  int port = 0;
  int type = 0;
  QString accountName;    // empty unless a user is logged in at the server
  QString displayText;    // "address(account)" or "address(未登录)"
  qint64 lastSeenMs = 0;  // wall clock, ms since the epoch

  // Type, display text and last seen do not count.
  bool operator==(const networkEndpoint& other) const {
    return name == other.name && address == other.address && port == other.port &&
           accountName == other.accountName;
  }
  bool operator!=(const networkEndpoint& other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(networkEndpoint)

// The CG servers on the local network: announces the editor by UDP
// broadcast every 3000 ms, listens for the servers' replies and keeps one
// row per server address, dropping servers that stop answering. A list
// model, so the connection dialog shows it directly. GUI thread only.
class ZnNetworkDiscovery : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr quint16 kAnnouncePort = 45320;
  static constexpr quint16 kReplyPort = 45321;
  static constexpr int kAnnounceIntervalMs = 3000;
  static constexpr qint64 kExpiryMs = 6500;

  // Made on first use with the application object; null before it and
  // once destroyed at exit.
  static ZnNetworkDiscovery* instance();
  ~ZnNetworkDiscovery() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // Display: the display text; UserRole: the whole endpoint; UserRole + 1:
  // the address as text.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The announcement: indented JSON text, UTF-8.
  QByteArray Announcement() const;
  // A server's reply; false for anything that is no JSON object holding
  // "cg_server_ver".
  static bool ParseServerReply(const QByteArray& datagram, const QHostAddress& sender, qint64 nowMs,
                               networkEndpoint* endpoint);
  // Merges a reply into the rows, keyed by address.
  void UpdateEndpoint(const networkEndpoint& endpoint);
  // Drops rows last seen more than kExpiryMs before nowMs.
  void RemoveExpired(qint64 nowMs);
  // The hardware address of the first interface that is up, running, can
  // broadcast and is no loopback; empty when none is.
  static QString LocalMacAddress();

 public slots:
  void slotDataReceived();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  explicit ZnNetworkDiscovery(QObject* parent);

  QList<networkEndpoint> rows_;  // in order of first appearance
  QUdpSocket* socket_ = nullptr;
  QString mac_;
  QHostAddress announceTo_;
  int timerId_ = 0;
};
