/*
 * Drives the single ZnCGTransClass instance over loopback against a ZnFakeCGServer and checks
 * three things: the messages that reach the server, the send states of the open pages, and the
 * texts shown to the user. The link, the page registry and the settings are shared by the whole
 * process, so init() and cleanup() rebuild pages and server around each run. Dialogs are answered
 * by ZnMsgDlgAnswerer with yes unless a test sets a policy. Tests wait with the QTRY macros, which
 * keep the event loop running for sockets, timers and queued calls.
 */
#include "IpOutput/ZnCGTransClass.h"
#include "IpOutput/testsupport/ZnFakeCGServer.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"

#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/resource_pool/ResourcePool.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// Given to both settings objects in initTestCase(). A login reply with another size, such as 1280
// x 720, brings up the size question.
const QSize kProjectSize(1920, 1080);
const QString kPassword = QStringLiteral("secret-pass");

// Expected when a payload cannot be read as an object with a string "cmd". kDataError is for an
// unknown command or a length that is too large.
const QString kMalformed = QStringLiteral("录播系统版本过低,连接已断开,请联系Zenara客服!");
const QString kDataError = QStringLiteral("通讯数据异常,连接已断开!");
const QString kRefused =
    QStringLiteral("远程拒绝连接或连接超时,请检查远程连接设置和网络状况后重试。");
const QString kFailedPublish = QStringLiteral("发布失败! \n可能的原因:录播系统显卡资源不足!");

ZnCG* makePage(const QString& name) {
  ZnCG_NS::CG_Common_Info info;
  info.index = 1;
  info.frameRate = 25;
  info.name = name;
  return ZnCG::createCg(info);
}

// A page open in the editor's registry, which owns it.
ZnCG* openPage(const QString& name) {
  // A null page is passed back without being registered, which lets init() check for it.
  ZnCG* page = makePage(name);
  if (page)
    ZnCGManager::instance()->insert(CGInfo{page, nullptr, new QUndoStack});
  return page;
}

// Encodes into memory, so the tests need no image files on disk.
QByteArray pngBytes(const QSize& size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QJsonObject cgstatus(const QJsonArray& data) {
  return QJsonObject{{"cmd", "cgstatus"}, {"data", data}};
}

QJsonObject entry(const QString& uuid, int status) {
  return QJsonObject{{"uuid", uuid}, {"status", status}};
}

// The process's resident memory.
qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  // Without /proc this gives -1, not a size.
  if (!statm.open(QIODevice::ReadOnly))
    return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  // The second field of statm counts resident pages: 5000 pages of 4096 bytes give 20480000.
  return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The length prefix is little-endian and counts the payload alone, not its own 4 bytes. An empty
// payload therefore becomes four zero bytes.
QByteArray frame(const QByteArray& payload) {
  QByteArray out(4, 0);
  qToLittleEndian<quint32>(quint32(payload.size()), reinterpret_cast<uchar*>(out.data()));
  return out + payload;
}

}  // namespace

// Qt Test calls initTestCase() once, but init() and cleanup() around each test function and, where
// there is a _data function, around each of its rows. A row therefore starts with a closed link,
// two fresh pages and a new server.
class tst_ZnCGTransClass : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void loginCarriesTheClientsFields();
  void heartbeatIsA52ByteFrameAtTheServersPeriod();
  void keepaliveOfZeroOrLessIsClamped();
  void publishSendsThePoolBlockThenThePage();
  void publishAndWithdrawNeedALinkAndAPage_data();
  void publishAndWithdrawNeedALinkAndAPage();
  void cgstatusSetsSendStates_data();
  void cgstatusSetsSendStates();
  void failedShowWithdrawsThePage();
  void failedShowOfAClosedPageTouchesNothing();
  void badFramesDropTheLink_data();
  void badFramesDropTheLink();
  void framesSplitAndJoinedAreHandledInOrder();
  void refusedLogin_data();
  void refusedLogin();
  void kickOffIsAnsweredBeforeTheLinkCloses();
  void closedPortGivesTheRefusalAfterTheConnectTimeout();
  void unansweredLoginEndsTheAttempt();
  void messagesBeforeLoginChangeNothing();
  void sizeQuestionDeclinedDropsTheLink();
  void teardownDuringSizeQuestionLeavesNothingBehind();
  void newConnectionIgnoresTheOldSocket();
  void errorTextIsShownOnce();
  void portOutsideRangeIsRefused();
  void disconnectFromAServerThatStoppedReadingEnds();

 private:
  ZnCGTransClass* link() { return ZnCGTransClass::instance(); }
  // Connects to server_ and waits until logged in.
  bool login(const QJsonObject& reply = ZnFakeCGServer::OkReply());
  // The messages the server received with that command.
  QList<ZnFakeCGServer::Received> received(const QString& cmd) const;

  QStringList texts() const { return answerer_->Texts(); }

  std::unique_ptr<ZnFakeCGServer> server_;
  // Borrowed from ZnCGManager, which owns the pages. A test that removes a page there must take it
  // out of this list as well, or the pointer dangles.
  QList<ZnCG*> pages_;
  // Made once and kept for the whole run as a child of the test object; init() resets its texts
  // and policy.
  ZnMsgDlgAnswerer* answerer_ = nullptr;
};

