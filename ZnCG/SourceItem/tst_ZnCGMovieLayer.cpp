#include "SourceItem/ZnCGLayerFactory.h"
#include "SourceItem/ZnCGMovieLayer.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "resource_pool/MySerialReader.h"
#include "resource_pool/ResourcePool.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/PoolBlockBuilder.h"
#include "testsupport/ZnCGTestHelpers.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using ZnCG_NS::CG_Update_Level;
using ZnCG_NS::ResourcePool;
using ZnCGTest::frameOf;
using ZnCGTest::levels;

namespace {

constexpr int kFrames = 50;  // 2 s at 25 fps
const QSize kSize(64, 48);
const QSize kPlaceholderSize(150, 85);

// Exposes the picture the layer last put into its texture.
class Movie : public ZnCGMovieLayer {
 public:
  explicit Movie(ZnRender::RenderDevice* device) : ZnCGMovieLayer(device, nullptr) {}
  QImage Picture() {
    QMutexLocker lock(&mutex_);
    return layerImage_;
  }
};

// The media frame the layer draws at tick, or -1 when it draws nothing.
int shownAt(Movie& layer, qint64 tick) {
  if (!ZnCGTest::frame(layer, tick))
    return -1;
  return frameOf(layer.Picture(), kFrames);
}

ResourcePool* pool() {
  return ResourcePool::Instance();
}

// The pool block of exactly these entries, with files embedded as a
// published page carries them.
QByteArray published(void* handle) {
  pool()->StartProcedure();
  pool()->MarkResource(handle);
  const QByteArray block = pool()->Serialization(true);
  pool()->StopProcedure();
  return block;
}

// A page's layer JSON naming a pool entry.
QJsonObject storedLayer(const QString& entry, const QJsonObject& advanced) {
  return QJsonObject{{"BaseSet", QJsonObject{{"type", 9}, {"handle_str", entry}}},
                     {"AdvancedSet", advanced}};
}

}  // namespace

class tst_ZnCGMovieLayer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void placeholder();
  void setMovieFile();
  void fileThatIsNoMovie();
  void editingTimeMapping_data();
  void editingTimeMapping();
  void unmovedTickCostsNothing();
  void previewPlaysFromTheInPoint();
  void rangeAndLoopSetters();
  void storedFormRoundTrip();
  void storedFormDefaults();
  void templateFilePublishedOnlyAsMovie();
  void relinkingAMissingFile();
  void damagedClips();

 private:
  QString path(const QString& name) const { return dir_.filePath(name); }

  ZnRender::RecordingDevice device_;
  QTemporaryDir dir_;
};

void tst_ZnCGMovieLayer::initTestCase() {
  ZnTest::PrepareAppDir();
  qRegisterMetaType<CG_Update_Level>("ZnCG_NS::CG_Update_Level");
  ZnCGGlobalSetting::instance().SetCGFps(25);
  QVERIFY(ZnCGTest::makeColourClip(path("clip.mp4"), kFrames, 25, kSize,
                                   {"-c:v", "libx264", "-qp", "4", "-x264-params",
                                    "bframes=2:b-adapt=0", "-g", "12", "-pix_fmt", "yuv420p"}));
  QVERIFY(ZnCGTest::writeAll(path("notes.txt"), "private notes, no movie"));
}

// The host compiles the placeholder into its resources; without it an
// unopened layer draws nothing.
void tst_ZnCGMovieLayer::placeholder() {
  {
    Movie bare(&device_);
    QVERIFY(!ZnCGTest::frame(bare, 0));
  }
  QImage picture(kPlaceholderSize, QImage::Format_RGB32);
  picture.fill(Qt::darkGray);
  QVERIFY(picture.save(path("movie_not_found.jpg"), "JPG"));
  QVERIFY(ZnCGTest::writeAll(path("host.qrc"),
                             "<RCC><qresource prefix=\"/ZnOnair_Studio/Resources\">"
                             "<file>movie_not_found.jpg</file></qresource></RCC>"));
  QProcess rcc;
  rcc.setWorkingDirectory(dir_.path());
  rcc.start(QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/rcc",
            {"-binary", "host.qrc", "-o", "host.rcc"});
  QVERIFY(rcc.waitForFinished(-1) && rcc.exitCode() == 0);
  QVERIFY(QResource::registerResource(path("host.rcc")));

  Movie layer(&device_);
  QVERIFY(!layer.IsOpened());
  device_.ClearLog();
  for (qint64 tick : {0, 40, 80})
    QVERIFY(ZnCGTest::frame(layer, tick));
  QCOMPARE(layer.getTextureSize(), kPlaceholderSize);
  // Uploaded once, not on every frame.
  QCOMPARE(device_.CountCalls("WriteTexture"), 1);
}

