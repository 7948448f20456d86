/*
 * Tests the list model of servers that answer the editor's network announcements. Most tests feed
 * it hand-made replies with explicit millisecond times, so refreshing and expiry are checked
 * without waiting. The model is one instance for the whole process, which is why init empties it
 * before each test. The last test starts this same program again inside a private network
 * namespace, where a flag makes main run the other test class with real sockets and real time.
 */
#include "IpOutput/ZnNetworkDiscovery.h"

#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <unistd.h>

namespace {

// Written into the child's command line by broadcastInAPrivateNetwork and compared with argv[1] in
// main.
const char kChildFlag[] = "--in-private-network";

QByteArray reply(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The parser's verdict is dropped, so pass only objects it accepts; those built by server() carry
// the required "cg_server_ver".
networkEndpoint parsed(const QJsonObject& object, const char* sender, qint64 nowMs) {
  networkEndpoint e;
  ZnNetworkDiscovery::ParseServerReply(reply(object), QHostAddress(sender), nowMs, &e);
  return e;
}

// The login flag and the account name go in together here; a test that wants one without the other
// inserts it itself.
QJsonObject server(const QString& name, int port, bool loggedIn = false, int type = 1) {
  QJsonObject o{{"cg_server_ver", 1}, {"name", name}, {"port", port}, {"type", type}};
  if (loggedIn) {
    o.insert("is_login", true);
    o.insert("account_name", "abc");
  }
  return o;
}

// Texts come in row order, so comparing the list checks the order of the rows as well.
QStringList rowTexts(ZnNetworkDiscovery* model) {
  QStringList texts;
  for (int i = 0; i < model->rowCount(); ++i)
    texts << model->index(i).data().toString();
  return texts;
}

}  // namespace

// Runs inside a private network namespace with one broadcast-capable
// interface: a server there answers the real broadcast announcements.
class tst_DiscoveryInPrivateNetwork : public QObject {
  Q_OBJECT

 private slots:
  void serverAnswersTheBroadcastAndExpiresWhenSilent() {
    QUdpSocket server;
    // Bound before the model is first asked for, so even an early announcement finds the port
    // open.
    QVERIFY(server.bind(QHostAddress::AnyIPv4, ZnNetworkDiscovery::kAnnouncePort));
    ZnNetworkDiscovery* model = ZnNetworkDiscovery::instance();
    bool answering = true;
    QJsonObject announcement;
    QHostAddress editor;
    connect(&server, &QUdpSocket::readyRead, &server, [&] {
      // Read until empty: readyRead is not emitted again for datagrams left waiting.
      while (server.hasPendingDatagrams()) {
        const QNetworkDatagram d = server.receiveDatagram();
        announcement = QJsonDocument::fromJson(d.data()).object();
        editor = d.senderAddress();
        if (answering)
          server.writeDatagram(reply(server_json()), d.senderAddress(),
                               ZnNetworkDiscovery::kReplyPort);
      }
    });
    // The wait spins the event loop of this thread, which is what lets the lambda above and the
    // model handle their datagrams.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 1, 20000);
    QCOMPARE(announcement.value("scenoral_ver").toInt(), 1);
    QCOMPARE(announcement.value("name").toString(), QHostInfo::localHostName());
    QCOMPARE(announcement.value("type_name").toString(), QString("PC"));
    QCOMPARE(announcement.value("mac").toString(), ZnNetworkDiscovery::LocalMacAddress());
    QVERIFY(!announcement.value("mac").toString().isEmpty());
    // Both ends are on one host, so the announcement's sender is also the address the reply comes
    // from. The row shows that address, not the name "studio".
    QCOMPARE(rowTexts(model), QStringList{editor.toString() + "(未登录)"});

    // The server goes on reading announcements but sends nothing back, so the row's last seen time
    // stands still.
    answering = false;
    QElapsedTimer silence;
    silence.start();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 0, 30000);
    // The last reply may have come up to one announce interval before the timer started, so the
    // row may go that much sooner than kExpiryMs.
    QVERIFY(silence.elapsed() >=
            ZnNetworkDiscovery::kExpiryMs - ZnNetworkDiscovery::kAnnounceIntervalMs);
  }

