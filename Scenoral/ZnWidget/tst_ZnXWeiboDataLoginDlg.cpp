/*
 * Tests the login dialog together with the shared session and a fake cloud service: automatic
 * login, refusals, what a successful login saves, and the link to the agreement. An account is
 * saved before the first dialog opens, and the dialogs fill their fields from saved data. The
 * order of the tests matters, since the session and the configuration live through the whole run.
 * init() resets just the login state and the recorded requests.
 */
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/WeiboInfo.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnConfig.h"
#include "ZnWidget/ZnXWeiboDataLoginDlg.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "testsupport/FakeCloudService.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("主播");
// The equals sign and the non-ASCII character make the password awkward for a configuration file
// and for a request, so a missing escape shows up.
const QString kPassword = QStringLiteral("p@ss=云");
const char* const kLoginPath = "/cloud/services/client/auth/loginByDemo";
const char* const kLogoutPath = "/cloud/services/client/auth/logout";

ZnXWeiboDataLogin* session() {
  return ZnXWeiboDataLogin::instance();
}

// Reads a saved value back through the application's own configuration reader, not from the raw
// file.
QString weiboValue(const char* key) {
  return ReadConfigValue(ConfigFilePath(), QLatin1String(kWeiboInfoGroup), QLatin1String(key));
}

}  // namespace

// Opens links in place of the desktop's browser.
class LinkCatcher : public QObject {
  Q_OBJECT

 public slots:
  // A slot, because QDesktopServices calls the handler by name through the meta-object system.
  void open(const QUrl& url) { opened << url; }

 public:
  QList<QUrl> opened;
};

class tst_ZnXWeiboDataLoginDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(keys_.isValid());
    // Set before anything is saved, so that on platforms that honour this variable the user's own
    // configuration folder is left alone.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(keys_.path()));
    ZnTest::PrepareAppDir();
    QVERIFY(cloud_.start());
    cloud_.addAccount(kUser, kPassword);
    ZnTest::SetConfig(QStringLiteral("cloud_url"), cloud_.baseUrl());
    // The account a user saved with "自动登录" in an earlier run.
    WeiboInfo saved;
    saved.setAccount(kUser);
    saved.setPassword(kPassword);
    saved.setRememberPassword(true);
    saved.setAutoLogin(true);
    saved.save();
    QVERIFY(ZnCGEditGlobalSetting::instance());
  }

  void init() {
    session()->logout();
    // Cleared after the logout, so that the request it may send is not counted in the test that
    // follows.
    cloud_.server().clearRequests();
  }

  // Runs first: the session allows one automatic login per run.
  void savedAccountLogsInByItselfOncePerRun() {
    ZnXWeiboDataLoginDlg first;
    QCOMPARE(first.accountEdit()->text(), kUser);
    QCOMPARE(first.passwordEdit()->text(), kPassword);
    QCOMPARE(first.passwordEdit()->echoMode(), QLineEdit::Password);
    QVERIFY(first.rememberBox()->isChecked());
    QVERIFY(first.autoLoginBox()->isChecked());
    first.show();
    // Nobody clicks: showing the dialog is enough, and the login runs later from the event loop,
    // hence the polling.
    QTRY_VERIFY(session()->isLogin());
    QTRY_COMPARE(first.result(), int(QDialog::Accepted));
    QCOMPARE(cloud_.server().requestsTo(kLoginPath).size(), 1);

    session()->logout();
    // Automatic login is still ticked in the saved account, but it has been used up. Later tests
    // rely on this, as their dialogs would otherwise log in on their own.
    ZnXWeiboDataLoginDlg later;
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    // Looking at the login state alone could be too early; with no timer running, no delayed login
    // is pending either.
    for (QTimer* timer : later.findChildren<QTimer*>())
      QVERIFY(!timer->isActive());
    QVERIFY(!session()->isLogin());
  }

  // The dialog shows the failure text of its own login and stays open.
  void refusedLoginShowsTheServiceText_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    QTest::newRow("wrong password") << kUser << QStringLiteral("wrong")
                                    << QStringLiteral("%1登录失败，账号或密码错误").arg(kUser);
    QTest::newRow("empty password") << kUser << QString() << QStringLiteral("账号，密码不能为空！");
    QTest::newRow("empty account")
        << QString() << kPassword << QStringLiteral("账号，密码不能为空！");
  }
  void refusedLoginShowsTheServiceText() {
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, text);
    ZnMsgDlgAnswerer messages;
    ZnXWeiboDataLoginDlg dialog;
    dialog.show();
    dialog.accountEdit()->setText(account);
    dialog.passwordEdit()->setText(password);
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(messages.Texts(), QStringList{text});
    // The button is locked during an attempt and has to come back, so that the user can try again.
    QTRY_VERIFY(dialog.confirmButton()->isEnabled());
    QCOMPARE(dialog.confirmButton()->text(), QStringLiteral("登录"));
    QVERIFY(dialog.isVisible());
    QVERIFY(!session()->isLogin());
    QVERIFY(!ZnXWeiboDataLoginDlg::isWaitingForLogin());
    // Empty fields are caught in the dialog, before a request is sent.
    if (account.isEmpty() || password.isEmpty())
      QVERIFY(cloud_.server().requestsTo(kLoginPath).isEmpty());
  }

  // The account is saved as typed and ticked; the password only protected.
  void successSavesTheAccount_data() {
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("remember") << true << false;
    // The two boxes are independent: automatic login is stored as 1 even when the password is not
    // kept.
    QTest::newRow("forget, log in by itself") << false << true;
  }
  void successSavesTheAccount() {
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    ZnXWeiboDataLoginDlg dialog;
    dialog.show();
    dialog.rememberBox()->setChecked(remember);
    dialog.autoLoginBox()->setChecked(autoLogin);
    // No account is typed here; the click relies on the fields the dialog filled in when it was
    // built.
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    // Read straight after the click, before events are processed again, so the busy state is
    // visible while the answer is outstanding.
    QCOMPARE(dialog.confirmButton()->text(), QStringLiteral("登录中..."));
    QVERIFY(!dialog.confirmButton()->isEnabled());
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(session()->isLogin());
    QCOMPARE(weiboValue("autologin"), autoLogin ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(weiboValue("remember_password"), remember ? QStringLiteral("1") : QStringLiteral("0"));
    // The reader returns the password in plain text, so this proves that it can be recovered; the
    // raw bytes are checked separately below.
    QCOMPARE(weiboValue("password"), remember ? kPassword : QString());
    QFile file(ConfigFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(kPassword.toUtf8()));
  }

  void loginWhileLoggedInLogsOutFirst() {
    session()->login(kUser, kPassword);
    QVERIFY(session()->isLogin());
    // Drops the login made above, leaving just the requests caused by the dialog.
    cloud_.server().clearRequests();
    ZnXWeiboDataLoginDlg dialog;
    dialog.show();
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QStringList paths;
    for (const FakeHttpRequest& request : cloud_.server().requests())
      paths << request.path();
    // The whole list is compared, so an extra request or a login sent before the logout fails the
    // test.
    QCOMPARE(paths, (QStringList{kLogoutPath, kLoginPath}));
  }

  // The session giving up while the dialog is open is not the dialog's news.
  void keepAliveFailureOnlyEnablesTheButton() {
    ZnMsgDlgAnswerer messages;
    ZnXWeiboDataLoginDlg dialog;
    dialog.show();
    dialog.confirmButton()->setEnabled(false);
    // Emitted by hand, without a login started from this dialog, which is what sets it apart from
    // the refusals tested above.
    emit session()->signalLogin(false, QStringLiteral("网络错误，请稍后重试!"));
    QVERIFY(dialog.confirmButton()->isEnabled());
    QVERIFY(dialog.isVisible());
    // Gives a message box that was queued instead of shown at once the chance to appear before the
    // list is checked.
    QCoreApplication::processEvents();
    QVERIFY(messages.Texts().isEmpty());
  }

  void agreementOpensTheServicePage() {
    // The configured address ends with a slash, and the expected link has exactly one between host
    // and path.
    ZnTest::SetConfig(QStringLiteral("cloud_web_url"), QStringLiteral("https://web.test/"));
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    ZnXWeiboDataLoginDlg dialog;
    dialog.show();
    auto* link =
        dialog.findChild<QPushButton*>(QStringLiteral("ZnXWeiboDataLoginDlg_readAndAgreeButton"));
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton);
    // The catcher is a local object, so the handler is removed before it goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.opened,
             QList<QUrl>{QUrl(QStringLiteral("https://web.test/html/user_protocol.htm"))});
  }

 private:
  QTemporaryDir keys_;
  FakeCloudService cloud_;
};

QTEST_MAIN(tst_ZnXWeiboDataLoginDlg)
#include "tst_ZnXWeiboDataLoginDlg.moc"