void tst_ZnCGTransClass::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kProjectSize);
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  QVERIFY(settings);
  settings->SetCGResolution(kProjectSize);
  settings->SetCGFps(25);
  answerer_ = new ZnMsgDlgAnswerer(this);
}

void tst_ZnCGTransClass::init() {
  server_ = std::make_unique<ZnFakeCGServer>();
  QVERIFY(server_->Listen());
  answerer_->Clear();
  // An empty policy makes the answerer click yes.
  answerer_->SetPolicy(nullptr);
  pages_ = {openPage("one"), openPage("two")};
  QVERIFY(pages_[0] && pages_[1]);
}

void tst_ZnCGTransClass::cleanup() {
  // The link closes first, while pages and server still exist, because the end of a link changes
  // the send states of the registered pages. The list is cleared right after removeAll(), when its
  // pointers are no longer valid.
  link()->CloseConnection();
  ZnCGManager::instance()->removeAll();
  pages_.clear();
  server_.reset();
}

bool tst_ZnCGTransClass::login(const QJsonObject& reply) {
  server_->SetLoginReply(reply);
  link()->Connect("127.0.0.1", kPassword, server_->Port());
  // Waits for the end of StateConnecting, not for StateLoggedIn, so a refused login returns at
  // once instead of using up the 30 seconds. The result of the wait can be ignored because the
  // state is read again below.
  QTest::qWaitFor([this] { return link()->GetState() != ZnCGTransClass::StateConnecting; }, 30000);
  return link()->GetState() == ZnCGTransClass::StateLoggedIn;
}

// Keeps the order of arrival. The list may be empty, so callers check or wait for its size before
// they use first().
QList<ZnFakeCGServer::Received> tst_ZnCGTransClass::received(const QString& cmd) const {
  QList<ZnFakeCGServer::Received> out;
  for (const auto& r : server_->Messages()) {
    if (r.message.value("cmd").toString() == cmd)
      out << r;
  }
  return out;
}

void tst_ZnCGTransClass::loginCarriesTheClientsFields() {
  // Set on air beforehand so that the reset by the accepted login can be seen.
  pages_[0]->SetSend(ZnCG_NS::SendOnAirIp);
  QSignalSpy connected(link(), &ZnCGTransClass::signalConnect);
  QVERIFY(login());
  QCOMPARE(connected.count(), 1);
  QCOMPARE(connected.first().first().toBool(), true);
  QCOMPARE(pages_[0]->GetSend(), ZnCG_NS::SendNone);  // every page starts off air
  // The output mode is 1 while logged in; the tests that lose the link expect 0.
  QCOMPARE(ZnCGEditGlobalSetting::instance()->GetOutputMode(), 1);

  const auto logins = received("login");
  QCOMPARE(logins.size(), 1);
  const QJsonObject m = logins.first().message;
  QCOMPARE(m.value("cmd_ver").toInt(-1), 1);
  QCOMPARE(m.value("deviceType").toString(), QString("PC"));
  QCOMPARE(m.value("pwd").toString(), kPassword);
  QCOMPARE(m.value("username").toString(), QHostInfo::localHostName());
  QCOMPARE(m.value("deviceName").toString(), QHostInfo::localHostName());
  QCOMPARE(m.value("width").toInt(), 1920);
  QCOMPARE(m.value("height").toInt(), 1080);
  QCOMPARE(m.value("fps").toInt(), 25);
  const QString clientUuid = m.value("clientUuid").toString();
  QCOMPARE(clientUuid, ZnCGEditGlobalSetting::instance()->GetClientUuid());
  // The form that QUuid::toString() writes: braces, lower case, groups of 8, 4, 4, 4 and 12
  // digits.
  QVERIFY(QRegularExpression("^\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}$")
              .match(clientUuid)
              .hasMatch());
  // The loopback interface has a hardware address of zeros.
  QVERIFY(QRegularExpression("^([0-9A-F]{2}(:[0-9A-F]{2}){5})?$")
              .match(m.value("deviceMac").toString())
              .hasMatch());
  QVERIFY(texts().isEmpty());
}

void tst_ZnCGTransClass::heartbeatIsA52ByteFrameAtTheServersPeriod() {
  // The third argument is the keepalive interval in seconds; 1 keeps the wait short.
  QVERIFY(login(ZnFakeCGServer::OkReply(1920, 1080, 1)));
  QTRY_VERIFY_WITH_TIMEOUT(received("heartBeat").size() >= 1, 20000);
  const auto beat = received("heartBeat").first();
  // 4 bytes of length prefix and 48 of binary JSON.
  QCOMPARE(beat.frameBytes, qint64(52));
  QCOMPARE(beat.message, (QJsonObject{{"cmd", "heartBeat"}}));
  QCOMPARE(link()->GetState(), int(ZnCGTransClass::StateLoggedIn));
}