 private:
  static QJsonObject server_json() { return server("studio", 19999); }
};

class tst_ZnNetworkDiscovery : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void replyParsing_data();
  void replyParsing();
  void sameReplyKeepsOneQuietRow();
  void changedReplyReplacesTheRowInPlace();
  void typeAloneOnlyRefreshesLastSeen();
  void silentServersExpireInOrder();
  void rolesAndParents();
  void announcementIsIndentedJson();
  void broadcastInAPrivateNetwork();

 private:
  // Not owned; init sets it before each test.
  ZnNetworkDiscovery* model_ = nullptr;
};

void tst_ZnNetworkDiscovery::init() {
  model_ = ZnNetworkDiscovery::instance();
  QVERIFY(model_);
  // Half the maximum is far later than the times used in these tests, so every row they leave
  // goes, and it leaves room for adding kExpiryMs without overflow.
  model_->RemoveExpired(std::numeric_limits<qint64>::max() / 2);
  QCOMPARE(model_->rowCount(), 0);
}

void tst_ZnNetworkDiscovery::replyParsing_data() {
  QTest::addColumn<QByteArray>("datagram");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<QString>("display");
  QTest::addColumn<QString>("account");
  QTest::addColumn<int>("port");
  QTest::newRow("logged in") << reply(server("s", 19999, true)) << true << "192.168.1.5(abc)"
                             << "abc" << 19999;
  // An account name without the login flag has to be ignored: the expected account is empty.
  QJsonObject notLoggedIn = server("s", 19999);
  notLoggedIn.insert("account_name", "abc");
  QTest::newRow("not logged in") << reply(notLoggedIn) << true << "192.168.1.5(未登录)"
                                 << "" << 19999;
  // The version key is enough, whatever its type: a string is accepted here, and the absent port
  // reads as 0.
  QTest::newRow("only the version")
      << reply(QJsonObject{{"cg_server_ver", "x"}}) << true << "192.168.1.5(未登录)"
      << "" << 0;
  // In the refused rows the last three columns are fillers, since replyParsing returns before it
  // compares them.
  QTest::newRow("no version") << reply(QJsonObject{{"name", "s"}, {"port", 1}}) << false << ""
                              << "" << 0;
  QTest::newRow("not JSON") << QByteArray("cg_server_ver") << false << ""
                            << "" << 0;
  // Valid JSON that holds the key, but inside an array: the top level must be an object.
  QTest::newRow("array") << QByteArray("[{\"cg_server_ver\":1}]") << false << ""
                         << "" << 0;
}

void tst_ZnNetworkDiscovery::replyParsing() {
  QFETCH(QByteArray, datagram);
  QFETCH(bool, accepted);
  QFETCH(QString, display);
  QFETCH(QString, account);
  QFETCH(int, port);
  networkEndpoint e;
  // Address and time are handed in by the caller, not read from the datagram, so both must come
  // back unchanged below.
  QCOMPARE(ZnNetworkDiscovery::ParseServerReply(datagram, QHostAddress("192.168.1.5"), 77, &e),
           accepted);
  if (!accepted)
    return;
  QCOMPARE(e.displayText, display);
  QCOMPARE(e.accountName, account);
  QCOMPARE(e.port, port);
  QCOMPARE(e.address, QHostAddress("192.168.1.5"));
  QCOMPARE(e.lastSeenMs, qint64(77));
}