void tst_ZnCGMovieLayer::setMovieFile() {
  std::unique_ptr<ZnCGSubItem> made(
      ZnCGLayerFactory::Create(ZnCG_NS::CSoureType_Movie, &device_, nullptr));
  auto* layer = qobject_cast<ZnCGMovieLayer*>(made.get());
  QVERIFY(layer);
  QSignalSpy spy(layer, &ZnCGSubItem::signalDataChanged);

  layer->SetMovieFile(path("missing.mp4"));  // the pool cannot open it: nothing changes
  QVERIFY(!layer->GetResourceHandle());
  QCOMPARE(spy.size(), 0);

  layer->SetMovieFile(path("clip.mp4"));
  QVERIFY(layer->IsOpened());
  QCOMPARE(pool()->GetResourceFromPool(layer->GetResourceHandle()),
           QList<QByteArray>{path("clip.mp4").toUtf8()});
  QCOMPARE(layer->GetMovieMaxDuration(), qint64(2000));
  QCOMPARE(layer->GetDurationTime(), qint64(2000));
  QCOMPARE(layer->GetMovieDelay(), qint64(0));
  QCOMPARE(layer->GetMovieDuration(), qint64(2000));
  QCOMPARE(layer->GetNormalSize(), QSizeF(kSize));
  QCOMPARE(layer->GetFps(), 25);
  QVERIFY(layer->HasBFrame());
  QCOMPARE(layer->GetProgramNames(), QVector<QString>{QString()});
  QCOMPARE(layer->GetCurProgram(), 0);
  QCOMPARE(levels(spy), (QList<int>{64, 256}));
}

void tst_ZnCGMovieLayer::fileThatIsNoMovie() {
  Movie layer(&device_);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.SetMovieFile(path("notes.txt"));
  QVERIFY(layer.GetResourceHandle());
  QVERIFY(!layer.IsOpened());
  QCOMPARE(layer.GetMovieDuration(), qint64(0));
  QCOMPARE(layer.GetMovieMaxDuration(), qint64(0));
  layer.SetMovieDelay(100);
  layer.SetMovieDuration(500);
  QCOMPARE(spy.size(), 0);
  QVERIFY(ZnCGTest::frame(layer, 0));  // the placeholder
  QCOMPARE(layer.getTextureSize(), kPlaceholderSize);
}

void tst_ZnCGMovieLayer::editingTimeMapping_data() {
  QTest::addColumn<bool>("loop");
  QTest::addColumn<bool>("keepLast");
  QTest::addColumn<qint64>("tick");
  QTest::addColumn<int>("expected");
  // Range 400 to 800 ms: frames 10 to 20.
  QTest::newRow("before the in-point") << true << true << qint64(200) << -1;
  QTest::newRow("at the in-point") << false << false << qint64(400) << 10;
  QTest::newRow("inside") << false << false << qint64(600) << 15;
  QTest::newRow("at the out-point") << false << false << qint64(800) << 20;
  QTest::newRow("past, looping") << true << false << qint64(1000) << 15;
  QTest::newRow("past, keeping the last") << false << true << qint64(1000) << 20;
  QTest::newRow("past, neither") << false << false << qint64(1000) << -1;
}

void tst_ZnCGMovieLayer::editingTimeMapping() {
  QFETCH(bool, loop);
  QFETCH(bool, keepLast);
  QFETCH(qint64, tick);
  QFETCH(int, expected);
  Movie layer(&device_);
  layer.SetMovieFile(path("clip.mp4"));
  layer.SetMovieDelay(400);
  layer.SetMovieDuration(400);
  layer.SetLoop(loop);
  layer.SetKeepLast(keepLast);
  // The player shows the sought frame on its own thread.
  QTRY_COMPARE(shownAt(layer, tick), expected);
}

void tst_ZnCGMovieLayer::unmovedTickCostsNothing() {
  Movie layer(&device_);
  layer.SetMovieFile(path("clip.mp4"));
  QTRY_COMPARE(shownAt(layer, 600), 15);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  for (int i = 0; i < 5; ++i) {
    QTest::qWait(20);
    QCOMPARE(shownAt(layer, 600), 15);
  }
  QCOMPARE(spy.size(), 0);  // no seek, so no new frame
  QTRY_COMPARE(shownAt(layer, 640), 16);
  QVERIFY(levels(spy).contains(0));
}

