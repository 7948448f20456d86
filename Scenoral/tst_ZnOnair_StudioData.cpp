// The main window's ways to the data sources and the cloud account: the
// data-source button, the stored sources the window loads, and the login
// button against a cloud service on this machine.
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/WeiboInfo.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnOnair_Studio.h"
#include "ZnWidget/ZnCGXDataSelectBTN.h"
#include "ZnWidget/ZnCGXDataWidget.h"
#include "ZnWidget/ZnXWeiboDataLoginDlg.h"
#include "dialogs/ZnMsgDlg.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "testsupport/FakeCloudService.h"
#include "testsupport/ModalScript.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>
#include <platform/testsupport/WorkbookTestWriter.h>

#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kUser = QStringLiteral("主播");
const QString kPassword = QStringLiteral("p@ss=云");

ZnCGEditGlobalSetting* store() {
  return ZnCGEditGlobalSetting::instance();
}

ZnXWeiboDataLogin* session() {
  return ZnXWeiboDataLogin::instance();
}

// The data-source panel, a top-level window of its own.
ZnCGXDataWidget* dataPanel() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* panel = qobject_cast<ZnCGXDataWidget*>(w))
      return panel;
  }
  return nullptr;
}

// Whether the picture holds the failure mark's red.
bool showsFailureMark(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (c.red() - std::max(c.green(), c.blue()) > 60)
        return true;
    }
  }
  return false;
}

}  // namespace

class tst_ZnOnair_StudioData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void dataButtonShowsThePanelWithTheStoredSources();
  void failedLoginThroughTheButtonShowsOneMessage();
  void firstLoginResultLoadsTheCloudSourcesOnce_data();
  void firstLoginResultLoadsTheCloudSourcesOnce();
  void logoutOffersTheLoginDialogAgain();
  void storedWorkbookThatIsGoneStartsQuietly();

 private:
  void makeWindow();

  std::unique_ptr<ZnOnair_Studio> window_;
  FakeCloudService cloud_;
  QTemporaryDir keys_;
};

void tst_ZnOnair_StudioData::initTestCase() {
  QVERIFY(keys_.isValid());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(keys_.path()));
  // The look too: the data-source strip marks a failed source by it.
  ZnTest::PrepareAppDir({QStringLiteral("zncg.db"), QStringLiteral("hlsl"), QStringLiteral("qss")});
  // The window announces itself to CG servers: here only to this machine.
  qputenv("ZN_DISCOVERY_ADDRESS", "127.0.0.1");
  QVERIFY(cloud_.start());
  cloud_.addAccount(kUser, kPassword);
  ZnTest::SetConfig(QStringLiteral("cloud_url"), cloud_.baseUrl());
  // Nothing here asks the microblog: should it, then this machine only.
  ZnTest::SetConfig(QStringLiteral("weibo_api_url"), cloud_.baseUrl());
  // Cloud sources are kept from run to run only for an automatic login.
  WeiboInfo saved;
  saved.setAccount(kUser);
  saved.setPassword(kPassword);
  saved.setRememberPassword(true);
  saved.setAutoLogin(true);
  saved.save();
  QVERIFY(store());
}

void tst_ZnOnair_StudioData::init() {
  session()->logout();
  ZnTest::RemoveAllSources();
}

void tst_ZnOnair_StudioData::cleanup() {
  window_.reset();
}

