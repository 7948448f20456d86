/*
 * Runs a data fetcher against a local fake microblog server and checks what it sends and how the
 * answers become table columns and rows. The fake is filled once with posts and pictures; after
 * that each test makes its own source record, calls Fetch on it and compares the record with the
 * requests the server noted. The server, the fetcher and the access token held by the login
 * singleton are shared by all tests. Picture cells are filled after Fetch has returned, so tests
 * wait for them instead of comparing at once.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "http/ZnXDataImageManager.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "requestData/RequestWeiboData.h"
#include "testsupport/FakeMicroblogApi.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using Rows = QVector<QStringList>;
Q_DECLARE_METATYPE(Rows)

namespace {

// Date and place are fixed, so the expected rows below can repeat them literally. Posts are built
// from it too, since they carry the same fields.
QJsonObject comment(const QString& id, const QString& name, const QString& avatar,
                    const QString& text) {
  return QJsonObject{
      {"created_at", "Mon Jan 01 08:00:00 +0800 2024"},
      {"text", text},
      {"user",
       QJsonObject{
           {"idstr", id}, {"name", name}, {"location", "北京"}, {"profile_image_url", avatar}}}};
}

}  // namespace

class tst_RequestWeiboData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    // The picture addresses below are made from baseUrl(), so the server has to be running first.
    QVERIFY(api_.start());
    api_.server().serve("/avatar.png", ZnTest::PictureBytes(50, 50), "image/png");
    api_.server().serve("/thumb.png", ZnTest::PictureBytes(80, 60), "image/png");
    const QString avatar = api_.baseUrl() + "/avatar.png";
    // Two rows share one avatar address and the third has none, which are the cases
    // commentsWithAvatars tells apart.
    api_.commentsOfPost["42"] =
        QJsonArray{comment("1", "甲", avatar, "第一 & 条"), comment("1", "甲", avatar, "第二条"),
                   comment("2", "乙", QString(), "无头像")};
    QJsonObject post = comment("3", "丙", avatar, "话题 #测试#");
    post.insert("thumbnail_pic", api_.baseUrl() + "/thumb.png");
    api_.postsOfTopic["#测试# a+b"] = QJsonArray{post};
    ZnXWeiboDataLogin::instance()->setWeiboAccessToken(api_.accessToken);
  }

  void init() {
    // Downloads of the previous test must end before its sources are removed, and the request log
    // is cleared last, so that a late picture request is not counted in the next test.
    QTRY_VERIFY(ZnTest::PicturesSettled());
    ZnTest::RemoveAllSources();
    api_.server().clearRequests();
  }

  // The current access token goes first; a stored one is dropped.
  void requestCarriesTheCurrentToken_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("post id") << "id=42" << QStringList{"access_token", "id"};
    QTest::newRow("stale token") << "access_token=old&id=42&count=2"
                                 << QStringList{"access_token", "id", "count"};
  }
  void requestCarriesTheCurrentToken() {
    QFETCH(QString, query);
    QFETCH(QStringList, sent);
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("评论", api_.baseUrl() + "/2/comments/show.json?" + query, XDataWeibo);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    // Names are compared in order and with repeats. For the stale row a kept old token would give
    // four names instead of access_token, id, count.
    const FakeHttpRequest request = api_.server().requestsTo("/2/comments/show.json").last();
    QStringList names;
    for (const auto& item : request.queryItems())
      names.append(item.first);
    QCOMPARE(names, sent);
    QCOMPARE(request.queryValue("access_token"), api_.accessToken);
  }

  // Comments are rows; avatars arrive later, one download per address,
  // each row with a picture of its own.
  void commentsWithAvatars() {
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("评论", api_.baseUrl() + "/2/comments/show.json?id=42", XDataWeibo);
    // Cleared after the source is added, so the avatar count below covers this fetch only.
    api_.server().clearRequests();
    const ZnTest::FetchOutcome outcome = ZnTest::Fetch(&fetcher_, record);
    QVERIFY(outcome.ok);
    QCOMPARE(ZnTest::ColumnTitles(record),
             (QStringList{"用户id", "用户名", "所在地", "日期", "评论信息", "头像"}));
    QCOMPARE(record->columns.at(5).type, 1);
    const Rows cells = ZnTest::CellTexts(record);
    QCOMPARE(cells.size(), 3);
    // Only the five text columns are compared here; the sixth holds the avatar, whose cell may
    // still be empty.
    QCOMPARE(cells.at(0).mid(0, 5),
             (QStringList{"1", "甲", "北京", "Mon Jan 01 08:00:00 +0800 2024", "第一 & 条"}));
    QTRY_VERIFY(!record->rows.at(0).value(5).isEmpty() && !record->rows.at(1).value(5).isEmpty());
    // Rows 0 and 1 use the same address, so one request must fill both cells, yet with different
    // values.
    QCOMPARE(api_.server().requestsTo("/avatar.png").size(), 1);
    QVERIFY(record->rows.at(0).value(5) != record->rows.at(1).value(5));
    QCOMPARE(record->rows.at(2).value(5), QString());
    ZnCG_NS::ImageInfo info;
    // The cell's text is the key under which the image manager holds the picture. The server sent
    // 50 x 50 pixels.
    QVERIFY(ZnXDataImageManager::instance()->getImage(record->rows.at(0).value(5), info));
    QCOMPARE(info.pixmap.size(), QSize(30, 30));  // decoded at the size it is shown
  }

  // A topic search reaches the API with its text whole ("#", "+" and
  // spaces included) and gives every field of a post its own column.
  void topicSearch() {
    // The query is written unescaped on purpose of the check: a bare "#" would normally start a
    // URL fragment and cut off the rest, and "&count=5" must not end up in the search text.
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource(
        "话题", api_.baseUrl() + "/2/search/topics.json?q=#测试# a+b&count=5", XDataWeibo);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    QCOMPARE(api_.server().requestsTo("/2/search/topics.json").last().queryValue("q"),
             QStringLiteral("#测试# a+b"));
    QCOMPARE(ZnTest::ColumnTitles(record),
             (QStringList{"用户id", "用户名", "所在地", "日期", "微博内容", "缩略图", "头像"}));
    QCOMPARE(ZnTest::CellTexts(record).first().mid(0, 5),
             (QStringList{"3", "丙", "北京", "Mon Jan 01 08:00:00 +0800 2024", "话题 #测试#"}));
    // A post has a thumbnail in column 5, which moves the avatar to column 6.
    QTRY_VERIFY(!record->rows.at(0).value(5).isEmpty() && !record->rows.at(0).value(6).isEmpty());
  }

  // Answers of the wrong shape fail without a message and keep the table.
  void wrongShapeKeepsTheTable_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("neither list") << QByteArray("{\"error\":\"x\"}");
    QTest::newRow("comments not a list") << QByteArray("{\"comments\":{}}");
    QTest::newRow("not json") << QByteArray("<html/>");
  }
  // The first fetch fills three rows from the good server. The record is then pointed at a second
  // server with the odd body, so finding three rows afterwards shows that the failed fetch left
  // them alone.
  void wrongShapeKeepsTheTable() {
    QFETCH(QByteArray, body);
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("评论", api_.baseUrl() + "/2/comments/show.json?id=42", XDataWeibo);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    FakeMicroblogApi odd;
    QVERIFY(odd.start());
    odd.server().serve("/2/comments/show.json", body, "application/json");
    record->Url = odd.baseUrl() + "/2/comments/show.json?id=42";
    ZnMsgDlgAnswerer messages;
    const ZnTest::FetchOutcome outcome = ZnTest::Fetch(&fetcher_, record);
    QVERIFY(!outcome.ok);
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(ZnTest::CellTexts(record).size(), 3);
  }

  // Post 7 has no comments in the fake. Unlike an answer of the wrong shape, an empty list is a
  // success and clears columns as well as rows.
  void emptyListEmptiesTheTable() {
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("评论", api_.baseUrl() + "/2/comments/show.json?id=42", XDataWeibo);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    record->Url = api_.baseUrl() + "/2/comments/show.json?id=7";
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    QVERIFY(record->columns.isEmpty());
    QVERIFY(record->rows.isEmpty());
  }

 private:
  // Members are destroyed in reverse order, so the fetcher goes before the server it talks to.
  FakeMicroblogApi api_;
  RequestWeiboData fetcher_;
};

QTEST_MAIN(tst_RequestWeiboData)
#include "tst_RequestWeiboData.moc"
