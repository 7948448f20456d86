/*
 * Tests the dialog that picks a live activity and turns it into a comment locator, against a fake
 * cloud service running in the test process. init() logs in and installs a route that serves
 * pages_ page by page; a test changes pages_ or failingPage_ before it calls loadActivities(),
 * because the route reads both at the time of the request. The results are read back from the
 * dialog's choice, its getUrl() and the message boxes it raised.
 */
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnXMicroLiveDataLoadDlg.h"
#include "ZnWidget/testsupport/SourceNameRules.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "testsupport/FakeCloudService.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <ZnComboBox.h>
#include <ZnLabel.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QtTest>

namespace {

const char* const kActivitiesPath = "/cloud/services/client/activity/queryUnfinishedByUser";

ZnXWeiboDataLogin* session() {
  return ZnXWeiboDataLogin::instance();
}

QStringList items(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i)
    texts << box->itemText(i);
  return texts;
}

}  // namespace

class tst_ZnXMicroLiveDataLoadDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    // The service has to be running before its base URL is written to the configuration, which is
    // where the dialog's requests get their address.
    QVERIFY(cloud_.start());
    cloud_.addAccount(QStringLiteral("u"), QStringLiteral("p"));
    ZnTest::SetConfig(QStringLiteral("cloud_url"), cloud_.baseUrl());
    ZnTest::AddSource(QStringLiteral("已有"), QStringLiteral("已有"), XDataBlank);
  }

  void init() {
    // Logs in again before each data row, since a row of failures() logs out. The check follows
    // without waiting, so login() must have finished by the time it returns.
    session()->login(QStringLiteral("u"), QStringLiteral("p"));
    QVERIFY(session()->isLogin());
    // Two pages of two activities, oldest first. Reversing both pages and entries gives 夜场, 晚场,
    // 午场, 早场, that is ids 4, 3, 2, 1.
    pages_ = {{{1, "早场"}, {2, "午场"}}, {{3, "晚场"}, {4, "夜场"}}};
    failingPage_ = 0;
    // Pages of the service, first to last; a request without a page asks
    // for their number.
    cloud_.server().route(kActivitiesPath, [this](const FakeHttpRequest& request) {
      const QJsonObject body = request.json();
      // An empty issued token is refused on its own; otherwise a request without a token would
      // equal it and pass.
      if (cloud_.issuedToken().isEmpty() || body.value("token").toString() != cloud_.issuedToken())
        return FakeHttpResponse::json(QJsonObject{{"code", 1}, {"msg", "未登录"}});
      if (!body.contains("page")) {
        return FakeHttpResponse::json(
            QJsonObject{{"code", 0}, {"value", QJsonObject{{"pageTotal", pages_.size()}}}});
      }
      // The page number is expected as a JSON string. A number would read as an empty string and
      // become page 0, which equals the idle value of failingPage_ and is refused.
      const int page = body.value("page").toString().toInt();
      if (page == failingPage_)
        return FakeHttpResponse::json(QJsonObject{{"code", 5}});
      QJsonArray data;
      // Pages count from 1 and the list from 0. value() returns an empty page for an index out of
      // range, so asking past the end gives an empty data array.
      for (const auto& activity : pages_.value(page - 1))
        data.append(QJsonObject{{"id", QJsonValue::fromVariant(activity.first)},
                                {"name", QString::fromUtf8(activity.second)}});
      return FakeHttpResponse::json(
          QJsonObject{{"code", 0}, {"value", QJsonObject{{"data", data}}}});
    });
  }

  // Last page first, each page from its end; the locator names the chosen
  // activity's id and holds no token.
  void activitiesNewestFirst() {
    ZnXMicroLiveDataLoadDlg dialog{QString(), QString()};
    QVERIFY(dialog.loadActivities());
    QCOMPARE(items(dialog.activityChoice()), (QStringList{"夜场", "晚场", "午场", "早场"}));
    QCOMPARE(dialog.getUrl(),
             cloud_.baseUrl() +
                 QStringLiteral("/cloud/services/comment/getNewComments?liveId=4&count=9999"));
    // Page 1 is the last one requested, which shows that the pages are fetched from the end and
    // not merely sorted afterwards.
    QCOMPARE(cloud_.server().requestsTo(kActivitiesPath).last().json().value("page").toString(),
             QStringLiteral("1"));
  }

  void failures_data() {
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("failingPage");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("messages");
    // Without a login the first request, the one for the number of pages, is already refused:
    // loading fails, nothing is listed and one message appears.
    QTest::newRow("list refused") << false << 0 << false << QStringList()
                                  << QStringList{"拉取zaz数据异常，请重新添加！"};
    // A single refused page is skipped silently. Page 2 holds 晚场 and 夜场, so only page 1 remains,
    // again from its end, and loading still counts as successful.
    QTest::newRow("page refused") << true << 2 << true << QStringList{"午场", "早场"}
                                  << QStringList();
  }
  void failures() {
    QFETCH(bool, loggedIn);
    QFETCH(int, failingPage);
    QFETCH(bool, ok);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, messages);
    if (!loggedIn)
      session()->logout();
    failingPage_ = failingPage;
    // Has to exist before loadActivities(), which may raise a message box and would otherwise wait
    // for a user.
    ZnMsgDlgAnswerer shown;
    ZnXMicroLiveDataLoadDlg dialog{QString(), QString()};
    QCOMPARE(dialog.loadActivities(), ok);
    QCOMPARE(items(dialog.activityChoice()), listed);
    QCOMPARE(shown.Texts(), messages);
  }

  void maximumOfComments_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("count");
    // An empty expected count marks a refused input. Nothing typed falls back to 9999, and 007
    // goes into the locator unchanged; 99999999999 does not fit a 32-bit int and gets the same
    // error text as 0.
    QTest::newRow("empty") << ""
                           << "9999";
    QTest::newRow("as typed") << "007"
                              << "007";
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("too large") << "99999999999"
                               << "";
  }
  void maximumOfComments() {
    QFETCH(QString, typed);
    QFETCH(QString, count);
    ZnXMicroLiveDataLoadDlg dialog{QString(), QString()};
    QVERIFY(dialog.loadActivities());
    dialog.show();
    dialog.nameEdit()->setText(QStringLiteral("直播"));
    dialog.maximumEdit()->setText(typed);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    if (count.isEmpty()) {
      QVERIFY(dialog.errorLabel()->isVisible());
      QCOMPARE(dialog.errorLabel()->text(), QStringLiteral("载入量值必须大于0"));
      // Rejected is also the result of a dialog that has not been closed yet, so this shows that
      // the click did not accept it.
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.getUrl().endsWith(QStringLiteral("?liveId=4&count=") + count));
  }

  void sameNameTakesTheFirstId() {
    // Read from its end, the page lists a3 before b7. Both entries look alike, and the first one
    // listed supplies the id.
    pages_ = {{{"b7", "同名"}, {"a3", "同名"}}};
    ZnXMicroLiveDataLoadDlg dialog{QString(), QString()};
    QVERIFY(dialog.loadActivities());
    QCOMPARE(items(dialog.activityChoice()), (QStringList{"同名", "同名"}));
    QVERIFY(dialog.getUrl().contains(QStringLiteral("liveId=a3&")));
  }

  // The stored activity and count come back; a stored token is ignored; an
  // activity no longer listed leaves the first one chosen.
  void editShowsTheStoredValues_data() {
    QTest::addColumn<QString>("liveId");
    QTest::addColumn<QString>("shown");
    QTest::newRow("listed") << "2"
                            << "午场";
    QTest::newRow("gone") << "77"
                          << "夜场";
  }
  void editShowsTheStoredValues() {
    QFETCH(QString, liveId);
    QFETCH(QString, shown);
    const QString stored = cloud_.baseUrl() +
                           QStringLiteral("/cloud/services/comment/getNewComments?liveId=") +
                           liveId + QStringLiteral("&count=9999&token=stale");
    ZnXMicroLiveDataLoadDlg dialog(QStringLiteral("直播"), stored);
    dialog.loadActivities();
    dialog.setEditMode(true);
    dialog.show();
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("直播"));
    QCOMPARE(dialog.maximumEdit()->text(), QStringLiteral("9999"));
    QCOMPARE(dialog.activityChoice()->currentText(), shown);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Id 77 is not in pages_, so the first entry, 夜场 with id 4, takes its place. Ending the
    // locator at the count also proves that the stored token is dropped.
    const QString id = liveId == QLatin1String("2") ? liveId : QStringLiteral("4");
    QVERIFY(
        dialog.getUrl().endsWith(QStringLiteral("?liveId=") + id + QStringLiteral("&count=9999")));
  }

  void names_data() { ZnTest::AddSourceNameRows(); }
  void names() {
    QFETCH(QString, opening);
    ZnXMicroLiveDataLoadDlg dialog(opening, QString());
    ZnTest::CheckSourceName(dialog);
  }

 private:
  FakeCloudService cloud_;
  // Outer list: pages; inner list: the id and the UTF-8 name of an activity. The names are string
  // literals, so the bare pointers stay valid for the whole run.
  QList<QList<QPair<QVariant, const char*>>> pages_;
  // Page answered with an error code; 0 lets all pages through, as real ones start at 1.
  int failingPage_ = 0;
};

QTEST_MAIN(tst_ZnXMicroLiveDataLoadDlg)
#include "tst_ZnXMicroLiveDataLoadDlg.moc"