void tst_ZnCGTransClass::keepaliveOfZeroOrLessIsClamped() {
  // The link's beat timer starts inside the login, so time from before it.
  QElapsedTimer timer;
  timer.start();
  // An interval of 0 used as it stands would fire a timer on each pass of the event loop, and two
  // beats would come almost at once. With the floor they take 2 x 1000 ms, less 5 %, which is the
  // 1900 below.
  QVERIFY(login(ZnFakeCGServer::OkReply(1920, 1080, 0)));
  QTRY_VERIFY_WITH_TIMEOUT(received("heartBeat").size() >= 2, 20000);
  // Two beats take at least two periods of the one-second floor (coarse
  // timers may fire up to 5 % early).
  QVERIFY2(timer.elapsed() >= 1900, qPrintable(QString::number(timer.elapsed())));
}

void tst_ZnCGTransClass::publishSendsThePoolBlockThenThePage() {
  auto* layer = qobject_cast<ZnCGSingleImage*>(pages_[0]->AddCGItem(ZnCG_NS::CSoureType_Image));
  QVERIFY(layer);
  layer->SetImage(ZnCG_NS::CGImgInfo{"red.png", pngBytes(QSize(40, 30), 0xFFFF0000), "PNG"});
  // The other page's media must not travel with this one.
  auto* other = qobject_cast<ZnCGSingleImage*>(pages_[1]->AddCGItem(ZnCG_NS::CSoureType_Image));
  other->SetImage(ZnCG_NS::CGImgInfo{"blue.png", pngBytes(QSize(50, 20), 0xFF0000FF), "PNG"});
  QVERIFY(login());

  // Notes the page's state whenever the server reports a message, to show that the page is already
  // marked as requested when the first one arrives and that nothing changes it in between.
  QList<int> statesAtSend;
  QObject scope;  // ends the connection with the test function
  connect(server_.get(), &ZnFakeCGServer::messageReceived, &scope,
          [&](const QJsonObject&) { statesAtSend << pages_[0]->GetSend(); });
  link()->PublishCG(pages_[0]);
  // Checked before any wait, so PublishCG() itself must set the state, not a later event.
  QCOMPARE(pages_[0]->GetSend(), ZnCG_NS::SendRequest);
  QTRY_COMPARE(received("init").size(), 1);
  // mid(1) skips the login. The resource block has to come before the page that refers to it.
  QCOMPARE(server_->Commands().mid(1), (QStringList{"resourceAdd", "init"}));
  QCOMPARE(statesAtSend, (QList<int>{1, 1}));

  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
  // Builds the expected block by marking the resources of the first page alone. The pool is one
  // instance for both pages, so equality with the received bytes also shows that blue.png was left
  // out.
  pool->StartProcedure();
  pages_[0]->MarkResourceOnly();
  const QByteArray expected = pool->Serialization(true);
  pool->StopProcedure();
  const auto add = received("resourceAdd").first();
  QCOMPARE(add.message.value("resource_size").toInt(), expected.size());
  QCOMPARE(add.resource, expected);

  const QJsonObject init = received("init").first().message;
  int err = 0;
  const QJsonObject page = pages_[0]->CGInfo2Json(err, true);
  // Compares the keys that describe the page and its layers with a fresh export. The template
  // image is checked just for being there, and the two UUID keys below are compared with their own
  // sources.
  for (const QString& key : {"CG_Name", "CG_UUID", "CG_width", "CG_height", "LayerS"})
    QCOMPARE(init.value(key), page.value(key));
  QVERIFY(init.contains("CG_TempletImage"));
  QCOMPARE(init.value("clientUuid").toString(), ZnCGEditGlobalSetting::instance()->GetClientUuid());
  QCOMPARE(init.value("cgUuid").toString(), pages_[0]->GetUUID().toString());
}

void tst_ZnCGTransClass::publishAndWithdrawNeedALinkAndAPage_data() {
  QTest::addColumn<bool>("loggedIn");
  QTest::addColumn<bool>("withPage");
  QTest::addColumn<QString>("publishText");
  QTest::addColumn<QString>("withdrawText");
  // Each row breaks one condition: here there is a page but no link, in the next a link but a null
  // page.
  QTest::newRow("not logged in") << false << true << "未登录CG服务器，请登录后，发布CG内容."
                                 << "CG服务器连接已经断开,请重新连接.";
  QTest::newRow("no page") << true << false << "无发布CG内容."
                           << "没有选中CG页.";
}

