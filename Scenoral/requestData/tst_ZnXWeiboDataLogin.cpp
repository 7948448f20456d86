/*
 * Drives the login session singleton through login, access token, keep-alive and logout against a
 * fake cloud service. The address comes from the cloud_url setting, which initTestCase points at
 * the fake and loginReplies changes for a moment. Login and logout are checked right after the
 * call returns, while keep-alive requests and their answers need the event loop and are waited
 * for. Tests call keepAlive() themselves, once per tick, so silence can be counted without waiting
 * for real time to pass. The session outlives each test, and init() sets the fake's switches back
 * to their normal values.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "testsupport/FakeCloudService.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("主播");
// The "@" and "=" would show up in the comparison below if the password were escaped or split on
// its way.
const QString kPassword = QStringLiteral("p@ss=word");
const char* const kLoginPath = "/cloud/services/client/auth/loginByDemo";
const char* const kKeepAlivePath = "/cloud/services/client/auth/keepalive";

}  // namespace

class tst_ZnXWeiboDataLogin : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    QVERIFY(cloud_.start());
    cloud_.addAccount(kUser, kPassword);
    ZnTest::SetConfig(QStringLiteral("cloud_url"), cloud_.baseUrl());
  }

  void init() {
    session()->logout();
    // Requests the previous test left without an answer are still open on the server; they are
    // closed before the log is cleared.
    cloud_.server().closeSilentConnections();
    cloud_.server().clearRequests();
    cloud_.answerKeepAlive = true;
    cloud_.answerLogout = true;
    cloud_.keepAliveCode = 0;
    cloud_.keepaliveIntervalS = 30;
  }

  void loginWithTheService() {
    // The spy has to exist before login(), because the signal is sent while that call runs. The
    // count is therefore compared without waiting.
    QSignalSpy spy(session(), &ZnXWeiboDataLogin::signalLogin);
    session()->login(kUser, kPassword);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), (QVariantList{true, QString()}));
    QVERIFY(session()->isLogin());
    QVERIFY(!session()->canAutoLogin());
    QCOMPARE(session()->getToken(), cloud_.issuedToken());
    QCOMPARE(session()->getUserName(), kUser);

    const QJsonObject sent = cloud_.server().requestsTo(kLoginPath).last().json();
    QCOMPARE(sent.value("userName").toString(), kUser);
    QCOMPARE(sent.value("password").toString(), kPassword);
    const QJsonObject client = sent.value("clientInfo").toObject();
    QCOMPARE(client.value("clientType").toString(), QStringLiteral("cg"));
    QCOMPARE(client.value("machine").toString(), QStringLiteral("Scenoral"));
    QCOMPARE(client.value("version").toString(), ZnCGEditGlobalSetting::instance()->GetVersion());

    // The access token comes from a call separate from login(). getAccessToken() reports success
    // and stores the token, which getWeiboAccessToken() then returns; logout clears it together
    // with the session token.
    QVERIFY(session()->getAccessToken());
    QCOMPARE(session()->getWeiboAccessToken(), cloud_.microblogAccessToken);

    QVERIFY(session()->logout());
    QVERIFY(!session()->isLogin());
    QVERIFY(session()->getToken().isEmpty());
    QVERIFY(session()->getWeiboAccessToken().isEmpty());
  }

  // What each login reply means, and the text the user is shown.
  void loginReplies_data() {
    // The columns ok and text are the two arguments expected from signalLogin; text is empty on
    // success.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    const QString user = kUser;
    // The service's own msg is not shown: the text is picked by the code and, here, starts with
    // the user name.
    QTest::newRow("wrong password") << QByteArray("{\"code\":30000,\"msg\":\"x\"}") << false
                                    << QStringLiteral("%1登录失败，账号或密码错误").arg(user);
    QTest::newRow("other client")
        << QByteArray("{\"code\":10007}") << false
        << QStringLiteral("其他客户端正在登录，如果确认账号已登出，请在30秒后重新登录");
    QTest::newRow("other code") << QByteArray("{\"code\":5}") << false
                                << QStringLiteral("用户 %1 登录失败.").arg(user);
    // Session and token are present, but a missing code must not be read as 0.
    QTest::newRow("no code") << QByteArray("{\"value\":{\"session\":\"s\",\"token\":\"t\"}}")
                             << false << QStringLiteral("用户 %1 登录失败.").arg(user);
    // The reverse case: code 0 alone is not enough, the token has to be there as well.
    QTest::newRow("code 0 without a token")
        << QByteArray("{\"code\":0,\"value\":{\"session\":\"s\"}}") << false
        << QStringLiteral("用户 %1 登录失败.").arg(user);
    QTest::newRow("not json") << QByteArray("<html/>") << false
                              << QStringLiteral("网络错误，请稍后重试!");
    // An interval of 0 does not spoil an otherwise complete reply.
    QTest::newRow("no keep-alive interval")
        << QByteArray(
               "{\"code\":0,\"value\":{\"session\":\"s\",\"token\":\"t\",\"keepaliveInterval\":0}}")
        << true << QString();
  }
  // Each row gets a server of its own whose login path returns the fixed reply, so the shared fake
  // keeps its normal behaviour.
  void loginReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    FakeCloudService answering;
    QVERIFY(answering.start());
    answering.server().serve(kLoginPath, reply, "application/json");
    ZnTest::SetConfig(QStringLiteral("cloud_url"), answering.baseUrl());
    QSignalSpy spy(session(), &ZnXWeiboDataLogin::signalLogin);
    session()->login(kUser, kPassword);
    // Put back before the comparisons: a failing QCOMPARE returns from the function at once, and
    // the setting would then name a server that is already destroyed.
    ZnTest::SetConfig(QStringLiteral("cloud_url"), cloud_.baseUrl());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), (QVariantList{ok, text}));
    QCOMPARE(session()->isLogin(), ok);
  }

  // Ticks without an answer count as silence: three still post, the fourth
  // ends the session.
  void keepAliveGivesUpAfterSilence() {
    session()->login(kUser, kPassword);
    cloud_.answerKeepAlive = false;
    // Created after login(), so that login's own signal is not counted.
    QSignalSpy spy(session(), &ZnXWeiboDataLogin::signalLogin);
    for (int tick = 1; tick <= 3; ++tick) {
      session()->keepAlive();
      // The request leaves through the event loop, so each tick waits until the server has seen
      // it. After tick 2, for example, exactly two requests must be there.
      QTRY_COMPARE(cloud_.server().requestsTo(kKeepAlivePath).size(), tick);
      QVERIFY(session()->isLogin());
    }
    QCOMPARE(cloud_.server().requestsTo(kKeepAlivePath).last().json().value("session"),
             QJsonValue(cloud_.issuedSession()));
    // The fourth tick ends the session within the call itself. The end is told through signalLogin
    // with false, not through signalKeepAlive.
    session()->keepAlive();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), (QVariantList{false, QStringLiteral("网络错误，请稍后重试!")}));
    QVERIFY(!session()->isLogin());
    QVERIFY(session()->getToken().isEmpty());
  }

  // An answer resets the silence: after it, three more silent ticks pass.
  void keepAliveAnswerResetsSilence() {
    session()->login(kUser, kPassword);
    cloud_.answerKeepAlive = false;
    QSignalSpy spy(session(), &ZnXWeiboDataLogin::signalLogin);
    session()->keepAlive();
    session()->keepAlive();
    // The answer is handed over directly, as the fake stays silent. Two silent ticks came before
    // it; without the reset the second tick of the loop would be the fourth in a row and end the
    // session too early.
    session()->dealKeepAliveResult("{\"code\":0}");
    for (int tick = 0; tick < 3; ++tick)
      session()->keepAlive();
    QVERIFY(session()->isLogin());
    session()->keepAlive();
    QCOMPARE(spy.count(), 1);
    QVERIFY(!session()->isLogin());
  }

  void keepAliveAnswers_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("ended");  // text of signalKeepAlive, empty: still logged in
    // For code 10003 the service's msg is replaced by a fixed text, while other refusals, such as
    // 7 below, show the msg as it came.
    QTest::newRow("forced offline") << 10003 << QStringLiteral("whatever")
                                    << QStringLiteral("当前账号已被后台强制下线，已退出登录!");
    QTest::newRow("other refusal") << 7 << QStringLiteral("会话过期") << QStringLiteral("会话过期");
  }
  void keepAliveAnswers() {
    QFETCH(int, code);
    QFETCH(QString, msg);
    QFETCH(QString, ended);
    session()->login(kUser, kPassword);
    cloud_.keepAliveCode = code;
    cloud_.keepAliveMsg = msg;
    // A refusal is told through signalKeepAlive, unlike silence, which uses signalLogin.
    QSignalSpy spy(session(), &ZnXWeiboDataLogin::signalKeepAlive);
    session()->keepAlive();
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toString(), ended);
    QVERIFY(!session()->isLogin());
    // Answers that come after the end change nothing.
    session()->dealKeepAliveResult("{\"code\":10003}");
    QCOMPARE(spy.count(), 1);
  }

  // Without an answer logout() returns false and leaves both the login state and the token as they
  // were, so the caller can still use the session.
  void logoutWithoutAnswerKeepsTheSession() {
    session()->login(kUser, kPassword);
    const QString token = session()->getToken();
    cloud_.answerLogout = false;
    QVERIFY(!session()->logout());
    QVERIFY(session()->isLogin());
    QCOMPARE(session()->getToken(), token);
  }

  // Code 0 with an empty value counts as a refusal, and the token stored earlier must survive it.
  // The reply set here is not put back by init(); loginWithTheService, which needs the normal one,
  // is declared earlier and so runs first.
  void accessTokenRefusedKeepsTheOldOne() {
    session()->login(kUser, kPassword);
    session()->setWeiboAccessToken(QStringLiteral("old"));
    cloud_.server().serve("/cloud/services/client/sina/getAccessToken",
                          "{\"code\":0,\"value\":\"\"}", "application/json");
    QVERIFY(!session()->getAccessToken());
    QCOMPARE(session()->getWeiboAccessToken(), QStringLiteral("old"));
  }

 private:
  static ZnXWeiboDataLogin* session() { return ZnXWeiboDataLogin::instance(); }
  FakeCloudService cloud_;
};

QTEST_MAIN(tst_ZnXWeiboDataLogin)
#include "tst_ZnXWeiboDataLogin.moc"
