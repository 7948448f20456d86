/*
 * Broadcasts a JSON announcement on a timer and turns the replies into rows of a list model. Each
 * tick of the object's own timer sends one datagram and then drops stale rows; each readable
 * signal drains the socket, parses every datagram and merges the accepted ones by sender address.
 * Both paths share the row list and run from the event loop, so there is no lock. The time stamped
 * on a reply while parsing is what the expiry check later measures against.
 */
#include "ZnNetworkDiscovery.h"

#include <platform/ProcessObject.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimerEvent>
#include <QUdpSocket>

namespace {

// Tests point the announcements at the loopback address instead, so that
// nothing reaches a real network from a test run.
QHostAddress announcementAddress() {
  const QString overridden = qEnvironmentVariable("ZN_DISCOVERY_ADDRESS");
  // An unset variable or text that is no address gives a null QHostAddress, which selects the
  // broadcast address.
  const QHostAddress address(overridden);
  return address.isNull() ? QHostAddress(QHostAddress::Broadcast) : address;
}

}  // namespace

ZnNetworkDiscovery* ZnNetworkDiscovery::instance() {
  // Its socket needs the event loop: only with an application object.
  if (!QCoreApplication::instance() && !ZnPlatform::ProcessObject<ZnNetworkDiscovery>::IfMade())
    return nullptr;
  return ZnPlatform::ProcessObject<ZnNetworkDiscovery>::Get(
      [] { return new ZnNetworkDiscovery(nullptr); });
}

// The hardware address and the target address are read once here, so later network or environment
// changes do not alter the announcements. The first announcement goes out one full interval after
// construction.
ZnNetworkDiscovery::ZnNetworkDiscovery(QObject* parent)
    : QAbstractListModel(parent),
      socket_(new QUdpSocket(this)),
      mac_(LocalMacAddress()),
      announceTo_(announcementAddress()) {
  qRegisterMetaType<networkEndpoint>("networkEndpoint");
  // Not reported: without the port the list just stays empty.
  socket_->bind(QHostAddress::AnyIPv4, kReplyPort, QUdpSocket::ShareAddress);
  connect(socket_, &QUdpSocket::readyRead, this, &ZnNetworkDiscovery::slotDataReceived);
  timerId_ = startTimer(kAnnounceIntervalMs, Qt::CoarseTimer);
}

ZnNetworkDiscovery::~ZnNetworkDiscovery() {
  // startTimer returns 0 when it fails, so 0 means there is no timer to kill.
  if (timerId_)
    killTimer(timerId_);
}

int ZnNetworkDiscovery::rowCount(const QModelIndex& parent) const {
  // The list is flat: only the invisible root has children.
  return parent.isValid() ? 0 : rows_.size();
}

QVariant ZnNetworkDiscovery::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
    return QVariant();
  const networkEndpoint& row = rows_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return row.displayText;
    case Qt::UserRole:
      return QVariant::fromValue(row);
    case Qt::UserRole + 1:
      return row.address.toString();
    default:
      return QVariant();
  }
}

QString ZnNetworkDiscovery::LocalMacAddress() {
  const QNetworkInterface::InterfaceFlags wanted =
      QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanBroadcast;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const QNetworkInterface::InterfaceFlags flags = iface.flags();
    // All three wanted bits must be set together, hence the comparison with the mask instead of a
    // test for non-zero.
    if ((flags & wanted) == wanted && !(flags & QNetworkInterface::IsLoopBack))
      return iface.hardwareAddress();
  }
  return QString();
}

QByteArray ZnNetworkDiscovery::Announcement() const {
  const QJsonObject announcement{{"scenoral_ver", 1},
                                 {"name", QHostInfo::localHostName()},
                                 {"type_name", "PC"},
                                 {"mac", mac_}};
  return QJsonDocument(announcement).toJson(QJsonDocument::Indented);
}

void ZnNetworkDiscovery::timerEvent(QTimerEvent* event) {
  // Timers started by the base class arrive here too and must be passed on.
  if (event->timerId() != timerId_) {
    QAbstractListModel::timerEvent(event);
    return;
  }
  socket_->writeDatagram(Announcement(), announceTo_, kAnnouncePort);
  // Expiry runs on the same tick as sending. With the 3000 ms period, a server last heard at 0 is
  // 6000 ms old at the second tick and stays, then 9000 ms old at the third and goes.
  RemoveExpired(QDateTime::currentMSecsSinceEpoch());
}

bool ZnNetworkDiscovery::ParseServerReply(const QByteArray& datagram, const QHostAddress& sender,
                                          qint64 nowMs, networkEndpoint* endpoint) {
  // Malformed text yields an empty object, so it fails the key test below and leaves the caller's
  // endpoint untouched. Absent or mistyped fields become 0 or empty text.
  const QJsonObject reply = QJsonDocument::fromJson(datagram).object();
  if (!reply.contains(QStringLiteral("cg_server_ver")))
    return false;
  networkEndpoint e;
  e.address = sender;
  e.port = reply.value(QStringLiteral("port")).toInt();
  e.name = reply.value(QStringLiteral("name")).toString();
  e.type = reply.value(QStringLiteral("type")).toInt();
  const bool loggedIn = reply.value(QStringLiteral("is_login")).toBool();
  // The account name is taken only together with the login flag, so a name sent without it is
  // ignored.
  if (loggedIn)
    e.accountName = reply.value(QStringLiteral("account_name")).toString();
  e.displayText = QStringLiteral("%1(%2)").arg(sender.toString(),
                                               loggedIn ? e.accountName : QStringLiteral("未登录"));
  e.lastSeenMs = nowMs;
  *endpoint = e;
  return true;
}

void ZnNetworkDiscovery::UpdateEndpoint(const networkEndpoint& endpoint) {
  for (int i = 0; i < rows_.size(); ++i) {
    networkEndpoint& row = rows_[i];
    if (row.address != endpoint.address)
      continue;
    // Equality leaves out the time stamp, so an unchanged server only has its stamp refreshed and
    // views are not told to repaint every few seconds.
    if (row == endpoint) {
      row.lastSeenMs = endpoint.lastSeenMs;
      return;
    }
    row = endpoint;
    emit dataChanged(index(i), index(i));
    return;
  }
  const int last = rows_.size();
  // The model must announce the insertion before the list grows. With two rows present, the new
  // one is announced and stored at index 2.
  beginInsertRows(QModelIndex(), last, last);
  rows_.append(endpoint);
  endInsertRows();
  emit dataChanged(index(last), index(last));
}

void ZnNetworkDiscovery::RemoveExpired(qint64 nowMs) {
  // The index advances only past rows that stay: after a removal the next row has moved into
  // position i. Removing one row at a time keeps each begin/end pair matched to the list as it
  // then is.
  for (int i = 0; i < rows_.size();) {
    if (nowMs - rows_.at(i).lastSeenMs <= kExpiryMs) {
      ++i;
      continue;
    }
    beginRemoveRows(QModelIndex(), i, i);
    rows_.removeAt(i);
    endRemoveRows();
  }
}

void ZnNetworkDiscovery::slotDataReceived() {
  // One readyRead may stand for several datagrams, and the signal may not come again while some
  // are left unread, so the queue is emptied, rejected datagrams included.
  while (socket_->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket_->receiveDatagram();
    networkEndpoint endpoint;
    if (ParseServerReply(datagram.data(), datagram.senderAddress(),
                         QDateTime::currentMSecsSinceEpoch(), &endpoint))
      UpdateEndpoint(endpoint);
  }
}