void tst_ZnCGTransClass::publishAndWithdrawNeedALinkAndAPage() {
  QFETCH(bool, loggedIn);
  QFETCH(bool, withPage);
  QFETCH(QString, publishText);
  QFETCH(QString, withdrawText);
  if (loggedIn)
    QVERIFY(login());
  pages_[0]->SetSend(ZnCG_NS::SendOnAirIp);
  ZnCG* page = withPage ? pages_[0] : nullptr;
  link()->PublishCG(page);
  link()->CanclePublishCG(page);
  // Compared without waiting: both calls show their dialog and return after it has been answered,
  // so the publish text comes first.
  QCOMPARE(texts(), (QStringList{publishText, withdrawText}));
  QCOMPARE(pages_[0]->GetSend(), ZnCG_NS::SendOnAirIp);
  if (!loggedIn)
    return;
  // A withdrawal that goes through marks the end of what the link wrote.
  link()->CanclePublishCG(pages_[1]);
  // Messages arrive in the order they were written, so once this delete is in, anything the two
  // refused calls had sent would be in the list too.
  QTRY_COMPARE(received("delete").size(), 1);
  QCOMPARE(server_->Commands(), (QStringList{"login", "delete"}));
}

void tst_ZnCGTransClass::cgstatusSetsSendStates_data() {
  // The first page is named in the report (or not), the second not; a
  // third, always reported on air, shows when the report was handled.
  QTest::addColumn<int>("before");        // send state of both pages before the report
  QTest::addColumn<QString>("uuidForm");  // how the report writes the first page's UUID
  QTest::addColumn<int>("status");        // -100: the first page is not listed
  QTest::addColumn<int>("after");         // first page
  QTest::addColumn<int>("otherAfter");    // second page
  // States are given as numbers. A reported status of 0, 1 or 2 puts the page in state 1, 2 or 3,
  // one higher than the status.
  QTest::newRow("status 0") << 0 << "braced" << 0 << 1 << 0;
  QTest::newRow("status 1") << 0 << "braced" << 1 << 2 << 0;
  QTest::newRow("status 2") << 3 << "braced" << 2 << 3 << 0;
  QTest::newRow("without braces, upper case") << 0 << "bare upper" << 1 << 2 << 0;
  // An unknown status counts as if the page were not listed. With -2 a page on air (2) drops to 0;
  // with 5 in the next row a requested page (1) stays at 1. These are the same results as in the
  // two unlisted rows.
  QTest::newRow("status -2 is no entry") << 2 << "braced" << -2 << 0 << 0;
  QTest::newRow("status 5 is no entry") << 1 << "braced" << 5 << 1 << 1;
  QTest::newRow("unlisted pages leave the air") << 2 << "braced" << -100 << 0 << 0;
  QTest::newRow("requested pages stay requested") << 1 << "braced" << -100 << 1 << 1;
}

void tst_ZnCGTransClass::cgstatusSetsSendStates() {
  QFETCH(int, before);
  QFETCH(QString, uuidForm);
  QFETCH(int, status);
  QFETCH(int, after);
  QFETCH(int, otherAfter);
  QVERIFY(login());
  for (ZnCG* page : pages_)
    page->SetSend(ZnCG_NS::SendType(before));
  QString uuid = pages_[0]->GetUUID().toString();
  // The same UUID spelled differently; comparing it as text with the page's toString() would miss
  // it.
  if (uuidForm == "bare upper")
    uuid = pages_[0]->GetUUID().toString(QUuid::WithoutBraces).toUpper();
  // Opened after the loop, so it does not get the "before" state, which may already be the value
  // waited for.
  ZnCG* marker = openPage("marker");
  // No open page has this UUID. The entry comes first to show that an unknown one does not stop
  // the rest from being handled.
  QJsonArray data{entry("{00000000-0000-0000-0000-000000000001}", 1)};
  if (status != -100)
    data.append(entry(uuid, status));
  data.append(entry(marker->GetUUID().toString(), 2));
  server_->Send(cgstatus(data));
  QTRY_COMPARE(marker->GetSend(), ZnCG_NS::SendOnAirIp2);
  QCOMPARE(pages_[0]->GetSend(), ZnCG_NS::SendType(after));
  QCOMPARE(pages_[1]->GetSend(), ZnCG_NS::SendType(otherAfter));
  QCOMPARE(link()->GetState(), int(ZnCGTransClass::StateLoggedIn));
  QVERIFY(texts().isEmpty());
}

void tst_ZnCGTransClass::failedShowWithdrawsThePage() {
  QVERIFY(login());
  pages_[0]->SetSend(ZnCG_NS::SendOnAirIp);
  // Status -1 reports a failed show. The test makes no withdrawal call of its own, so the delete
  // that follows is sent by the link in answer to the report.
  server_->Send(cgstatus({entry(pages_[0]->GetUUID().toString(), -1)}));
  QTRY_COMPARE(received("delete").size(), 1);
  const QJsonObject del = received("delete").first().message;
  QCOMPARE(del.value("CG_Name").toString(), QString("one"));
  QCOMPARE(del.value("CG_UUID").toString(), pages_[0]->GetUUID().toString());
  QTRY_COMPARE(texts(), QStringList{kFailedPublish});
  QCOMPARE(pages_[0]->GetSend(), ZnCG_NS::SendNone);
}