void tst_ZnNetworkDiscovery::sameReplyKeepsOneQuietRow() {
  QSignalSpy inserted(model_, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(model_, &QAbstractItemModel::dataChanged);
  // Four replies, at 1000, 4000, 7000 and 10000 ms.
  for (qint64 t = 1000; t <= 10000; t += 3000)
    model_->UpdateEndpoint(parsed(server("s", 19999), "10.0.0.2", t));
  QCOMPARE(model_->rowCount(), 1);
  QCOMPARE(inserted.count(), 1);
  QCOMPARE(changed.count(), 1);  // the one that follows the insertion
  // Exactly at the limit for a row last seen at 10000; had it stayed at 1000, the row would be
  // 9000 ms overdue and gone.
  model_->RemoveExpired(10000 + ZnNetworkDiscovery::kExpiryMs);
  QCOMPARE(model_->rowCount(), 1);  // last seen moved on with each reply
}

void tst_ZnNetworkDiscovery::changedReplyReplacesTheRowInPlace() {
  model_->UpdateEndpoint(parsed(server("a", 1), "10.0.0.1", 100));
  model_->UpdateEndpoint(parsed(server("b", 2), "10.0.0.2", 100));
  model_->UpdateEndpoint(parsed(server("c", 3), "10.0.0.3", 100));
  // Created after the three insertions, because each of those is followed by a dataChanged of its
  // own.
  QSignalSpy changed(model_, &QAbstractItemModel::dataChanged);
  model_->UpdateEndpoint(parsed(server("b", 20000, true), "10.0.0.2", 200));
  QCOMPARE(model_->rowCount(), 3);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
  const auto row = model_->index(1).data(Qt::UserRole).value<networkEndpoint>();
  QCOMPARE(row.port, 20000);
  QCOMPARE(row.displayText, QString("10.0.0.2(abc)"));
}

void tst_ZnNetworkDiscovery::typeAloneOnlyRefreshesLastSeen() {
  model_->UpdateEndpoint(parsed(server("a", 1, false, 1), "10.0.0.1", 100));
  QSignalSpy changed(model_, &QAbstractItemModel::dataChanged);
  // Only the type differs, 1 against 7. The stored endpoint keeps its old type, no view is told,
  // and just the time moves from 100 to 5000.
  model_->UpdateEndpoint(parsed(server("a", 1, false, 7), "10.0.0.1", 5000));
  QCOMPARE(changed.count(), 0);
  const auto row = model_->index(0).data(Qt::UserRole).value<networkEndpoint>();
  QCOMPARE(row.type, 1);
  QCOMPARE(row.lastSeenMs, qint64(5000));
}

void tst_ZnNetworkDiscovery::silentServersExpireInOrder() {
  // The rows due to expire are the first and the third, so removing one must not make the model
  // skip or mistake the other.
  model_->UpdateEndpoint(parsed(server("a", 1), "10.0.0.1", 1000));
  model_->UpdateEndpoint(parsed(server("b", 1), "10.0.0.2", 5000));
  model_->UpdateEndpoint(parsed(server("c", 1), "10.0.0.3", 1000));
  model_->UpdateEndpoint(parsed(server("d", 1), "10.0.0.4", 6000));
  QSignalSpy removed(model_, &QAbstractItemModel::rowsRemoved);
  model_->RemoveExpired(1000 + ZnNetworkDiscovery::kExpiryMs);  // exactly 6500 ms: kept
  QCOMPARE(model_->rowCount(), 4);
  // One millisecond later the rows seen at 1000 are over the limit, while those seen at 5000 and
  // 6000 stay in their order.
  model_->RemoveExpired(1001 + ZnNetworkDiscovery::kExpiryMs);
  QCOMPARE(rowTexts(model_), (QStringList{"10.0.0.2(未登录)", "10.0.0.4(未登录)"}));
  QCOMPARE(removed.count(), 2);  // one notification per row
}

void tst_ZnNetworkDiscovery::rolesAndParents() {
  model_->UpdateEndpoint(parsed(server("a", 1), "10.0.0.9", 100));
  const QModelIndex row = model_->index(0);
  // The list is flat: a row has no children, as item views expect of a list model.
  QCOMPARE(model_->rowCount(row), 0);
  QCOMPARE(row.data(Qt::DisplayRole).toString(), QString("10.0.0.9(未登录)"));
  QCOMPARE(row.data(Qt::UserRole + 1).toString(), QString("10.0.0.9"));
  QCOMPARE(row.data(Qt::UserRole).value<networkEndpoint>().name, QString("a"));
  QVERIFY(!row.data(Qt::ToolTipRole).isValid());
  // Row 5 does not exist and the next index is the root; both must give an invalid value.
  QVERIFY(!model_->data(model_->index(5), Qt::DisplayRole).isValid());
  QVERIFY(!model_->data(QModelIndex(), Qt::DisplayRole).isValid());
}

void tst_ZnNetworkDiscovery::announcementIsIndentedJson() {
  const QByteArray text = model_->Announcement();
  // Checked on the raw text, since the indentation is lost once it is parsed.
  QVERIFY(text.contains("\n    \"type_name\": \"PC\""));
  const QJsonObject o = QJsonDocument::fromJson(text).object();
  // QJsonObject returns its keys sorted, so this list is alphabetical whatever the order of
  // insertion.
  QCOMPARE(o.keys(), (QStringList{"mac", "name", "scenoral_ver", "type_name"}));
  // Six upper-case pairs or nothing: a machine may have no usable interface. The private network
  // test does demand an address, as it sets up an interface itself.
  QVERIFY(QRegularExpression("^([0-9A-F]{2}(:[0-9A-F]{2}){5})?$")
              .match(o.value("mac").toString())
              .hasMatch());
}

void tst_ZnNetworkDiscovery::broadcastInAPrivateNetwork() {
  // Broadcasts leave this machine only inside a network namespace of their
  // own, with a virtual interface pair and nothing else.
  const QString setup =
      "ip link add zn0 type veth peer name zn1 && ip link set zn1 up && "
      "ip addr add 10.77.0.1/24 dev zn0 && ip link set zn0 up && ip link set lo up && "
      "ip route add default dev zn0 || exit 77; exec \"$0\" " +
      QString(kChildFlag);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("ZN_DISCOVERY_ADDRESS");
  child.setProcessEnvironment(env);
  // Merged so that an error text of unshare, written to stderr, is found in the output below.
  child.setProcessChannelMode(QProcess::MergedChannels);
  // Without root, -r is needed too: it maps the user to root in a new user namespace, which may
  // then create the network one.
  const QString namespaceFlag = ::geteuid() == 0 ? "-n" : "-rn";
  // sh takes the argument after the script as $0, so the script's exec "$0" turns the shell into
  // this program and the exit code is that of the tests.
  child.start("unshare",
              {namespaceFlag, "sh", "-c", setup, QCoreApplication::applicationFilePath()});
  if (!child.waitForStarted(30000))
    QSKIP("unshare is not installed: network namespaces cannot be made here");
  // Longer than the child's own waits of 20 and 30 seconds together, so a failing child can still
  // report.
  QVERIFY(child.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  // 77 means an ip command of the setup failed, and the prefix means unshare itself was refused.
  // Both skip the test; other nonzero codes fail it.
  if (child.exitCode() == 77 || output.startsWith("unshare:"))
    QSKIP(qPrintable("private network namespaces are not allowed here: " + output.trimmed()));
  QVERIFY2(child.exitCode() == 0, qPrintable(output));
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0) {
    tst_DiscoveryInPrivateNetwork test;
    // The flag is left out, because QTest would reject it as an unknown option.
    char* args[] = {argv[0]};
    return QTest::qExec(&test, 1, args);
  }
  // Outside the namespace nothing is broadcast, however the test is run.
  qputenv("ZN_DISCOVERY_ADDRESS", "127.0.0.1");
  tst_ZnNetworkDiscovery test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnNetworkDiscovery.moc"
