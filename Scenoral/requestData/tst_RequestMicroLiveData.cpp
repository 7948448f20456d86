#include "ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnXWeiboDataLogin.h"
#include "requestData/FetchMessage.h"
#include "requestData/RequestMicroLiveData.h"
#include "testsupport/FakeCloudService.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using Rows = QVector<QStringList>;
Q_DECLARE_METATYPE(Rows)

namespace {

const char* const kCommentsPath = "/cloud/services/comment/getNewComments";

}  // namespace

class tst_RequestMicroLiveData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    QVERIFY(cloud_.start());
    cloud_.addAccount("u", "p");
    ZnTest::SetConfig("cloud_url", cloud_.baseUrl());
    ZnXWeiboDataLogin::instance()->login("u", "p");
    QVERIFY(ZnXWeiboDataLogin::instance()->isLogin());
    cloud_.server().serve("/logo.png", ZnTest::PictureBytes(40, 40), "image/png");
    const QString logo = cloud_.baseUrl() + "/logo.png";
    for (int i = 1; i <= 3; ++i) {
      cloud_.comments.append(QJsonObject{{"createTimeStr", QString("2024-01-0%1").arg(i)},
                                         {"msg", QString("评论%1").arg(i)},
                                         {"userLogo", logo},
                                         {"userName", QString("观众%1").arg(i)}});
    }
  }

  void init() {
    ZnTest::RemoveAllSources();
    cloud_.commentsCode = 0;
    cloud_.server().clearRequests();
  }

  // The body holds the locator's pairs and the current session token, all
  // as strings; a stored token is replaced.
  void requestBody_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("activity and count") << "liveId=7&count=9999";
    QTest::newRow("stale token") << "liveId=7&token=old&count=9999";
  }
  void requestBody() {
    QFETCH(QString, query);
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("评论", locator(query), XDataLiveComments);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    const FakeHttpRequest sent = cloud_.server().requestsTo(kCommentsPath).last();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(sent.json(), (QJsonObject{{"liveId", "7"},
                                       {"count", "9999"},
                                       {"token", ZnXWeiboDataLogin::instance()->getToken()}}));
  }

  // Three comments: three rows, three avatar downloads, each into its row.
  void commentsWithAvatars() {
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("评论", locator("liveId=7&count=10"), XDataLiveComments);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    QCOMPARE(ZnTest::ColumnTitles(record), (QStringList{"创建时间", "评论信息", "头像", "用户名"}));
    Rows texts = ZnTest::CellTexts(record);
    for (QStringList& row : texts)
      row.removeAt(2);  // the avatars may be in already
    QCOMPARE(texts, (Rows{{"2024-01-01", "评论1", "观众1"},
                          {"2024-01-02", "评论2", "观众2"},
                          {"2024-01-03", "评论3", "观众3"}}));
    QTRY_COMPARE(cloud_.server().requestsTo("/logo.png").size(), 3);
    for (int row = 0; row < 3; ++row)
      QTRY_VERIFY(record->rows.at(row).value(2).startsWith("##{"));
  }

  // A refusal shows its text; broken answers fail silently; the table stays.
  void failuresKeepTheTable_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("refused") << QByteArray("{\"code\":1,\"msg\":\"活动已结束\"}")
                             << QStringList{"活动已结束"};
    QTest::newRow("refused without text")
        << QByteArray("{\"code\":3}") << QStringList{QString::fromUtf8(kLoadSourceFailedText)};
    QTest::newRow("no code") << QByteArray("{\"value\":[]}") << QStringList{};
    QTest::newRow("value not a list") << QByteArray("{\"code\":0,\"value\":{}}") << QStringList{};
    QTest::newRow("not json") << QByteArray("oops") << QStringList{};
  }
  void failuresKeepTheTable() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, messages);
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("评论", locator("liveId=7&count=10"), XDataLiveComments);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    FakeHttpServer odd;
    QVERIFY(odd.listen());
    odd.serve(kCommentsPath, body, "application/json");
    record->Url = odd.baseUrl() + kCommentsPath + "?liveId=7&count=10";
    ZnMsgDlgAnswerer caught;
    QVERIFY(!ZnTest::Fetch(&fetcher_, record).ok);
    QCOMPARE(caught.Texts(), messages);
    QCOMPARE(ZnTest::CellTexts(record).size(), 3);
  }

  void emptyListEmptiesTheTable() {
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("评论", locator("liveId=7"), XDataLiveComments);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    const QJsonArray all = cloud_.comments;
    cloud_.comments = QJsonArray();
    const bool ok = ZnTest::Fetch(&fetcher_, record).ok;
    cloud_.comments = all;
    QVERIFY(ok);
    QVERIFY(record->columns.isEmpty());
    QVERIFY(record->rows.isEmpty());
  }

 private:
  QString locator(const QString& query) const {
    return cloud_.baseUrl() + kCommentsPath + "?" + query;
  }

  FakeCloudService cloud_;
  RequestMicroLiveData fetcher_;
};

QTEST_MAIN(tst_RequestMicroLiveData)
#include "tst_RequestMicroLiveData.moc"