void tst_ZnCGTransClass::failedShowOfAClosedPageTouchesNothing() {
  // The report takes the second page off air; that change closes the
  // reported page, before the deferred withdrawal runs.
  QVERIFY(login());
  ZnCG* doomed = pages_[0];
  // The page is on air and the report will not list it, so handling the report changes its state
  // and emits the signal that closes the other page.
  pages_[1]->SetSend(ZnCG_NS::SendOnAirIp);
  QObject scope;
  connect(pages_[1], &ZnCG::signalDataChanged, &scope, [&] {
    // removeOne() is true just the first time, so further change signals do not remove the page
    // again. It also keeps pages_ free of the deleted pointer.
    if (pages_.removeOne(doomed))
      ZnCGManager::instance()->remove(doomed);
  });
  server_->Send(cgstatus({entry(doomed->GetUUID().toString(), -1)}));
  QTRY_COMPARE(pages_.size(), 1);
  // Posted after the deferred withdrawal, so it runs after it.
  bool drained = false;
  QMetaObject::invokeMethod(
      this, [&] { drained = true; }, Qt::QueuedConnection);
  QTRY_VERIFY(drained);
  QVERIFY(texts().isEmpty());
  // A withdrawal that goes through shows nothing was sent before it.
  link()->CanclePublishCG(pages_[0]);
  QTRY_COMPARE(received("delete").size(), 1);
  // Page "two" has moved to index 0. Had the closed page been withdrawn after all, there would be
  // an earlier delete with the name "one".
  QCOMPARE(received("delete").first().message.value("CG_Name").toString(), QString("two"));
  QCOMPARE(link()->GetState(), int(ZnCGTransClass::StateLoggedIn));
}

void tst_ZnCGTransClass::badFramesDropTheLink_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero-length payload") << frame(QByteArray()) << kMalformed;
  QTest::newRow("not binary JSON") << frame("{\"cmd\":\"heartBeat\"}") << kMalformed;
  // Valid binary JSON, but the root is an array and so has no "cmd" to look up.
  QTest::newRow("array document") << frame(QJsonDocument(QJsonArray{1, 2}).toBinaryData())
                                  << kMalformed;
  QTest::newRow("no cmd") << frame(QJsonDocument(QJsonObject{{"x", 1}}).toBinaryData())
                          << kMalformed;
  QTest::newRow("cmd not a string")
      << frame(QJsonDocument(QJsonObject{{"cmd", 5}}).toBinaryData()) << kMalformed;
  QTest::newRow("unknown cmd") << frame(
                                      QJsonDocument(QJsonObject{{"cmd", "reboot"}}).toBinaryData())
                               << kDataError;
  // 4294967295 as an unsigned length, -1 if taken as a signed 32-bit one.
  QTest::newRow("hostile length") << QByteArray("\xff\xff\xff\xff", 4) << kDataError;
  // Little-endian 0x01000001 is 16777217, one byte more than 16 MiB. Just 100 bytes follow, so the
  // link has to refuse on the header alone; waiting for the rest would never end.
  QTest::newRow("length beyond the cap")
      << QByteArray("\x01\x00\x00\x01", 4) + QByteArray(100, 'x') << kDataError;
}

void tst_ZnCGTransClass::badFramesDropTheLink() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QVERIFY(login());
  pages_[0]->SetSend(ZnCG_NS::SendOnAirIp);
  // Created after the login, so the one signal counted is the one for the lost link.
  QSignalSpy connected(link(), &ZnCGTransClass::signalConnect);
  server_->SendRaw(bytes);
  QTRY_COMPARE(texts(), QStringList{text});
  QVERIFY(link()->GetState() != ZnCGTransClass::StateLoggedIn);
  QCOMPARE(connected.count(), 1);
  QCOMPARE(connected.first().first().toBool(), false);
  QCOMPARE(pages_[0]->GetSend(), ZnCG_NS::SendNone);
  QCOMPARE(ZnCGEditGlobalSetting::instance()->GetOutputMode(), 0);
  // The socket itself must close as well, which the server notices a little later than the local
  // state change.
  QTRY_VERIFY(!server_->HasClient());
}

