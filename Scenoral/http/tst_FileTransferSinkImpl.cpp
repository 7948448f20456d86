#include "core/ZnCGEditGlobalSetting.h"
#include "http/CellPictureReader.h"
#include "http/FileTransferController.h"
#include "http/FileTransferSinkImpl.h"
#include "http/HttpDownloadService.h"
#include "http/HttpRequest.h"
#include "http/ZnXDataImageManager.h"
#include "requestData/XDataTableBuild.h"
#include "testsupport/FakeHttpServer.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QtTest>

namespace {

struct RecordingSink : FileTransferSink {
  void onResponse(qint64, qint64) override {}
  void onFinished(const QByteArray& bytes, int resultCode) override {
    data = bytes;
    code = resultCode;
    ++calls;
  }
  QByteArray data;
  int code = 0;
  int calls = 0;
};

}  // namespace

class tst_FileTransferSinkImpl : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    QVERIFY(server_.listen());
    server_.serve("/a.png", ZnTest::PictureBytes(16, 16), "image/png");
    server_.serve("/b.jpg", ZnTest::PictureBytes(9, 8, "JPG"), "image/jpeg");
    server_.serve("/missing", "no such picture", "text/html", 404);
    server_.serve("/noise", "not a picture at all", "image/png");
    server_.route("/stall", [](const FakeHttpRequest&) {
      FakeHttpResponse response;
      response.body = ZnTest::PictureBytes(64, 64);
      response.mode = FakeHttpResponse::Mode::PartialThenStall;
      return response;
    });
    server_.route("/silent", [](const FakeHttpRequest&) {
      FakeHttpResponse response;
      response.mode = FakeHttpResponse::Mode::Never;
      return response;
    });
    HttpDownloadService::setIdleTimeoutMs(500);
  }

  void init() {
    ZnTest::RemoveAllSources();
    table_ = ZnTest::AddSource(QStringLiteral("评论"), QString(), XDataLiveComments);
    XDataTableBuild build;
    build.addColumn("userName", "用户名", 0);
    build.addColumn("userLogo", "头像", 1);
    build.addColumn("other", "头像", 1);
    build.appendRow({{0, "甲"}, {1, ""}});
    build.appendRow({{0, "乙"}, {1, ""}});
    build.commit(table_, nullptr);
  }

  void resultCodes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("stop");  // 0 none, 1 cancel, 2 abort
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("someBytes");
    QTest::newRow("done") << "/a.png" << 0 << int(kTransferDone) << true;
    QTest::newRow("http error page")
        << "/missing" << 0 << int(QNetworkReply::ContentNotFoundError) << true;
    QTest::newRow("stalls after half") << "/stall" << 0 << int(kTransferTimedOut) << true;
    QTest::newRow("cancelled") << "/silent" << 1 << int(kTransferCancelled) << false;
    QTest::newRow("aborted") << "/silent" << 2 << int(kTransferAborted) << false;
  }
  void resultCodes() {
    QFETCH(QString, path);
    QFETCH(int, stop);
    QFETCH(int, code);
    QFETCH(bool, someBytes);
    RecordingSink sink;
    HttpRequest client;
    FileTransferController* transfer = client.download(server_.baseUrl() + path, QString(), &sink);
    if (stop != 0) {
      QTRY_COMPARE(server_.requestsTo(path).size(), 1);
      stop == 1 ? transfer->cancel() : transfer->abort();
    }
    QTRY_COMPARE(sink.calls, 1);
    QCOMPARE(sink.code, code);
    QCOMPARE(!sink.data.isEmpty(), someBytes);
    QTest::qWait(50);  // a late end of the reply must not report twice
    QCOMPARE(sink.calls, 1);
  }

  // Only a picture that decodes is stored, and only into the table it was
  // started for.
  void pictureIntoCell_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("refill");
    QTest::addColumn<bool>("written");
    QTest::newRow("png") << "/a.png"
                         << "头像" << 1 << false << true;
    QTest::newRow("jpeg") << "/b.jpg"
                          << "头像" << 0 << false << true;
    QTest::newRow("error page") << "/missing"
                                << "头像" << 0 << false << false;
    QTest::newRow("undecodable") << "/noise"
                                 << "头像" << 0 << false << false;
    QTest::newRow("row gone") << "/a.png"
                              << "头像" << 5 << false << false;
    QTest::newRow("no such column") << "/a.png"
                                    << "封面" << 0 << false << false;
    QTest::newRow("table refilled meanwhile") << "/a.png"
                                              << "头像" << 0 << true << false;
  }
  void pictureIntoCell() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(int, row);
    QFETCH(bool, refill);
    QFETCH(bool, written);
    auto* sink = new FileTransferSinkImpl(table_, table_->Name, title, row);
    QPointer<QObject> alive(sink);
    if (refill) {
      XDataTableBuild build;
      build.addColumn("userLogo", "头像", 1);
      build.appendRow({{0, ""}});
      build.commit(table_, nullptr);
    }
    HttpRequest client;
    client.download(server_.baseUrl() + path, QString(), sink);
    QTRY_VERIFY(!alive && CellPictureReader::instance()->pending() == 0);
    const QString cell = row < table_->rows.size() ? table_->rows.at(row).value(1) : QString();
    QCOMPARE(!cell.isEmpty(), written);
    QCOMPARE(table_->rows.at(0).value(2), QString());  // a twin title is never the target
    ZnCG_NS::ImageInfo info;
    QCOMPARE(ZnXDataImageManager::instance()->getImage(cell, info), written);
    if (written)
      QCOMPARE(QSize(info.width, info.height), QSize(30, 30));
  }

  // Cells that name one address share its download; each gets a key.
  void oneDownloadForSeveralCells() {
    auto* sink = new FileTransferSinkImpl(table_, table_->Name, "头像", 0);
    sink->addCell("头像", 1);
    QPointer<QObject> alive(sink);
    server_.clearRequests();
    HttpRequest client;
    client.download(server_.baseUrl() + "/a.png", QString(), sink);
    QTRY_VERIFY(!alive && CellPictureReader::instance()->pending() == 0);
    QCOMPARE(server_.requestsTo("/a.png").size(), 1);
    const QString first = table_->rows.at(0).value(1);
    const QString second = table_->rows.at(1).value(1);
    QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
  }

  void sourceRemovedMeanwhile() {
    auto* sink = new FileTransferSinkImpl(table_, table_->Name, "头像", 0);
    QPointer<QObject> alive(sink);
    ZnCGEditGlobalSetting::instance()->RemoveXDataTable(table_->uid);
    HttpRequest client;
    client.download(server_.baseUrl() + "/a.png", QString(), sink);
    QTRY_VERIFY(!alive);
  }

  // More downloads than may run at once all end.
  void manyDownloadsAllReport() {
    const int count = 3 * HttpDownloadService::kMaxRunning + 1;
    QVector<RecordingSink> sinks(count);
    HttpRequest client;
    for (RecordingSink& sink : sinks)
      client.download(server_.baseUrl() + "/a.png", QString(), &sink);
    for (const RecordingSink& sink : sinks)
      QTRY_COMPARE(sink.calls, 1);
    for (const RecordingSink& sink : sinks)
      QCOMPARE(sink.code, int(kTransferDone));
  }

  // Downloads still running or waiting when the application goes down are
  // ended there: each sink hears of it once, picture sinks go, and nothing
  // reaches the table.
  void endAllEndsDownloadsInFlight() {
    HttpRequest client;
    QVector<QPointer<QObject>> pictureSinks;
    for (int i = 0; i < HttpDownloadService::kMaxRunning + 2; ++i) {
      auto* sink = new FileTransferSinkImpl(table_, table_->Name, "头像", 0);
      pictureSinks.append(sink);
      client.download(server_.baseUrl() + "/silent", QString(), sink);
    }
    RecordingSink waiting;
    client.download(server_.baseUrl() + "/silent", QString(), &waiting);
    QTRY_VERIFY(server_.requestsTo("/silent").size() >= HttpDownloadService::kMaxRunning);

    HttpDownloadService::endAll();
    for (const QPointer<QObject>& sink : pictureSinks)
      QVERIFY(!sink);
    QCOMPARE(waiting.calls, 1);
    QCOMPARE(waiting.code, int(kTransferAborted));
    QCOMPARE(table_->rows.at(0).value(1), QString());

    RecordingSink after;
    client.download(server_.baseUrl() + "/a.png", QString(), &after);
    QTRY_COMPARE(after.calls, 1);
    QCOMPARE(after.code, int(kTransferDone));
    QTest::qWait(50);
    QCOMPARE(waiting.calls, 1);
  }

 private:
  FakeHttpServer server_;
  STRU_XDATA_WIDGET_INFO* table_ = nullptr;
};

QTEST_MAIN(tst_FileTransferSinkImpl)
#include "tst_FileTransferSinkImpl.moc"