void tst_ZnOnair_StudioData::makeWindow() {
  window_ = std::make_unique<ZnOnair_Studio>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Sources stored in an earlier run have their pages when the user opens the
// panel; microblog sources wait for the cloud account.
void tst_ZnOnair_StudioData::dataButtonShowsThePanelWithTheStoredSources() {
  const QUuid blank = ZnTest::AddSource(QStringLiteral("赛程"), QString(), XDataBlank)->uid;
  const QUuid microblog =
      ZnTest::AddSource(QStringLiteral("微博"), QStringLiteral("123"), XDataWeibo)->uid;
  makeWindow();
  ZnCGXDataWidget* panel = dataPanel();
  QVERIFY(panel);
  QVERIFY(!panel->isVisible());

  QTest::mouseClick(window_->form().m_uiSetXData, Qt::LeftButton);
  QTRY_VERIFY(panel->isVisible());
  // Focus is the window manager's call (none under Xvfb): ask only that the
  // panel is on screen.
  QVERIFY(QTest::qWaitForWindowExposed(panel));
  QVERIFY(store()->GetXDataTable(blank) && panel->tableOf(blank));
  QVERIFY(panel->m_uiStackedXDataTable->indexOf(panel->tableOf(blank)) >= 0);
  QVERIFY(store()->GetXDataTable(microblog) && !panel->tableOf(microblog));

  // Shown again after the user closed it: the same panel.
  panel->close();
  QTRY_VERIFY(!panel->isVisible());
  QTest::mouseClick(window_->form().m_uiSetXData, Qt::LeftButton);
  QTRY_VERIFY(panel->isVisible());
  QCOMPARE(dataPanel(), panel);
}

// The dialog tells its own failure; the window stays silent about it, so the
// user answers one message, not two.
void tst_ZnOnair_StudioData::failedLoginThroughTheButtonShowsOneMessage() {
  // The dialog would otherwise log in with the saved account by itself.
  WeiboInfo::instance()->setAutoLogin(false);
  makeWindow();
  ModalScript script;
  script
      .then<ZnXWeiboDataLoginDlg>([](ZnXWeiboDataLoginDlg* d) {
        d->accountEdit()->setText(kUser);
        d->passwordEdit()->setText(QStringLiteral("wrong"));
        clickLater(d->confirmButton());
      })
      .then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); })
      .then<ZnXWeiboDataLoginDlg>([](ZnXWeiboDataLoginDlg* d) { d->close(); });
  QTest::mouseClick(window_->form().m_uiUserName, Qt::LeftButton);
  QTRY_VERIFY(script.finished());
  const QStringList expected{QStringLiteral("ZnXWeiboDataLoginDlg"),
                             QStringLiteral("ZnMsgDlg: %1登录失败，账号或密码错误").arg(kUser),
                             QStringLiteral("ZnXWeiboDataLoginDlg")};
  QCOMPARE(script.seen(), expected);
  QTRY_VERIFY(!QApplication::activeModalWidget());
  QVERIFY(!session()->isLogin());
  QCOMPARE(window_->form().m_uiUserName->text(), QStringLiteral("登录"));
}

// Whatever the first login result, the stored cloud sources get their pages
// then, once; a failure the window hears of is told once.
void tst_ZnOnair_StudioData::firstLoginResultLoadsTheCloudSourcesOnce_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("refused") << QStringLiteral("wrong")
                           << QStringList{QStringLiteral("%1登录失败，账号或密码错误").arg(kUser)};
  QTest::newRow("accepted") << kPassword << QStringList();
}
void tst_ZnOnair_StudioData::firstLoginResultLoadsTheCloudSourcesOnce() {
  QFETCH(QString, password);
  QFETCH(QStringList, messages);
  WeiboInfo::instance()->setAutoLogin(true);  // keeps them at start
  const QUuid live =
      ZnTest::AddSource(QStringLiteral("直播"), QStringLiteral("act1"), XDataLiveComments)->uid;
  makeWindow();
  QVERIFY(store()->GetXDataTable(live) && !dataPanel()->tableOf(live));

  ZnMsgDlgAnswerer answerer;
  QSignalSpy results(session(), &ZnXWeiboDataLogin::signalLogin);
  session()->login(kUser, password);
  QTRY_COMPARE(results.count(), 1);
  QTRY_COMPARE(answerer.Texts(), messages);
  // Logged in, the page comes with the source's first rows.
  QTRY_VERIFY(dataPanel()->tableOf(live));
  const STRU_XDATA_WIDGET_INFO* loaded = store()->GetXDataTable(live);
  QVERIFY(loaded);
  QVERIFY(dataPanel()->m_uiStackedXDataTable->indexOf(dataPanel()->tableOf(live)) >= 0);

  session()->login(kUser, password);
  QTRY_COMPARE(results.count(), 2);
  QCOMPARE(store()->GetXDataTable(live), loaded);
}

