/*
 * Tests the dialog that picks a microblog post and builds the locator of its comments. Two fakes
 * stand behind it: the cloud service, which handles the login and hands out the access token, and
 * the microblog API, which serves the timeline. The session is shared by the whole run and logged
 * in once, so a test that logs out has to log in again, while init() restores the timeline, its
 * route and the token. Most tests load the timeline first and then read the choice and getUrl().
 */
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnXWeiboDataLoadDlg.h"
#include "ZnWidget/testsupport/SourceNameRules.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "testsupport/FakeCloudService.h"
#include "testsupport/FakeMicroblogApi.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <ZnComboBox.h>
#include <ZnLabel.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QLineEdit>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("editor");
const QString kPassword = QStringLiteral("pw");
const char* const kTimelinePath = "/2/statuses/user_timeline.json";

ZnXWeiboDataLogin* session() {
  return ZnXWeiboDataLogin::instance();
}

// One timeline entry with the two members the tests rely on: the id as text and the post's own
// text.
QJsonObject post(const char* id, const char* text) {
  return QJsonObject{{"idstr", id}, {"text", QString::fromUtf8(text)}};
}

}  // namespace

class tst_ZnXWeiboDataLoadDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    QVERIFY(cloud_.start());
    // Both fakes must be listening before their base URLs go into the configuration below.
    QVERIFY(api_.start());
    cloud_.addAccount(kUser, kPassword);
    ZnTest::SetConfig(QStringLiteral("cloud_url"), cloud_.baseUrl());
    ZnTest::SetConfig(QStringLiteral("weibo_api_url"), api_.baseUrl());
    ZnTest::AddSource(QStringLiteral("已有"), QStringLiteral("已有"), XDataBlank);
    session()->login(kUser, kPassword);
    QVERIFY(session()->isLogin());
  }

  void init() {
    // Newest first. Index 0 is post 200 and index 1 is post 100, which the index-based checks
    // below depend on.
    api_.timeline = QJsonArray{post("200", "第二条"), post("100", "第一条")};
    // Tests below replace the route; the fake's own one serves the list.
    api_.server().route(kTimelinePath, [this](const FakeHttpRequest&) {
      return FakeHttpResponse::json(QJsonObject{{"statuses", api_.timeline}});
    });
    // accessTokenOfTheBoundAccount() leaves another token in the session; loadTimeline() is
    // expected to send this one.
    session()->setWeiboAccessToken(api_.accessToken);
  }

  void accessTokenOfTheBoundAccount_data() {
    QTest::addColumn<QString>("issued");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("bound") << QStringLiteral("2.00Bound") << true << true << QString();
    // The service answers but has no token to give, so the user is told where to bind an account.
    QTest::newRow("no account bound")
        << QString() << true << false
        << QStringLiteral(
               "使用微博互动数据功能前，请先在Zenara管理后台绑定微博账号。\r\n"
               "Zenara管理后台网址：https://admin.zenara.example");
    // A token is available here, but the session is logged out, so the service's own refusal text
    // is what the user sees.
    QTest::newRow("service refuses")
        << QStringLiteral("2.00x") << false << false << QStringLiteral("未登录");
  }
  void accessTokenOfTheBoundAccount() {
    QFETCH(QString, issued);
    QFETCH(bool, loggedIn);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    cloud_.microblogAccessToken = issued;
    if (!loggedIn)
      session()->logout();
    // A recognisable earlier value: after a failed fetch the session must still hold it, after a
    // successful one the issued token.
    session()->setWeiboAccessToken(QStringLiteral("old"));
    ZnMsgDlgAnswerer messages;
    ZnXWeiboDataLoadDlg dialog{QString(), QString(), QString()};
    QCOMPARE(dialog.fetchAccessToken(), ok);
    QCOMPARE(messages.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(session()->getWeiboAccessToken(), ok ? issued : QStringLiteral("old"));
    // Later tests count on the login made in initTestCase(), which init() does not repeat.
    if (!loggedIn)
      session()->login(kUser, kPassword);
  }

  // The posts of the account, newest first as the API gives them; the first
  // is chosen, and the locator carries its id and no token.
  void postsOfTheAccount() {
    ZnXWeiboDataLoadDlg dialog{QString(), QString(), QString()};
    QVERIFY(dialog.loadTimeline());
    QCOMPARE(dialog.postChoice()->count(), 2);
    QCOMPARE(dialog.postChoice()->itemText(0), QStringLiteral("第二条"));
    QCOMPARE(dialog.getWeiboName(), QStringLiteral("第二条"));
    QCOMPARE(dialog.getUrl(), api_.baseUrl() + QStringLiteral("/2/comments/show.json?id=200"));
    // The locator follows the current choice: picking the second post changes the id from 200 to
    // 100 without another loadTimeline().
    dialog.postChoice()->setCurrentIndex(1);
    QCOMPARE(dialog.getUrl(), api_.baseUrl() + QStringLiteral("/2/comments/show.json?id=100"));
    QCOMPARE(dialog.postIdOfText(QStringLiteral("第一条")), QStringLiteral("100"));
    // The token travels in the timeline request, not in the locator that gets stored.
    QCOMPARE(api_.server().requestsTo(kTimelinePath).last().queryValue("access_token"),
             session()->getWeiboAccessToken());
  }

  void timelineFailures_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("not json") << QByteArray("<html/>") << QStringLiteral("获取微博失败！");
    // Error 10023 has a message of its own, and loading fails. Other codes, such as 21332 in the
    // next test, let loading succeed with no posts.
    QTest::newRow("rate limit") << QByteArray("{\"error_code\":10023}")
                                << QStringLiteral("拉取微博数据频率超出限制！");
    // An empty body is handled like one that is not JSON.
    QTest::newRow("nothing") << QByteArray() << QStringLiteral("获取微博失败！");
  }
  void timelineFailures() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // Replaces the route installed by init(), which puts it back before the next row.
    api_.server().serve(kTimelinePath, body, "application/json");
    ZnMsgDlgAnswerer messages;
    ZnXWeiboDataLoadDlg dialog{QString(), QString(), QString()};
    QVERIFY(!dialog.loadTimeline());
    QCOMPARE(messages.Texts(), QStringList{message});
  }

  // Another error code gives an empty choice; the dialog can still be used.
  void otherErrorGivesNoPosts() {
    api_.server().serve(kTimelinePath, "{\"error_code\":21332}", "application/json");
    ZnXWeiboDataLoadDlg dialog{QString(), QString(), QString()};
    QVERIFY(dialog.loadTimeline());
    QCOMPARE(dialog.postChoice()->count(), 0);
    // With no post chosen the id is left empty, but the parameter itself stays.
    QCOMPARE(dialog.getUrl(), api_.baseUrl() + QStringLiteral("/2/comments/show.json?id="));
  }

  void maximumOfComments_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("count");
    // Needs its own flag, because an empty count is also the right outcome for an accepted dialog:
    // leaving the field blank adds no count parameter.
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty") << ""
                           << "" << false;
    // The value is written as a number, so 007 becomes count=7.
    QTest::newRow("leading zeros") << "007"
                                   << "&count=7" << false;
    QTest::newRow("zero") << "0"
                          << "" << true;
    QTest::newRow("too large") << "99999999999"
                               << "" << true;
  }
  void maximumOfComments() {
    QFETCH(QString, typed);
    QFETCH(QString, count);
    QFETCH(bool, refused);
    ZnXWeiboDataLoadDlg dialog{QString(), QString(), QString()};
    QVERIFY(dialog.loadTimeline());
    dialog.show();
    dialog.nameEdit()->setText(QStringLiteral("评论"));
    dialog.maximumEdit()->setText(typed);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.errorLabel()->isVisible(), refused);
    if (refused) {
      QCOMPARE(dialog.errorLabel()->text(), QStringLiteral("载入量值必须大于0"));
      // A refused value keeps the dialog open, so the user can correct it.
      QVERIFY(dialog.isVisible());
      return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.getUrl(),
             api_.baseUrl() + QStringLiteral("/2/comments/show.json?id=200") + count);
  }

  void maximumTakesDigitsOnly() {
    ZnXWeiboDataLoadDlg dialog{QString(), QString(), QString()};
    dialog.show();
    dialog.maximumEdit()->setFocus();
    // Letters and the minus sign are dropped key by key while the digits around them are kept:
    // 1a2-3 leaves 123.
    QTest::keyClicks(dialog.maximumEdit(), QStringLiteral("1a2-3"));
    QCOMPARE(dialog.maximumEdit()->text(), QStringLiteral("123"));
  }

  void names_data() { ZnTest::AddSourceNameRows(); }
  void names() {
    QFETCH(QString, opening);
    ZnXWeiboDataLoadDlg dialog(opening, QString(), QString());
    ZnTest::CheckSourceName(dialog);
  }

  // An edited source shows its stored post, also one no longer listed, and
  // keeps its id until another post is picked.
  void editShowsTheStoredPost() {
    // Id 999 is not in the timeline set up by init(), so its text can only come from the third
    // constructor argument. The old token must not reappear in the new locator.
    const QString stored =
        api_.baseUrl() + QStringLiteral("/2/comments/show.json?id=999&count=50&access_token=old");
    ZnXWeiboDataLoadDlg dialog(QStringLiteral("评论"), stored, QStringLiteral("旧的一条"));
    QVERIFY(dialog.loadTimeline());
    dialog.setEditMode(true);
    dialog.show();
    QVERIFY(!dialog.kindChoice()->isEnabled());
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("评论"));
    QCOMPARE(dialog.maximumEdit()->text(), QStringLiteral("50"));
    QCOMPARE(dialog.getWeiboName(), QStringLiteral("旧的一条"));
    // lineEdit() exists only while the box is editable. The box is editable here to show a text
    // that is not among its items, and the disabled field keeps the user from typing into it.
    QVERIFY(!dialog.postChoice()->lineEdit()->isEnabled());
    QCOMPARE(dialog.getUrl(),
             api_.baseUrl() + QStringLiteral("/2/comments/show.json?id=999&count=50"));

    // Picking a listed post ends that state: the box turns into a plain choice again, and id 100
    // replaces 999 while the count of 50 is kept.
    dialog.postChoice()->setCurrentIndex(1);
    QVERIFY(!dialog.postChoice()->isEditable());
    QCOMPARE(dialog.getWeiboName(), QStringLiteral("第一条"));
    QCOMPARE(dialog.getUrl(),
             api_.baseUrl() + QStringLiteral("/2/comments/show.json?id=100&count=50"));
  }

 private:
  FakeCloudService cloud_;
  FakeMicroblogApi api_;
};

QTEST_MAIN(tst_ZnXWeiboDataLoadDlg)
#include "tst_ZnXWeiboDataLoadDlg.moc"