void tst_ZnCGMovieLayer::previewPlaysFromTheInPoint() {
  ZnRender::RenderDevice::SetBackendFactory([]() -> std::unique_ptr<ZnRender::RenderDevice> {
    return std::make_unique<ZnRender::RecordingDevice>();
  });
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(640, 360));
  std::unique_ptr<ZnCG> page(ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("p")}));
  ZnRender::RenderDevice::SetBackendFactory(nullptr);
  QVERIFY(page);
  auto* layer = new Movie(&device_);
  page->insertCGItem(0, layer);
  layer->SetMovieFile(path("clip.mp4"));
  layer->SetMovieDelay(400);
  layer->SetMovieDuration(400);
  layer->SetLoop(false);
  QTRY_COMPARE(shownAt(*layer, 1200), -1);

  page->SetPreView(true, true);
  QCOMPARE(shownAt(*layer, 200), -1);  // before the in-point
  // Playback starts at the in-point, not where editing left the player.
  QTRY_VERIFY(shownAt(*layer, 400) >= 10);
  const int first = frameOf(layer->Picture(), kFrames);
  QVERIFY2(first >= 10 && first <= 20, qPrintable(QString::number(first)));
  QTRY_COMPARE(shownAt(*layer, 700), 20);  // plays on to the out frame and stays
  // Past the out-point without loop: hidden, or the last frame kept.
  QCOMPARE(shownAt(*layer, 900), -1);
  layer->SetKeepLast(true);
  QVERIFY(ZnCGTest::frame(*layer, 900));

  page->SetPreView(false, true);
  QTRY_COMPARE(shownAt(*layer, 600), 15);  // editing again
}

void tst_ZnCGMovieLayer::rangeAndLoopSetters() {
  Movie layer(&device_);
  layer.SetMovieFile(path("clip.mp4"));
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.SetMovieDelay(600);
  layer.SetMovieDuration(10);  // at least one frame
  QCOMPARE(layer.GetMovieDuration(), qint64(40));
  layer.SetMovieDuration(99999);  // at most to the end of the media
  QCOMPARE(layer.GetMovieDuration(), qint64(1400));
  layer.SetLoop(true);  // unchanged: still reported
  layer.SetLoop(true);
  layer.Seek(1000);  // does nothing
  QCOMPARE(levels(spy), (QList<int>{320, 320, 320, 64, 64}));
  QVERIFY(layer.IsLoop());
}

void tst_ZnCGMovieLayer::storedFormRoundTrip() {
  Movie layer(&device_);
  layer.SetMovieFile(path("clip.mp4"));
  layer.SetMovieDelay(400);
  layer.SetMovieDuration(400);
  layer.SetLoop(false);
  const QJsonObject stored = layer.ObjectToJson();
  QCOMPARE(stored.value("AdvancedSet").toObject(),
           (QJsonObject{
               {"time_in", "400"}, {"time_out", "800"}, {"loop", false}, {"program_index", 0}}));

  Movie copy(&device_);
  copy.JsonToObject(stored);
  QVERIFY(copy.IsOpened());
  QCOMPARE(copy.GetMovieDelay(), qint64(400));
  QCOMPARE(copy.GetMovieDuration(), qint64(400));
  QVERIFY(!copy.IsLoop());
  QTRY_COMPARE(shownAt(copy, 600), 15);
}

void tst_ZnCGMovieLayer::storedFormDefaults() {
  Movie layer(&device_);
  layer.SetMovieFile(path("clip.mp4"));
  const QString entry = pool()->HandleToString(layer.GetResourceHandle());
  Movie copy(&device_);
  copy.JsonToObject(storedLayer(entry, QJsonObject{{"time_in", "500"}}));
  QCOMPARE(copy.GetMovieDelay(), qint64(500));
  QCOMPARE(copy.GetMovieDuration(), qint64(40));  // one frame after the in-point
  QVERIFY(!copy.IsLoop());                        // a missing flag reads false
}

// A file a template names by path is published only once the layer has
// opened it as a movie; any other file stays unpublished.
void tst_ZnCGMovieLayer::templateFilePublishedOnlyAsMovie() {
  const QString movieEntry = QStringLiteral("{0a0a0a0a-1111-2222-3333-444444444444}");
  const QString otherEntry = QStringLiteral("{0b0b0b0b-1111-2222-3333-444444444444}");
  const QByteArray poolBlock = ZnCGTest::block(
      ZnCGTest::record(2, movieEntry, ZnCGTest::fileBody(path("clip.mp4").toUtf8(), "", 0)) +
      ZnCGTest::record(2, otherEntry, ZnCGTest::fileBody(path("notes.txt").toUtf8(), "", 0)));
  ZnCG_NS::MySerialReader reader(poolBlock);
  QVERIFY(pool()->UnSerialization(reader));
  const QByteArray clipStart = ZnCGTest::readAll(path("clip.mp4")).left(64);

  Movie movie(&device_);
  movie.JsonToObject(storedLayer(movieEntry, QJsonObject{{"time_out", "2000"}}));
  QVERIFY(movie.IsOpened());
  QVERIFY(pool()->HandleToString(movie.GetResourceHandle()) != movieEntry);
  QVERIFY(published(movie.GetResourceHandle()).contains(clipStart));

  QCOMPARE(movie.GetMediaFault().status, ZnCG_NS::MediaOk);

  Movie other(&device_);
  other.JsonToObject(storedLayer(otherEntry, QJsonObject()));
  QVERIFY(!other.IsOpened());
  // There, but no movie: the operator is told it is damaged, not missing.
  QCOMPARE(other.GetMediaFault().status, ZnCG_NS::MediaDamaged);
  QCOMPARE(other.GetMediaFault().source, path("notes.txt"));
  QCOMPARE(pool()->HandleToString(other.GetResourceHandle()), otherEntry);
  QVERIFY(!published(other.GetResourceHandle()).contains("private notes"));
}