void tst_ZnCGTransClass::framesSplitAndJoinedAreHandledInOrder() {
  QVERIFY(login());
  const QString uuid = pages_[0]->GetUUID().toString();
  const QByteArray one = frame(QJsonDocument(cgstatus({entry(uuid, 1)})).toBinaryData());
  const QByteArray two = frame(QJsonDocument(cgstatus({entry(uuid, 2)})).toBinaryData());
  QList<int> seen;
  QObject scope;  // ends the connection with the test function
  connect(pages_[0], &ZnCG::signalDataChanged, &scope, [&] { seen << pages_[0]->GetSend(); });
  // Two frames in one write, then a frame whose header arrives alone.
  server_->SendRaw(one + two);
  // Statuses 1 and 2 become states 2 and 3. Both changes must show, in this order, though the
  // frames came in one write.
  QTRY_COMPARE(seen, (QList<int>{2, 3}));
  // Were the lone header taken as an empty payload, the link would drop.
  server_->SendRaw(one.left(4));
  // Waiting for the exact count before sending more keeps TCP from joining the pieces: 4 header
  // bytes here, then 4 + 10 = 14. The page must not change until the last piece completes the
  // frame.
  QTRY_COMPARE(link()->BufferedBytes(), qint64(4));
  server_->SendRaw(one.mid(4, 10));
  QTRY_COMPARE(link()->BufferedBytes(), qint64(14));
  server_->SendRaw(one.mid(14));
  // The first frame again, so the page goes from 3 back to 2; a repeat of the current state might
  // give no signal to wait for.
  QTRY_COMPARE(seen, (QList<int>{2, 3, 2}));
  QVERIFY(texts().isEmpty());
}

void tst_ZnCGTransClass::refusedLogin_data() {
  QTest::addColumn<QJsonObject>("reply");
  QTest::addColumn<QStringList>("shown");
  QTest::newRow("blacklisted") << QJsonObject{{"cmd", "login"}, {"msg", "no"}, {"code", -1}}
                               << QStringList{
                                      "连接失败，当前设备已被加入黑名单，请修改远程黑名单设置。"};
  QTest::newRow("wrong password") << QJsonObject{{"cmd", "login"}, {"msg", "no"}, {"code", -2}}
                                  << QStringList{"连接失败，密码不正确。"};
  // A code without a text of its own ends the login silently; the caller still learns of it
  // through signalConnect(false).
  QTest::newRow("other code") << QJsonObject{{"cmd", "login"}, {"msg", "busy"}, {"code", -7}}
                              << QStringList{};
  // The comparison with "ok" is case-sensitive, so this reply counts as a refusal.
  QTest::newRow("OK in capitals") << QJsonObject{{"cmd", "login"}, {"msg", "OK"}} << QStringList{};
}

void tst_ZnCGTransClass::refusedLogin() {
  QFETCH(QJsonObject, reply);
  QFETCH(QStringList, shown);
  QSignalSpy connected(link(), &ZnCGTransClass::signalConnect);
  QVERIFY(!login(reply));
  QTRY_VERIFY(!server_->HasClient());
  QCOMPARE(texts(), shown);
  QCOMPARE(connected.count(), 1);
  QCOMPARE(connected.first().first().toBool(), false);
}

void tst_ZnCGTransClass::kickOffIsAnsweredBeforeTheLinkCloses() {
  QVERIFY(login());
  server_->Send(QJsonObject{{"cmd", "kickOff"}, {"value", QJsonObject{{"kickType", 3}}}});
  QTRY_COMPARE(texts(), QStringList{"远程断开连接，请检查远程连接设置和网络状况后重试。"});
  // The answer has to be written out before the socket goes; dropping the connection at once would
  // discard it. The kick type is not echoed: "value" comes back as an empty object.
  QTRY_COMPARE(received("kickOff").size(), 1);
  QCOMPARE(received("kickOff").first().message, (QJsonObject{{"cmd", "kickOff"},
                                                             {"cmdType", "response"},
                                                             {"code", 0},
                                                             {"codeInfo", ""},
                                                             {"value", QJsonObject()}}));
  QVERIFY(link()->GetState() != ZnCGTransClass::StateLoggedIn);
}

void tst_ZnCGTransClass::closedPortGivesTheRefusalAfterTheConnectTimeout() {
  QTcpServer probe;
  // Port 0 lets the system choose a free port. Once the probe is closed nothing listens there, and
  // connecting to it is refused.
  QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 closedPort = probe.serverPort();
  probe.close();
  QElapsedTimer timer;
  timer.start();
  link()->Connect("127.0.0.1", kPassword, closedPort);
  // Connect() returns before there is an outcome; the result comes later through the event loop.
  QCOMPARE(link()->GetState(), int(ZnCGTransClass::StateConnecting));
  QTRY_COMPARE_WITH_TIMEOUT(texts(), QStringList{kRefused}, 30000);
  // The refusal is only reported when the connect timer ends the attempt.
  QVERIFY(timer.elapsed() >= ZnCGTransClass::kConnectTimeoutMs - 20);
  QCOMPARE(link()->GetState(), int(ZnCGTransClass::StateIdle));
}

