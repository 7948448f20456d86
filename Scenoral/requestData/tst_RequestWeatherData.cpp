/*
 * Checks how the weather fetcher turns the forecasts of a fake cloud service into a table. A test
 * puts forecasts into cloud_.weather, registers a source whose address names the kind of list, the
 * day and perhaps a province, then fetches it and compares the rows. The cities and their order
 * come from the fetcher's own list; the reply only supplies the values. The service is shared, so
 * init() resets its reply, result code and request log before each test. The logging test uses a
 * server of its own, because it needs bodies the service would not build.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "http/ZnXDataImageManager.h"
#include "requestData/FetchMessage.h"
#include "requestData/RequestWeatherData.h"
#include "testsupport/FakeCloudService.h"
#include "testsupport/FakeHttpServer.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>
#include <platform/testsupport/WorkbookTestWriter.h>
#include <platform/AppDir.h>

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <glog/logging.h>

#include <mutex>

using Rows = QVector<QStringList>;
Q_DECLARE_METATYPE(Rows)

namespace {

const char* const kWeatherPath = "/cloud/services/client/weather/";

// City, high and type vary so that a row can be traced to its forecast; the low and the wind are
// the same throughout.
QJsonObject forecast(const QString& city, const QString& high, const QString& type) {
  return QJsonObject{{"city", city}, {"high", high},        {"low", "10"},
                     {"type", type}, {"fengxiang", "北风"}, {"fengli", "3级"}};
}

// Every log message of the process while it lives.
class LogCapture : public google::LogSink {
 public:
  // glog keeps the bare pointer, so the destructor has to take the sink out again before the
  // object is gone.
  LogCapture() { google::AddLogSink(this); }
  ~LogCapture() override { google::RemoveLogSink(this); }
  // May be called on whichever thread logs, hence the lock shared with after(). The text is copied
  // by its length, since it need not end in a null and is not kept for the sink after the call.
  void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&,
            const char* message, size_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.append(QByteArray(message, int(length)));
  }
  // What follows the marker in the messages that hold it.
  QList<QByteArray> after(const QByteArray& marker) {
    std::lock_guard<std::mutex> lock(mutex_);
    QList<QByteArray> found;
    for (const QByteArray& message : messages_) {
      const int at = message.indexOf(marker);
      if (at >= 0)
        found.append(message.mid(at + marker.size()).trimmed());
    }
    return found;
  }

 private:
  std::mutex mutex_;
  QList<QByteArray> messages_;
};

}  // namespace

class tst_RequestWeatherData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    QVERIFY(cloud_.start());
    QVERIFY(QDir().mkpath(ZnPlatform::AppFilePath("images/weather")));
    // Icons are found by the weather type as file name. Only "晴" gets one here, so other types
    // show what happens when an icon is missing.
    QVERIFY(ZnTest::WriteFile(ZnPlatform::AppFilePath("images/weather/晴.png"),
                              ZnTest::PictureBytes(24, 24)));
  }

  void init() {
    ZnTest::RemoveAllSources();
    cloud_.weatherCode = 0;
    cloud_.weather = QJsonArray();
    cloud_.server().clearRequests();
  }

  void cityList() {
    QCOMPARE(fetcher_.allCities().size(), 389);
    QCOMPARE(fetcher_.mainCities().size(), 51);
    QCOMPARE(fetcher_.provinceCities("特殊市"),
             (QStringList{"北京市", "天津市", "上海市", "重庆市", "香港", "澳门"}));
    // This is the name that matches the reply; the table shows the same place as 延边州, which
    // rowsOfAProvince checks.
    QCOMPARE(fetcher_.provinceCities("吉林省").last(), QStringLiteral("延边市"));
  }

  // Rows follow the fetcher's city list; the reply's order does not count.
  void rowsOfAProvince() {
    // Four forecasts give two rows. 延边市 comes first here but is last in the province's list, the
    // second 长春市 with a high of 99 is ignored in favour of the first, and 东京 is not in the
    // province.
    cloud_.weather = QJsonArray{forecast("延边市", "12", "小雨"), forecast("长春市", "25", "晴"),
                                forecast("长春市", "99", "雪"), forecast("东京", "20", "晴")};
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("天气", locator("inProvince", "?date=1&province=吉林省"), XDataWeather);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    const QJsonObject sent =
        cloud_.server().requestsTo(QString(kWeatherPath) + "inProvince").last().json();
    // The date in the address is an offset in days from today, while the service is sent a
    // calendar date: date=1 becomes tomorrow.
    QCOMPARE(sent, (QJsonObject{{"date", QDate::currentDate().addDays(1).toString("yyyy-MM-dd")},
                                {"province", "吉林省"}}));
    QCOMPARE(ZnTest::ColumnTitles(record),
             (QStringList{"城市", "最高温", "最低温", "天气", "示意图", "风向", "风力"}));
    QCOMPARE(record->columns.at(4).type, 1);
    const Rows cells = ZnTest::CellTexts(record);
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells.at(0).at(0), QStringLiteral("长春市"));
    QCOMPARE(cells.at(0).mid(1, 3), (QStringList{"25 ℃", "10 ℃", "晴"}));
    QCOMPARE(cells.at(1).at(0), QStringLiteral("延边州"));
    // The icon of "晴" is stored for the picture cell; "小雨" has none.
    ZnCG_NS::ImageInfo info;
    QVERIFY(ZnXDataImageManager::instance()->getImage(cells.at(0).at(4), info));
    QCOMPARE(info.pixmap.size(), QSize(24, 24));
    // The stored picture keeps its own 24 by 24 pixels; the size it is shown at is kept beside it.
    QCOMPARE(QSize(info.width, info.height), QSize(30, 30));
    QCOMPARE(cells.at(1).at(4), QString());
  }

  void listsOfTheKinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("cities");
    // Asking for 北京市 also returns 上海市: a municipality stands for the whole group of 特殊市. Of its
    // six cities, only the two in the reply get rows.
    QTest::newRow("municipality") << "inProvince"
                                  << "?date=0&province=北京市" << QStringList{"北京市", "上海市"};
    // Main cities and all cities have orders of their own: the same four forecasts put 哈尔滨市 second
    // here and last in the next case.
    QTest::newRow("main cities") << "mainCities"
                                 << "?date=2"
                                 << QStringList{"北京市", "哈尔滨市", "石家庄市", "上海市"};
    QTest::newRow("all cities") << "allCities"
                                << "?date=0"
                                << QStringList{"北京市", "上海市", "石家庄市", "哈尔滨市"};
    // No city matches, yet the fetch succeeds and leaves an empty table.
    QTest::newRow("unknown province") << "inProvince"
                                      << "?date=0&province=火星" << QStringList{};
  }
  void listsOfTheKinds() {
    QFETCH(QString, kind);
    QFETCH(QString, query);
    QFETCH(QStringList, cities);
    cloud_.weather = QJsonArray{forecast("上海市", "1", "晴"), forecast("哈尔滨市", "2", "晴"),
                                forecast("北京市", "3", "晴"), forecast("石家庄市", "4", "晴")};
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("天气", locator(kind, query), XDataWeather);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    QStringList shown;
    for (const QStringList& row : ZnTest::CellTexts(record))
      shown.append(row.first());
    QCOMPARE(shown, cities);
  }

  // A reply is logged by its size and first 200 bytes, whole characters, on
  // one line: a large answer does not fill the log.
  void answerIsLoggedInBrief_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("short") << QByteArray("{\"code\":0,\"value\":[]}")
                           << QByteArray("21 bytes: {\"code\":0,\"value\":[]}");
    // The carriage return and the line feed each become one space, so the logged text keeps the
    // length of 22 that is reported.
    QTest::newRow("line breaks") << QByteArray("{\"code\":3,\r\n\"msg\":\"x\"}")
                                 << QByteArray("22 bytes: {\"code\":3,  \"msg\":\"x\"}");
    QJsonArray many;
    // Each entry takes at least 25 bytes, so 400 of them exceed 10,000 bytes, far beyond the 200
    // that are logged.
    for (int i = 0; i < 400; ++i)
      many.append(QJsonObject{{"city", QString("c%1").arg(i)}, {"high", "20"}});
    const QByteArray large =
        QJsonDocument(QJsonObject{{"code", 0}, {"value", many}}).toJson(QJsonDocument::Compact);
    QTest::newRow("large") << large
                           << QByteArray::number(large.size()) + " bytes: " + large.left(200) +
                                  "...";
    // "天" is three bytes, from the 199th to the 201st.
    const QByteArray cut = QByteArray(198, 'a') + "天" + QByteArray(50, 'b');
    // The size is that of the whole body, 198 + 3 + 50 = 251. A cut at 200 would keep two of the
    // three bytes of "天", so the text stops after 198.
    QTest::newRow("character across the end")
        << cut << QByteArray("251 bytes: ") + QByteArray(198, 'a') + "...";
  }
  void answerIsLoggedInBrief() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, logged);
    FakeHttpServer odd;
    QVERIFY(odd.listen());
    odd.serve(QString(kWeatherPath) + "mainCities", body, "application/json");
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource(
        "天气", odd.baseUrl() + kWeatherPath + "mainCities?date=0", XDataWeather);
    // Created just before the fetch so that earlier messages stay out; the comparison below
    // expects exactly one message with the marker.
    LogCapture log;
    ZnMsgDlgAnswerer caught;
    // The result is ignored on purpose: some bodies are refusals or not JSON at all, and the log
    // line is expected either way.
    ZnTest::Fetch(&fetcher_, record);
    QCOMPARE(log.after("slotReadyRead,data = "), QList<QByteArray>{logged});
  }

  void failuresKeepTheTable_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("refused") << 5 << "inProvince" << QStringList{"无数据"};
    // The code is 0, so the service itself refuses nothing; the address fails because "today" is
    // none of the three kinds.
    QTest::newRow("no kind in the address")
        << 0 << "today" << QStringList{QString::fromUtf8(kLoadSourceFailedText)};
  }
  void failuresKeepTheTable() {
    QFETCH(int, code);
    QFETCH(QString, path);
    QFETCH(QStringList, messages);
    cloud_.weather = QJsonArray{forecast("长春市", "25", "晴")};
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("天气", locator("inProvince", "?date=0&province=吉林省"), XDataWeather);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    // Taken before the failing refresh: the row that stays still refers to this picture, so it
    // must remain in the manager afterwards.
    const QString picture = record->rows.at(0).value(4);
    cloud_.weatherCode = code;
    cloud_.weatherMsg = QStringLiteral("无数据");
    record->Url = locator(path, "?date=0&province=吉林省");
    ZnMsgDlgAnswerer caught;
    QVERIFY(!ZnTest::Fetch(&fetcher_, record).ok);
    QCOMPARE(caught.Texts(), messages);
    QCOMPARE(ZnTest::CellTexts(record).size(), 1);
    ZnCG_NS::ImageInfo info;
    QVERIFY(ZnXDataImageManager::instance()->getImage(picture, info));
  }

 private:
  // The query brings its own question mark: "mainCities" with "?date=2" gives the weather path
  // followed by mainCities?date=2.
  QString locator(const QString& kind, const QString& query) const {
    return cloud_.baseUrl() + kWeatherPath + kind + query;
  }

  FakeCloudService cloud_;
  RequestWeatherData fetcher_;
};

QTEST_MAIN(tst_RequestWeatherData)
#include "tst_RequestWeatherData.moc"
