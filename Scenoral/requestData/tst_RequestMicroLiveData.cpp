#include "core/ZnCGEditGlobalSetting.h"
#include "http/ZnXDataImageManager.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "requestData/FetchMessage.h"
#include "requestData/RequestMicroLiveData.h"
#include "testsupport/FakeCloudService.h"
#include "testsupport/FakeHttpServerThread.h"
#include "testsupport/GuiStallMeter.h"
#include "testsupport/ServerMarkup.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <cstdio>

#include <sys/resource.h>

using Rows = QVector<QStringList>;
Q_DECLARE_METATYPE(Rows)

namespace {

const char* const kCommentsPath = "/cloud/services/comment/getNewComments";
// Set for the child process that measures one kind of avatar.
const char* const kAvatarChildVariable = "ZN_AVATAR_CHILD";

QJsonArray commentsWithAvatar(const QString& address, int count) {
  QJsonArray comments;
  for (int i = 0; i < count; ++i) {
    comments.append(QJsonObject{{"createTimeStr", "2024-01-01"},
                                {"msg", QString("评论%1").arg(i)},
                                {"userLogo", address},
                                {"userName", QString("观众%1").arg(i)}});
  }
  return comments;
}

// What a child reported: peak resident memory and the longest stall of its
// GUI thread while the avatars came in.
struct AvatarRun {
  bool ok = false;
  qint64 peakKb = 0;
  qint64 stallMs = 0;
  QByteArray output;
};

AvatarRun runAvatarChild(const QString& kind) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kAvatarChildVariable), kind);
  env.insert("ZNCG_APP_DIR", env.value("ZNCG_APP_DIR") + "/avatar-child");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"avatarsOfOneChild"});
  AvatarRun run;
  if (!child.waitForFinished(240000))
    return run;
  run.output = child.readAll();
  const int at = run.output.indexOf("avatar-child ");
  const QList<QByteArray> fields = run.output.mid(at).split('\n').first().split(' ');
  run.ok = child.exitCode() == 0 && at >= 0 && fields.size() == 3;
  if (run.ok) {
    run.peakKb = fields.at(1).toLongLong();
    run.stallMs = fields.at(2).toLongLong();
  }
  return run;
}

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
    cloud_.server().serve("/logo2.png", ZnTest::PictureBytes(20, 20), "image/png");
    for (int i = 1; i <= 3; ++i) {
      const QString logo = cloud_.baseUrl() + (i == 2 ? "/logo2.png" : "/logo.png");
      cloud_.comments.append(QJsonObject{{"createTimeStr", QString("2024-01-0%1").arg(i)},
                                         {"msg", QString("评论%1").arg(i)},
                                         {"userLogo", logo},
                                         {"userName", QString("观众%1").arg(i)}});
    }
  }

  void init() {
    QTRY_VERIFY(ZnTest::PicturesSettled());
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

  // Three comments: three rows; two of them share an avatar address, which
  // is downloaded once; each row gets a picture of its own.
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
    for (int row = 0; row < 3; ++row)
      QTRY_VERIFY(record->rows.at(row).value(2).startsWith("##{"));
    QCOMPARE(cloud_.server().requestsTo("/logo.png").size(), 1);
    QCOMPARE(cloud_.server().requestsTo("/logo2.png").size(), 1);
    QVERIFY(record->rows.at(0).value(2) != record->rows.at(2).value(2));
    ZnCG_NS::ImageInfo info;
    QVERIFY(ZnXDataImageManager::instance()->getImage(record->rows.at(1).value(2), info));
    QCOMPARE(info.pixmap.size(), QSize(20, 20));
    QVERIFY(ZnXDataImageManager::instance()->getImage(record->rows.at(0).value(2), info));
    QCOMPARE(info.pixmap.size(), QSize(30, 30));  // decoded at the size it is shown
  }

  // A refusal shows its text; broken answers fail silently; the table stays.
  void failuresKeepTheTable_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("refused") << QByteArray("{\"code\":1,\"msg\":\"活动已结束\"}")
                             << QStringList{"活动已结束"};
    QTest::newRow("refused with markup")
        << QJsonDocument(QJsonObject{{"code", 1}, {"msg", markup_.text()}}).toJson()
        << QStringList{markup_.text()};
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
    for (const QImage& shown : caught.Pictures())
      QVERIFY(!ServerMarkup::showsMarkup(shown));
    QCOMPARE(ZnTest::CellTexts(record).size(), 3);
  }

  // Twenty comments share an avatar that no avatar should be: a 140 KB PNG
  // that unpacks to 12000 by 12000 pixels, or a 200 MB body. It is fetched
  // once, refused before it is decoded or as its bytes come in, and neither
  // memory nor the GUI thread pays for it.
  void hugeAvatarStaysBounded_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("12000 by 12000 picture") << "huge";
    QTest::newRow("200 MB announced") << "flood";
    QTest::newRow("200 MB in chunks") << "flood-chunked";
  }
  void hugeAvatarStaysBounded() {
    QFETCH(QString, kind);
    const AvatarRun small = runAvatarChild("small");
    QVERIFY2(small.ok, small.output.constData());
    const AvatarRun huge = runAvatarChild(kind);
    QVERIFY2(huge.ok, huge.output.constData());
    const QString figures = QString("peak %1 KB against %2 KB, GUI stall %3 ms")
                                .arg(huge.peakKb)
                                .arg(small.peakKb)
                                .arg(huge.stallMs);
    qInfo("%s", qPrintable(figures));
    // A flood's bounds leave room for a loaded machine and the sanitizers
    // (whose freed memory counts): unbounded, it took seconds and hundreds
    // of MB.
    const bool flood = kind.startsWith("flood");
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    QVERIFY2(huge.peakKb - small.peakKb < 100 * 1024, qPrintable(figures));
#else
    QVERIFY2(flood || huge.peakKb - small.peakKb < 100 * 1024, qPrintable(figures));
#endif
    QVERIFY2(huge.stallMs <= (flood ? 250 : 50), qPrintable(figures));
  }

  // Runs only as the child started by the test above: twenty comments whose
  // avatars name one address, small or huge; reports peak memory and the
  // longest stall of the GUI thread.
  void avatarsOfOneChild() {
    const QString kind = qEnvironmentVariable(kAvatarChildVariable);
    if (kind.isEmpty())
      QSKIP("runs as a child process only");
    // Should pictures be decoded whole again, this fails instead of taking
    // the machine's memory.
    // (Not under AddressSanitizer: its shadow memory counts as data.)
#ifndef __SANITIZE_ADDRESS__
    const rlim_t dataLimit = rlim_t(2) << 30;
    const rlimit limit{dataLimit, dataLimit};
    QCOMPARE(setrlimit(RLIMIT_DATA, &limit), 0);
#endif
    const QString small = cloud_.baseUrl() + "/small.png";
    QString avatar = cloud_.baseUrl() + "/avatar.png";
    cloud_.server().serve("/small.png", ZnTest::GreyPngBytes(40, 40), "image/png");
    cloud_.server().serve("/avatar.png",
                          kind == "huge" ? ZnTest::GreyPngBytes(12000, 12000)
                                         : ZnTest::GreyPngBytes(40, 40),
                          "image/png");
    // A flood comes from a thread of its own: sending is not the GUI's work.
    FakeHttpServerThread flooding;
    if (kind.startsWith("flood")) {
      QVERIFY(flooding.listen());
      const bool chunked = kind == "flood-chunked";
      flooding.configure([chunked](FakeHttpServer& server) {
        server.route("/avatar.png", [chunked](const FakeHttpRequest&) {
          FakeHttpResponse response;
          response.mode = FakeHttpResponse::Mode::Flood;
          response.floodBytes = qint64(200) << 20;
          response.chunked = chunked;
          response.contentType = "image/png";
          return response;
        });
      });
      avatar = flooding.baseUrl() + "/avatar.png";
    }
    STRU_XDATA_WIDGET_INFO* record =
        ZnTest::AddSource("评论", locator("liveId=7&count=20"), XDataLiveComments);
    // A first fetch warms up what every fetch uses: only the avatars are
    // measured.
    cloud_.comments = commentsWithAvatar(small, 20);
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    QTRY_VERIFY_WITH_TIMEOUT(ZnTest::PicturesSettled(), 60000);
    cloud_.comments = commentsWithAvatar(avatar, 20);
    GuiStallMeter meter;
    meter.start();
    QVERIFY(ZnTest::Fetch(&fetcher_, record).ok);
    QTRY_VERIFY_WITH_TIMEOUT(ZnTest::PicturesSettled(), 60000);
    meter.stop();
    int fetched = 0;
    if (kind.startsWith("flood"))
      flooding.configure([&](FakeHttpServer& server) { fetched = server.requests().size(); });
    else
      fetched = cloud_.server().requestsTo("/avatar.png").size();
    QCOMPARE(fetched, 1);
    int shown = 0;
    for (const auto& row : record->rows)
      shown += row.value(2).isEmpty() ? 0 : 1;
    QCOMPARE(shown, kind == "small" ? 20 : 0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("avatar-child %ld %lld\n", usage.ru_maxrss, static_cast<long long>(meter.longestStallMs()));
    std::fflush(stdout);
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
  ServerMarkup markup_;
};

QTEST_MAIN(tst_RequestMicroLiveData)
#include "tst_RequestMicroLiveData.moc"
