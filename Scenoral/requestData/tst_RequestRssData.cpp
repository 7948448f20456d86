/*
 * Runs the RSS fetcher against an HTTP server inside the test process and checks the table, the
 * messages and the completion result that come out. A test registers a source with an address on
 * that server, fetches it and compares the record's columns and cells with what the feed holds.
 * Tests of a failing refresh first load the good feed, then point the same record at a bad
 * address, so there are rows to lose. The server and its routes live for the whole run, while
 * init() removes the sources and resets the timeout setting before each test.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "requestData/FetchMessage.h"
#include "requestData/RequestRssData.h"
#include "testsupport/FakeHttpServer.h"
#include "testsupport/FakeHttpServerThread.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QStandardItemModel>
#include <QTextCodec>
#include <QtTest>

using Rows = QVector<QStringList>;
Q_DECLARE_METATYPE(Rows)

namespace {

// Three items of uneven content: the first has no pubDate or creator, the second has both, the
// third is empty, so five columns and three rows are expected. The first description is escaped
// HTML: parsing gives a p element around 正文 followed by "& 更多", and the expected cell is "正文 &
// 更多", with the tags gone.
const QByteArray kFeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel>"
    "<title>新闻</title>"
    "<item><title>一</title><link>http://a/1</link>"
    "<description>&lt;p&gt;正文&lt;/p&gt; &amp; 更多</description></item>"
    "<item><title>二</title><link>http://a/2</link><description>d2</description>"
    "<pubDate>Mon, 01 Jan 2024</pubDate><dc:creator>记者</dc:creator></item>"
    "<item/>"
    "</channel></rss>";

// Expected when an answer arrives but is no usable feed. An answer that fails to load, such as a
// 404, is expected to show kLoadSourceFailedText instead.
const QString kParseFailedText =
    QStringLiteral("解析源失败，源不符合Rss 2.0 规则，请确认源是否正确！");

}  // namespace

class tst_RequestRssData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    QVERIFY(host_.listen());
    host_.serve("/feed.xml", kFeed, "application/rss+xml");
    // Takes the request and never replies, so only the fetcher's own timeout can end the fetch in
    // silentSourceTimesOut.
    host_.route("/silent", [](const FakeHttpRequest&) {
      FakeHttpResponse response;
      response.mode = FakeHttpResponse::Mode::Never;
      return response;
    });
  }

  // Qt Test calls this before each test and each data row. Resetting the timeout matters because
  // silentSourceTimesOut leaves 300 ms in the shared settings, which would otherwise apply to the
  // tests after it.
  void init() {
    ZnTest::RemoveAllSources();
    ZnTest::SetConfig("fetch_timeout_ms", QString());
  }

  // Items are rows; the element names inside them are the columns, in the
  // order they first appear, by their local names.
  void feedToTable() {
    ZnMsgDlgAnswerer messages;
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("新闻", url("/feed.xml"), XDataRss);
    const ZnTest::FetchOutcome outcome = ZnTest::Fetch(&fetcher_, record);
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.record, record);
    QVERIFY(messages.Texts().isEmpty());
    const QStringList titles{"title", "link", "description", "pubDate", "creator"};
    QCOMPARE(ZnTest::ColumnTitles(record), titles);
    QCOMPARE(ZnTest::ModelTitles(record), titles);
    // Elements an item lacks become empty strings, so each row has all five cells, even the one
    // from the empty item.
    QCOMPARE(ZnTest::CellTexts(record),
             (Rows{{"一", "http://a/1", "正文 & 更多", "", ""},
                   {"二", "http://a/2", "d2", "Mon, 01 Jan 2024", "记者"},
                   {"", "", "", "", ""}}));
    // The row count is also kept on the model's first item; it must agree with the rows, the empty
    // item included.
    QCOMPARE(record->columnModel->item(0)->data(kXDataRowCountRole), QVariant(3));
    QCOMPARE(host_.requestsTo("/feed.xml").last().method, QByteArray("GET"));
  }

  // A feed is read in the encoding it names; when it names none, in the
  // charset of the reply's content type.
  void encodings_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    const QString feed =
        QStringLiteral("<rss><channel><item><title>新闻标题</title></item></channel></rss>");
    // The text above carries no XML declaration, so each case decides what names the encoding.
    // Read as UTF-8, these GBK bytes would not give the expected title.
    const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(feed);
    QTest::newRow("charset of the header only") << gbk << QByteArray("application/rss+xml; charset=GBK");
    QTest::newRow("quoted, lower case") << gbk << QByteArray("text/xml;charset=\"gbk\"");
    QTest::newRow("declaration without encoding")
        << "<?xml version=\"1.0\"?>" + gbk << QByteArray("text/xml; charset=GBK");
    // The header claims UTF-8 while the bytes are GBK, so the title comes out right only if the
    // declaration is preferred.
    QTest::newRow("the document's encoding wins")
        << "<?xml version=\"1.0\" encoding=\"GBK\"?>" + gbk
        << QByteArray("text/xml; charset=UTF-8");
    QTest::newRow("byte order mark wins")
        << "\xEF\xBB\xBF" + feed.toUtf8() << QByteArray("text/xml; charset=GBK");
    QTest::newRow("no charset anywhere") << feed.toUtf8() << QByteArray("application/rss+xml");
    // A charset no codec is known for must not fail the fetch: the body is read as UTF-8, as when
    // no charset is given.
    QTest::newRow("unknown charset") << feed.toUtf8() << QByteArray("text/xml; charset=x-none");
  }
  void encodings() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    host_.serve("/encoded.xml", body, contentType);
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("新闻", url("/encoded.xml"), XDataRss);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    QCOMPARE(ZnTest::CellTexts(record), (Rows{{"新闻标题"}}));
  }

  // A refresh that fails says why and keeps the rows that were there.
  void failedRefreshKeepsTheTable_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The open br element makes this malformed XML. The next case is well formed but has no rss
    // root, so the two reach the same message by different ways.
    QTest::newRow("html page") << QByteArray("<html><body><p>hi<br></body></html>") << 200
                               << kParseFailedText;
    QTest::newRow("xhtml page") << QByteArray("<html><body/></html>") << 200 << kParseFailedText;
    // The last 40 bytes reach back into the closing tag of dc:creator: 23 bytes for the empty item
    // and the two end tags, then 17 more. One item is complete before the cut, yet it must not
    // reach the table.
    QTest::newRow("truncated feed") << kFeed.left(kFeed.size() - 40) << 200 << kParseFailedText;
    QTest::newRow("item child with elements")
        << QByteArray("<rss><channel><item><title><b>x</b></title></item></channel></rss>") << 200
        << kParseFailedText;
    // The body is the good feed, so the status alone has to make this fail.
    QTest::newRow("not found") << kFeed << 404 << QString::fromUtf8(kLoadSourceFailedText);
  }
  void failedRefreshKeepsTheTable() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("新闻", url("/feed.xml"), XDataRss);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    const Rows before = ZnTest::CellTexts(record);
    host_.serve("/bad", body, "text/html", status);
    // The same record now points at the bad answer, which makes the second fetch a refresh of a
    // filled table and not a first load.
    record->Url = url("/bad");
    ZnMsgDlgAnswerer messages;
    const ZnTest::FetchOutcome outcome = ZnTest::Fetch(&fetcher_, record);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.record, record);
    QCOMPARE(messages.Texts(), QStringList{message});
    QCOMPARE(ZnTest::CellTexts(record), before);
    QCOMPARE(record->columnModel->item(0)->data(kXDataRowCountRole), QVariant(3));
  }

  // A feed larger than the limit fails as it comes in, or at once when the
  // length it announces says so; the source gets to send little beyond the
  // limit, and the table stays.
  void oversizedFeedIsRefused_data() {
    QTest::addColumn<bool>("chunked");
    QTest::newRow("200 MB announced") << false;
    QTest::newRow("200 MB in chunks") << true;
  }
  void oversizedFeedIsRefused() {
    QFETCH(bool, chunked);
    const qint64 limit = RequestNetworkBase::kMaxBodyBytes;
    // What socket buffers and one read may hold beyond what was taken.
    const qint64 slack = qint64(16) << 20;
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("新闻", url("/feed.xml"), XDataRss);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    // Serves from a thread of its own, so that sending 200 MB does not hold up the thread the
    // fetcher runs on.
    FakeHttpServerThread source;
    QVERIFY(source.listen());
    source.configure([=](FakeHttpServer& server) {
      server.route("/feed.xml", [=](const FakeHttpRequest&) {
        FakeHttpResponse response;
        response.mode = FakeHttpResponse::Mode::Flood;
        response.floodBytes = qint64(200) << 20;
        response.chunked = chunked;
        response.contentType = "application/rss+xml";
        return response;
      });
    });
    record->Url = source.baseUrl() + "/feed.xml";
    ZnMsgDlgAnswerer messages;
    QVERIFY(!ZnTest::Fetch(&fetcher_, record).ok);
    QCOMPARE(messages.Texts(), QStringList{QString::fromUtf8(kLoadSourceFailedText)});
    QCOMPARE(ZnTest::CellTexts(record).size(), 3);
    const qint64 sent = source.floodedBytes();
    // An announced length allows refusal before the body is read, so only the 16 MB of slack may
    // have left the source. In chunks the size shows only as data arrives, so the limit itself is
    // added.
    QVERIFY2(sent <= (chunked ? limit : 0) + slack,
             qPrintable(QString("the source sent %1 MB").arg(sent >> 20)));
  }

  // A source that never answers fails within the configured time.
  void silentSourceTimesOut() {
    ZnTest::SetConfig("fetch_timeout_ms", "300");
    ZnMsgDlgAnswerer messages;
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("新闻", url("/silent"), XDataRss);
    const ZnTest::FetchOutcome outcome = ZnTest::Fetch(&fetcher_, record);
    QVERIFY(!outcome.ok);
    QCOMPARE(messages.Texts(), QStringList{QString::fromUtf8(kLoadSourceFailedText)});
  }

  // A request whose record disappears must still complete, exactly once, with failure and a null
  // record, and show one message. The record pointer is not used after the removal.
  void sourceRemovedWhileFetching() {
    ZnMsgDlgAnswerer messages;
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("新闻", url("/feed.xml"), XDataRss);
    ZnTest::FetchOutcome outcome;
    RequestRssData fetcher;
    fetcher.request(record->Url, record->uid, ZnTest::Recorder(&outcome));
    ZnCGEditGlobalSetting::instance()->RemoveXDataTable(record->uid);
    QTRY_COMPARE(outcome.calls, 1);
    QVERIFY(!outcome.ok);
    QVERIFY(!outcome.record);
    QCOMPARE(messages.Texts().size(), 1);
  }

  // Two sources of one type in flight at once each complete with their own
  // record; a second refresh of one source replaces its first.
  void severalSourcesInFlight() {
    ZnMsgDlgAnswerer messages;
    STRU_XDATA_WIDGET_INFO* a = ZnTest::AddSource("甲", url("/feed.xml"), XDataRss);
    STRU_XDATA_WIDGET_INFO* b = ZnTest::AddSource("乙", url("/feed.xml"), XDataRss);
    QList<QPair<STRU_XDATA_WIDGET_INFO*, bool>> results;
    auto done = [&results](STRU_XDATA_WIDGET_INFO* record, bool ok) {
      results.append({record, ok});
    };
    RequestRssData fetcher;
    fetcher.request(a->Url, a->uid, done);
    fetcher.request(b->Url, b->uid, done);
    fetcher.request(b->Url, b->uid, done);
    // Three requests give three completions, in an order that is not checked. The first request
    // for b is replaced by the second and ends with a null record and false, but shows no message,
    // since nothing failed for the user.
    QTRY_COMPARE(results.size(), 3);
    QVERIFY(results.contains({a, true}));
    QVERIFY(results.contains({b, true}));
    QVERIFY(results.contains({nullptr, false}));
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(ZnTest::CellTexts(a), ZnTest::CellTexts(b));
  }

  // An address that cannot be requested still ends in the callback. Unlike with a removed source,
  // the record exists and is handed back with the failure.
  void unusableLocatorFails() {
    ZnMsgDlgAnswerer messages;
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("新闻", "not an address", XDataRss);
    const ZnTest::FetchOutcome outcome = ZnTest::Fetch(&fetcher_, record);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.record, record);
    QCOMPARE(messages.Texts().size(), 1);
  }

 private:
  QString url(const QString& path) const { return host_.baseUrl() + path; }

  // Shared by all tests, and its request log is not cleared between them, so feedToTable looks at
  // the last request for its path.
  FakeHttpServer host_;
  RequestRssData fetcher_;
};

QTEST_MAIN(tst_RequestRssData)
#include "tst_RequestRssData.moc"