void tst_ZnCGMovieLayer::relinkingAMissingFile() {
  // A project whose movie went missing keeps its range when saved.
  const QString gone = path("gone.mp4");
  QVERIFY(QFile::copy(path("clip.mp4"), gone));
  Movie first(&device_);
  first.SetMovieFile(gone);
  const QString entry = pool()->HandleToString(first.GetResourceHandle());
  QVERIFY(QFile::remove(gone));
  const QJsonObject settings{
      {"time_in", "400"}, {"time_out", "1200"}, {"loop", true}, {"program_index", 0}};
  Movie layer(&device_);
  layer.JsonToObject(storedLayer(entry, settings));
  QVERIFY(!layer.IsOpened());
  QCOMPARE(layer.ObjectToJson().value("AdvancedSet").toObject(), settings);
  // The layer names the file it lost and shows the placeholder.
  QCOMPARE(layer.GetMediaFault().status, ZnCG_NS::MediaMissing);
  QCOMPARE(layer.GetMediaFault().source, gone);
  QVERIFY(ZnCGTest::frame(layer, 0));
  QCOMPARE(layer.getTextureSize(), kPlaceholderSize);
  // A file no longer in the project's media: missing too, without a name.
  Movie lost(&device_);
  lost.JsonToObject(storedLayer(QStringLiteral("{00000000-0000-0000-0000-000000000001}"), settings));
  QCOMPARE(lost.GetMediaFault().status, ZnCG_NS::MediaMissing);
  QCOMPARE(lost.GetMediaFault().source, QString());

  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.ReDirectFile(path("missing.mp4"));  // the pool cannot open it
  QCOMPARE(spy.size(), 0);
  QCOMPARE(layer.GetMediaFault().status, ZnCG_NS::MediaMissing);
  layer.ReDirectFile(path("clip.mp4"));
  QVERIFY(layer.IsOpened());
  QCOMPARE(layer.GetMediaFault().status, ZnCG_NS::MediaOk);
  QCOMPARE(layer.GetMovieDelay(), qint64(400));
  QCOMPARE(layer.GetMovieDuration(), qint64(800));
  QCOMPARE(levels(spy), QList<int>{320});

  // A layer never loaded relinks with empty settings: one frame at the start.
  Movie fresh(&device_);
  fresh.SetMovieFile(path("notes.txt"));
  fresh.ReDirectFile(path("clip.mp4"));
  QVERIFY(fresh.IsOpened());
  QCOMPARE(fresh.GetCurProgram(), 0);
  QCOMPARE(fresh.GetMovieDelay(), qint64(0));
  QCOMPARE(fresh.GetMovieDuration(), qint64(40));
}

// Damaged copies through the layer: it shows frames or the placeholder and
// never crashes or hangs.
void tst_ZnCGMovieLayer::damagedClips() {
  const QList<QByteArray> copies = ZnCGTest::damagedCopies(ZnCGTest::readAll(path("clip.mp4")), 8);
  for (int i = 0; i < copies.size(); ++i) {
    const QString file = path(QStringLiteral("damaged%1.mp4").arg(i));
    QVERIFY(ZnCGTest::writeAll(file, copies[i]));
    Movie layer(&device_);
    layer.SetMovieFile(file);
    for (qint64 tick : {0, 500, 1990, 3000, 100})
      ZnCGTest::frame(layer, tick);
    QTest::qWait(20);
    ZnCGTest::frame(layer, 100);
    if (!layer.IsOpened())
      QCOMPARE(layer.getTextureSize(), kPlaceholderSize);
  }
}

// A GUI application for the page's device and the placeholder's JPEG
// reader, without widgets: the engine then starts no web text engine.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  tst_ZnCGMovieLayer test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGMovieLayer.moc"