// After logging out the user is offered the login dialog again.
void tst_ZnOnair_StudioData::logoutOffersTheLoginDialogAgain() {
  WeiboInfo::instance()->setAutoLogin(false);
  makeWindow();
  QPushButton* account = window_->form().m_uiUserName;
  session()->login(kUser, kPassword);
  QTRY_COMPARE(account->text(), kUser);
  QVERIFY(account->menu());
  QAction* logout = account->menu()->actions().value(0);
  QVERIFY(logout);
  QCOMPARE(logout->text(), QStringLiteral("注销"));

  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); })
      .then<ZnXWeiboDataLoginDlg>([](ZnXWeiboDataLoginDlg* d) { d->close(); });
  logout->trigger();
  QTRY_VERIFY(script.finished());
  QTRY_VERIFY(!QApplication::activeModalWidget());
  QCOMPARE(script.seen(), (QStringList{QStringLiteral("ZnMsgDlg: 确定要注销吗？"),
                                       QStringLiteral("ZnXWeiboDataLoginDlg")}));
  QVERIFY(!session()->isLogin());
  QCOMPARE(account->text(), QStringLiteral("登录"));
  QVERIFY(!account->menu());
}

// A stored workbook whose file is gone does not stop the start with a
// message box: its strip says why, and a refresh once the file is back
// reads it.
void tst_ZnOnair_StudioData::storedWorkbookThatIsGoneStartsQuietly() {
  const QString path = keys_.filePath(QStringLiteral("名单.csv"));
  QFile::remove(path);
  const QUuid uid =
      ZnTest::AddSource(QStringLiteral("名单"), path + QStringLiteral("?名单"), XDataCsv)->uid;
  ModalScript anyDialog;  // none should come
  anyDialog.then<QDialog>([](QDialog* d) { d->close(); });
  makeWindow();
  ZnCGXDataWidget* panel = dataPanel();
  QVERIFY(panel);
  QTRY_VERIFY(panel->isFailed(uid));  // read on a thread of its own
  QCOMPARE(anyDialog.seen(), QStringList());
  QVERIFY(!QApplication::activeModalWidget());

  QTest::mouseClick(window_->form().m_uiSetXData, Qt::LeftButton);
  QTRY_VERIFY(panel->isVisible());
  QVERIFY(QTest::qWaitForWindowExposed(panel));
  const STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTable(uid);
  ZnCGXDataSelectBTN* strip = panel->stripOf(uid);
  QVERIFY(source && strip);
  QTRY_VERIFY(strip->isVisible());
  QVERIFY(strip->toolTip().contains(QStringLiteral("名单.csv")));
  auto* name = strip->findChild<QLabel*>(QStringLiteral("ZnCGXDataSelectBTN_m_NameLabel"));
  QVERIFY(name);
  QVERIFY(showsFailureMark(name->grab().toImage()));

  QVERIFY(ZnTest::WriteFile(path, "姓名\n张三\n"));
  QTest::mouseClick(panel->m_uiRefresh, Qt::LeftButton);
  QTRY_VERIFY(!panel->isFailed(uid));
  QCOMPARE(source->rows.size(), 1);
  QTableView* table = panel->tableOf(uid);
  QCOMPARE(panel->m_uiStackedXDataTable->currentWidget(), table);
  QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("张三"));
  QVERIFY(strip->toolTip().isEmpty());
  QVERIFY(!showsFailureMark(name->grab().toImage()));
  QCOMPARE(anyDialog.seen(), QStringList());
}

QTEST_MAIN(tst_ZnOnair_StudioData)
#include "tst_ZnOnair_StudioData.moc"