void tst_ZnCGTransClass::unansweredLoginEndsTheAttempt() {
  server_->SetAnswerLogin(false);
  QElapsedTimer timer;
  timer.start();
  link()->Connect("127.0.0.1", kPassword, server_->Port());
  // The login has arrived, so the connection itself worked and it is the reply timeout that has to
  // end the attempt.
  QTRY_COMPARE(received("login").size(), 1);
  QTRY_COMPARE_WITH_TIMEOUT(texts(), QStringList{kRefused}, 60000);
  // The clock started before Connect(), so the measured time also holds the connecting and can
  // only be longer than the reply timeout.
  QVERIFY(timer.elapsed() >= ZnCGTransClass::kLoginReplyTimeoutMs - 20);
  QVERIFY(link()->GetState() != ZnCGTransClass::StateLoggedIn);
  QTRY_VERIFY(!server_->HasClient());
}

void tst_ZnCGTransClass::messagesBeforeLoginChangeNothing() {
  server_->SetAnswerLogin(false);
  // Chosen to tell the outcomes apart: 3 if nothing touched the page, 1 if the early report was
  // obeyed, 0 after the accepted login.
  pages_[0]->SetSend(ZnCG_NS::SendOnAirIp2);
  link()->Connect("127.0.0.1", kPassword, server_->Port());
  QTRY_COMPARE(received("login").size(), 1);
  server_->Send(cgstatus({entry(pages_[0]->GetUUID().toString(), 0)}));
  server_->Send(QJsonObject{{"cmd", "kickOff"}, {"value", QJsonObject{{"kickType", 1}}}});
  // Sent last on the same connection, so when the state becomes StateLoggedIn the two messages
  // before it have been read.
  server_->Send(ZnFakeCGServer::OkReply());
  QTRY_COMPARE(link()->GetState(), int(ZnCGTransClass::StateLoggedIn));
  // Only the login reply counted: the accepted login took the page off air,
  // nothing set it to 1, and nobody was kicked.
  QCOMPARE(pages_[0]->GetSend(), ZnCG_NS::SendNone);
  QVERIFY(texts().isEmpty());
  QCOMPARE(received("kickOff").size(), 0);
}

void tst_ZnCGTransClass::sizeQuestionDeclinedDropsTheLink() {
  answerer_->SetPolicy([](const QString&) { return false; });
  QSignalSpy connected(link(), &ZnCGTransClass::signalConnect);
  QVERIFY(!login(ZnFakeCGServer::OkReply(1280, 720)));
  QCOMPARE(texts(), QStringList{"警告!当前CG字幕页尺寸（1920 X 1080）跟目标工程尺寸（1280 X "
                                "720)不一致，发布可能会出现拉伸或缩放!"});
  // The question comes after the login was accepted and announced, so listeners first get true,
  // and then false when the user says no.
  QCOMPARE(connected.count(), 2);
  QCOMPARE(connected.at(0).first().toBool(), true);
  QCOMPARE(connected.at(1).first().toBool(), false);
  QTRY_VERIFY(!server_->HasClient());
}

void tst_ZnCGTransClass::teardownDuringSizeQuestionLeavesNothingBehind() {
  // The server goes away while the question is up; the user then says "是".
  answerer_->SetPolicy([this](const QString& text) {
    // Runs inside the dialog's event loop, which lets the link notice the closed connection while
    // the question is still up. Other dialogs do not start with this text and are answered at
    // once, without the wait.
    if (text.startsWith("警告!")) {
      server_->CloseClient();
      QTest::qWaitFor([this] { return link()->GetState() == ZnCGTransClass::StateIdle; }, 30000);
    }
    return true;
  });
  // The last argument, a one-second interval, makes a leftover timer visible: it would beat within
  // the 1500 ms waited below.
  server_->SetLoginReply(ZnFakeCGServer::OkReply(1280, 720, 1));
  link()->Connect("127.0.0.1", kPassword, server_->Port());
  QTRY_VERIFY(texts().size() >= 1);
  QCOMPARE(link()->GetState(), int(ZnCGTransClass::StateIdle));
  // No heartbeat of the old connection runs on: a new login gets exactly
  // its own.
  QVERIFY(login(ZnFakeCGServer::OkReply()));
  // Absence needs time: longer than the old connection's one-second period.
  QTest::qWait(1500);
  QCOMPARE(received("heartBeat").size(), 0);
}

void tst_ZnCGTransClass::newConnectionIgnoresTheOldSocket() {
  QVERIFY(login());
  ZnFakeCGServer second;
  QVERIFY(second.Listen());
  QSignalSpy connected(link(), &ZnCGTransClass::signalConnect);
  // Connects again without closing first, so the link has to let go of the old socket by itself.
  link()->Connect("127.0.0.1", kPassword, second.Port());
  QTRY_COMPARE(link()->GetState(), int(ZnCGTransClass::StateLoggedIn));
  QTRY_VERIFY(!server_->HasClient());
  // Checked again after the old server has lost its client: the late end of the old socket must
  // not take the new login down.
  QCOMPARE(link()->GetState(), int(ZnCGTransClass::StateLoggedIn));
  // One signal, for the new login; the replaced connection is not announced as lost.
  QCOMPARE(connected.count(), 1);
  QVERIFY(texts().isEmpty());
}

