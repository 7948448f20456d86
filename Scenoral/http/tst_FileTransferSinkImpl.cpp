#include "core/ZnCGEditGlobalSetting.h"
#include "http/CellPictureReader.h"
#include "http/FileTransferController.h"
#include "http/FileTransferSinkImpl.h"
#include "http/HttpDownloadService.h"
#include "http/HttpRequest.h"
#include "http/ZnXDataImageManager.h"
#include "requestData/XDataTableBuild.h"
#include "testsupport/FakeHttpServer.h"
#include "testsupport/FakeHttpServerThread.h"
#include "testsupport/GuiStallMeter.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QScopeGuard>
#include <QtTest>

namespace {

// Idle time of the downloads in these tests, so that a stalled peer ends soon.
constexpr int kShortIdleMs = 500;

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

// A field of this process's status in KB ("VmRSS", "VmHWM").
qint64 statusKb(const QByteArray& field) {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith(field + ':'))
      return line.mid(field.size() + 1).simplified().split(' ').first().toLongLong();
  }
  return -1;
}

// Starts the peak of resident memory over from what is resident now.
bool resetPeakMemory() {
  QFile file(QStringLiteral("/proc/self/clear_refs"));
  return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// What a download costs the GUI thread and the process's memory, from
// begin() to end().
class DownloadCost {
 public:
  void begin() {
    if (!resetPeakMemory())
      qFatal("the peak of resident memory cannot be reset");
    residentKb_ = statusKb("VmRSS");
    meter_.start();
  }
  void end(const FakeHttpServerThread& peer) {
    meter_.stop();
    stallMs_ = meter_.longestStallMs();
    grownMb_ = (statusKb("VmHWM") - residentKb_) >> 10;
    figures_ = QString("GUI stall %1 ms, memory +%2 MB, the peer sent %3 MB")
                   .arg(stallMs_)
                   .arg(grownMb_)
                   .arg(peer.floodedBytes() >> 20)
                   .toUtf8();
    qInfo("%s", figures_.constData());
  }
  const char* figures() const { return figures_.constData(); }
  // Generous bounds, for a loaded machine.
  bool withinBounds() const {
    // (Memory not under the sanitizers: their shadow and freed memory count.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return stallMs_ <= 250;
#else
    return stallMs_ <= 250 && grownMb_ < 100;
#endif
  }

 private:
  GuiStallMeter meter_;
  qint64 residentKb_ = 0;
  qint64 stallMs_ = 0;
  qint64 grownMb_ = 0;
  QByteArray figures_;
};

FakeHttpResponse floodOf(qint64 bytes, bool chunked) {
  FakeHttpResponse response;
  response.mode = FakeHttpResponse::Mode::Flood;
  response.floodBytes = bytes;
  response.chunked = chunked;
  response.contentType = "image/png";
  return response;
}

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
    HttpDownloadService::setIdleTimeoutMs(kShortIdleMs);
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

  // A peer that sends far more than any picture: the download is refused as
  // the bytes come in, or at once when the length it announces says so. The
  // peer gets to send little beyond the limit, the sink gets no bytes, and
  // neither memory nor the GUI thread pays for the rest.
  void oversizedBodyIsRefused_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("code");
    const qint64 limit = HttpDownloadService::kMaxBytes;
    const qint64 huge = qint64(200) << 20;
    QTest::newRow("200 MB announced") << huge << false << int(kTransferTimedOut);
    QTest::newRow("200 MB in chunks") << huge << true << int(kTransferTimedOut);
    QTest::newRow("a byte over, announced") << limit + 1 << false << int(kTransferTimedOut);
    QTest::newRow("a byte over, in chunks") << limit + 1 << true << int(kTransferTimedOut);
    QTest::newRow("the limit itself") << limit << true << int(kTransferDone);
  }
  void oversizedBodyIsRefused() {
    QFETCH(qint64, bytes);
    QFETCH(bool, chunked);
    QFETCH(int, code);
    const qint64 limit = HttpDownloadService::kMaxBytes;
    // What socket buffers and one read may hold beyond what was taken.
    const qint64 slack = qint64(16) << 20;
    // The limit must end these downloads, not a pause of the peer's thread
    // on a busy machine: the idle time is the program's own here.
    HttpDownloadService::setIdleTimeoutMs(HttpDownloadService::kIdleTimeoutMs);
    auto shortIdle = qScopeGuard([] { HttpDownloadService::setIdleTimeoutMs(kShortIdleMs); });
    FakeHttpServerThread peer;
    QVERIFY(peer.listen());
    peer.configure([=](FakeHttpServer& server) {
      server.route("/avatar.png", [=](const FakeHttpRequest&) { return floodOf(bytes, chunked); });
    });
    RecordingSink sink;
    HttpRequest client;
    DownloadCost cost;
    cost.begin();
    client.download(peer.baseUrl() + "/avatar.png", QString(), &sink);
    QTRY_COMPARE_WITH_TIMEOUT(sink.calls, 1, 60000);
    cost.end(peer);
    QCOMPARE(sink.code, code);
    if (code == kTransferDone) {
      QCOMPARE(sink.data.size(), int(limit));
      return;
    }
    QVERIFY(sink.data.isEmpty());
    QVERIFY2(peer.floodedBytes() <= (chunked ? limit : 0) + slack, cost.figures());
    QVERIFY2(cost.withinBounds(), cost.figures());
  }

  // 200 KB that inflate to 200 MB: the download asks for the body as it is,
  // and a peer that compresses it anyway delivers its bytes uninflated.
  void compressedBodyIsNotInflated() {
    const QByteArray deflated = qCompress(QByteArray(200 << 20, 'z'), 9).mid(4);
    FakeHttpServerThread peer;
    QVERIFY(peer.listen());
    peer.configure([&](FakeHttpServer& server) {
      server.route("/avatar.png", [&](const FakeHttpRequest&) {
        FakeHttpResponse response;
        response.body = deflated;
        response.contentType = "image/png";
        response.contentEncoding = "deflate";
        return response;
      });
    });
    RecordingSink sink;
    HttpRequest client;
    DownloadCost cost;
    cost.begin();
    client.download(peer.baseUrl() + "/avatar.png", QString(), &sink);
    QTRY_COMPARE_WITH_TIMEOUT(sink.calls, 1, 60000);
    cost.end(peer);
    QByteArray accepted;
    peer.configure([&](FakeHttpServer& server) {
      accepted = server.requests().value(0).headers.value("accept-encoding");
    });
    QCOMPARE(accepted, QByteArray("identity"));
    QCOMPARE(sink.code, int(kTransferDone));
    QVERIFY(sink.data == deflated);
    QVERIFY2(cost.withinBounds(), cost.figures());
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
