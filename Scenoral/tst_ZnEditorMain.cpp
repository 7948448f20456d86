/*
 * Checks the login offer made by RunLoginDialog against a fake cloud service, with the
 * configuration folder moved to a temporary one. Each data row saves its account settings, starts
 * two timers and calls RunLoginDialog, which is expected to return once the dialog has ended. The
 * timers fire meanwhile: one plays the user, the other proves that events still run. The rows
 * share one session, so it is logged out before each of them.
 */
#include "core/WeiboInfo.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnEditorMain.h"
#include "ZnWidget/ZnXWeiboDataLoginDlg.h"
#include "dialogs/ZnTitlebar.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "testsupport/FakeCloudService.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <ZnButton.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QString kUser = QStringLiteral("导播");
const QString kPassword = QStringLiteral("secret-云");

ZnXWeiboDataLogin* session() {
  return ZnXWeiboDataLogin::instance();
}

// The test is not handed the dialog, so it looks among the top-level widgets; the result is null
// until one is visible.
ZnXWeiboDataLoginDlg* shownLoginDialog() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<ZnXWeiboDataLoginDlg*>(top);
    if (dialog && dialog->isVisible())
      return dialog;
  }
  return nullptr;
}

// Without automatic login an empty password replaces the one an earlier row set, so no row depends
// on what the last one left.
void save(bool autoLogin) {
  WeiboInfo* saved = WeiboInfo::instance();
  saved->setAccount(kUser);
  saved->setPassword(autoLogin ? kPassword : QString());
  saved->setRememberPassword(autoLogin);
  saved->setAutoLogin(autoLogin);
  saved->save();
}

}  // namespace

class tst_ZnEditorMain : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(keys_.isValid());
    // Comes before this class first touches the settings, so what is looked up under the XDG
    // configuration folder lands in the temporary one.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(keys_.path()));
    ZnTest::PrepareAppDir();
    QVERIFY(cloud_.start());
    cloud_.addAccount(kUser, kPassword);
    ZnTest::SetConfig(QStringLiteral("cloud_url"), cloud_.baseUrl());
    QVERIFY(ZnCGEditGlobalSetting::instance());
  }
  void init() { session()->logout(); }

  // The offer at start: a dialog of its own that leaves the event loop
  // running, ending with the dialog, logged in or not.
  void loginOfferEndsWithTheDialog_data();
  void loginOfferEndsWithTheDialog();

 private:
  QTemporaryDir keys_;
  FakeCloudService cloud_;
};

void tst_ZnEditorMain::loginOfferEndsWithTheDialog_data() {
  QTest::addColumn<bool>("autoLogin");
  QTest::addColumn<QString>("act");
  QTest::addColumn<bool>("loggedIn");
  // First: the session allows one automatic login a run.
  QTest::newRow("saved automatic login") << true << QString() << true;
  QTest::newRow("closed by the user") << false << "close" << false;
  QTest::newRow("logged in by the user") << false << "login" << true;
}

void tst_ZnEditorMain::loginOfferEndsWithTheDialog() {
  QFETCH(bool, autoLogin);
  QFETCH(QString, act);
  QFETCH(bool, loggedIn);
  save(autoLogin);
  QPointer<ZnXWeiboDataLoginDlg> seen;
  bool otherEventsRan = false;
  // Starts true so that a run in which the dialog was never seen fails at the modal check; the
  // null check on seen would pass then too.
  bool modal = true;
  QTimer other;
  connect(&other, &QTimer::timeout, this, [&] { otherEventsRan = true; });
  other.start(20);
  QTimer user;
  connect(&user, &QTimer::timeout, this, [&] {
    ZnXWeiboDataLoginDlg* dialog = shownLoginDialog();
    // Acts once per dialog: later ticks return for as long as seen still points at it.
    if (!dialog || seen)
      return;
    seen = dialog;
    modal = dialog->isModal() || QApplication::activeModalWidget();
    if (act == "close") {
      dialog->findChild<ZnTitlebar*>()->closeButton()->click();
    } else if (act == "login") {
      dialog->accountEdit()->setText(kUser);
      dialog->passwordEdit()->setText(kPassword);
      QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }
  });
  user.start(50);
  QCOMPARE(RunLoginDialog(), loggedIn);
  QVERIFY(seen.isNull());  // gone with the offer
  QVERIFY(!modal);
  QCOMPARE(session()->isLogin(), loggedIn);
  QVERIFY(otherEventsRan);
}

QTEST_MAIN(tst_ZnEditorMain)

#include "tst_ZnEditorMain.moc"