void tst_ZnCGTransClass::errorTextIsShownOnce() {
  QVERIFY(login());
  server_->Send(QJsonObject{{"cmd", "reboot"}});
  QTRY_COMPARE(texts(), QStringList{kDataError});
  // The link has already dropped because of the unknown command. Closing it twice more must not
  // bring the text up again.
  link()->CloseConnection();
  link()->CloseConnection();
  // Texts of a teardown come from the event loop: let any come.
  bool drained = false;
  // Queued calls run in the order they were posted, so this one comes after whatever the two
  // closes have posted.
  QMetaObject::invokeMethod(
      this, [&] { drained = true; }, Qt::QueuedConnection);
  QTRY_VERIFY(drained);
  QCOMPARE(texts(), QStringList{kDataError});
}

void tst_ZnCGTransClass::portOutsideRangeIsRefused() {
  // Cut to 16 bits this would be the server's real port: with 40000, 105536 becomes 40000 again. A
  // link that narrowed the number before checking it would log in here.
  link()->Connect("127.0.0.1", kPassword, 65536 + server_->Port());
  QCOMPARE(texts(), QStringList{"无效地址。"});
  QCOMPARE(link()->GetState(), int(ZnCGTransClass::StateIdle));
  QCOMPARE(ZnCGEditGlobalSetting::instance()->GetOutputMode(), 0);
}

void tst_ZnCGTransClass::disconnectFromAServerThatStoppedReadingEnds() {
  // Every publish carries the movie file's bytes: far more than the
  // connection's kernel buffers take, so most of it waits in the link.
  constexpr qint64 kMovieBytes = 40 * 1024 * 1024;
  QTemporaryDir dir;
  QFile movie(dir.filePath("big.mpg"));
  // resize() gives the file its length without writing 40 MiB of data.
  QVERIFY(movie.open(QIODevice::WriteOnly) && movie.resize(kMovieBytes));
  movie.close();
  auto* layer = qobject_cast<ZnCGMovieLayer*>(pages_[0]->AddCGItem(ZnCG_NS::CSoureType_Movie));
  QVERIFY(layer);
  layer->SetMovieFile(movie.fileName());
  QVERIFY(login());
  // Comes after the login, which needs the server to read and answer.
  server_->StopReading();
  const qint64 before = residentBytes();
  // Three publishes bring 120 MiB of movie data to the link.
  for (int i = 0; i < 3; ++i)
    link()->PublishCG(pages_[0]);
  const qint64 grown = residentBytes();
  QCOMPARE(pages_[0]->GetSend(), ZnCG_NS::SendRequest);

  QSignalSpy connected(link(), &ZnCGTransClass::signalConnect);
  QElapsedTimer timer;
  timer.start();
  link()->DisConnect();  // the user's "是"
  // With the peer not reading, the queued bytes can never drain, so waiting for them to be written
  // would not end. The link has to give up after kDisconnectBoundMs; the 500 ms below are slack
  // for the test machine.
  QTRY_COMPARE_WITH_TIMEOUT(link()->GetState(), int(ZnCGTransClass::StateIdle), 10000);
  QVERIFY2(timer.elapsed() < ZnCGTransClass::kDisconnectBoundMs + 500,
           qPrintable(QString::number(timer.elapsed())));
  // As a disconnect that completed: every page off air, no output, told once.
  QCOMPARE(pages_[0]->GetSend(), ZnCG_NS::SendNone);
  QCOMPARE(ZnCGEditGlobalSetting::instance()->GetOutputMode(), 0);
  QCOMPARE(connected.count(), 1);
  QCOMPARE(connected.first().first().toBool(), false);
  QVERIFY(texts().isEmpty());
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' allocators keep freed memory for a while.
  Q_UNUSED(grown);
  Q_UNUSED(before);
#else
  // More than 80 of the 120 MiB must show up in this process, which proves that the data really
  // was waiting in the link.
  QVERIFY2(grown - before > 2 * kMovieBytes, qPrintable(QString::number(grown - before)));
  // Afterwards less than 20 MiB may remain above the starting point, so the abandoned queue must
  // have been freed. The check repeats because the release may come with a later event.
  QTRY_VERIFY2(residentBytes() < before + kMovieBytes / 2,
               qPrintable(QString::number(residentBytes() - before)));
#endif
}

int main(int argc, char** argv) {
  // Set before the application object and the test exist, so code that reads the variable later
  // finds it.
  qputenv("ZN_RENDER_BACKEND", "recording");
  // A full QApplication, as the dialogs that the answerer clicks are widgets.
  QApplication app(argc, argv);
  tst_ZnCGTransClass test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGTransClass.moc"
