/*
 * Checks a layer that plays a list of pictures or an animated file, and the reader thread behind
 * it, by giving each frame a colour that encodes its number. A subclass hands out the picture last
 * put into the texture, so a test can draw at a tick and read the frame number back from the
 * pixels. In editing, the frame follows the tick, so exact numbers are compared; in preview and in
 * the reader test it follows the clock, so ranges are compared instead. initTestCase makes the GIF
 * that later tests and data rows copy, so it has to succeed first. The resource pool is one shared
 * instance, which is why its entry count is compared as a difference.
 */
#include "SourceItem/ZnCGImageReadThread.h"
#include "SourceItem/ZnCGImageSerise.h"
#include "SourceItem/ZnCGLayerFactory.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "resource_pool/ImageBlob.h"
#include "resource_pool/ResourcePool.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/PictureHeaders.h"
#include "testsupport/ZnCGTestHelpers.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using ZnCG_NS::CG_Update_Level;
using ZnCG_NS::CGImgInfo;
using ZnCG_NS::ResourcePool;
using ZnCGTest::frameOf;
using ZnCGTest::levels;

// Declaring the element type lets a QList of it serve as a test data column. The macro has to
// stand outside any namespace and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ZnCG_NS::CGImgInfo)

namespace {

// At 10 fps these make 100 ms a frame and 1000 ms in all; the ticks and ranges in the GIF tests
// rest on both numbers.
constexpr int kGifFrames = 10;
constexpr int kListFrames = 5;
const QSize kFrameSize(64, 48);

// Exposes the picture the layer last put into its texture.
class Sequence : public ZnCGImageSerise {
 public:
  explicit Sequence(ZnRender::RenderDevice* device,
                    ZnCG_NS::CSoureType type = ZnCG_NS::CSoureType_ImageSerise)
      : ZnCGImageSerise(device, type, nullptr) {}
  // The layer's own mutex is held while the image is copied. The copy shares its pixels until one
  // side writes, so the caller keeps a stable picture after the lock is gone.
  QImage Picture() {
    QMutexLocker lock(&mutex_);
    return layerImage_;
  }
};

// Encodes in memory: the buffer writes into bytes, so bytes is declared first and outlives it. The
// upper-case format name is what lets modes() see that the pool stores it in lower case.
CGImgInfo png(const QString& name, const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return CGImgInfo{name, bytes, QStringLiteral("PNG")};
}

// The colour depends on count as well as index, so the same count must be passed to frameOf when
// the picture is read back.
CGImgInfo colourPng(int index, int count, const QSize& size = kFrameSize) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(ZnCGTest::frameColour(index, count));
  return png(QStringLiteral("f%1.png").arg(index), image);
}

QList<CGImgInfo> colourList(int count = kListFrames) {
  QList<CGImgInfo> files;
  for (int i = 0; i < count; ++i)
    files << colourPng(i, count);
  return files;
}

// A GIF with a logical screen and no picture at all.
CGImgInfo emptyGif() {
  const char bytes[] = "GIF89a\x40\x00\x30\x00\x00\x00\x00\x3b";
  // The explicit length keeps the zero bytes inside the array and drops the terminating one,
  // leaving 14 bytes. Without it the copy would end at the first zero, after 7 bytes.
  return CGImgInfo{"empty.gif", QByteArray(bytes, sizeof(bytes) - 1), "gif"};
}

// The frame the layer draws at tick, or -1 when it draws nothing.
int shownAt(Sequence& layer, qint64 tick, int count) {
  // Picture() would still return whatever was uploaded earlier, so a draw that shows nothing has
  // to be caught here and not read as a frame.
  if (!ZnCGTest::frame(layer, tick))
    return -1;
  return frameOf(layer.Picture(), count);
}

// Joins every matching warning file, so the text covers the whole run so far. A search in it
// proves something about one test row only if the row looks for a file name of its own.
QByteArray engineLog() {
  QByteArray log;
  const QDir dir(qEnvironmentVariable("ZNCG_APP_DIR") + "/log");
  for (const QFileInfo& info : dir.entryInfoList({"ZnCG_DLL.*WARNING*"}, QDir::Files))
    log += ZnCGTest::readAll(info.filePath());
  return log;
}

}  // namespace

// Qt Test runs initTestCase first and then the other private slots as tests. A slot ending in
// _data is not a test itself: it runs before its namesake and supplies the rows that QFETCH reads.
class tst_ZnCGImageSerise : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void modes_data();
  void modes();
  void frameRateSetsIntervalAndRange_data();
  void frameRateSetsIntervalAndRange();
  void rangeSettersAndSignals();
  void editingPositions_data();
  void editingPositions();
  void fileListFollowsTheTick();
  void readerPlaysWithinTheRange_data();
  void readerPlaysWithinTheRange();
  void previewStartsAtTheInPoint();
  void storedFormRoundTrip();
  void storedFormDefaults();
  void inlineLegacyFiles();
  void badInput_data();
  void badInput();
  void brokenFileInAList();
  void picturesBeyondTheLimit();
  void damagedGifCopies();

 private:
  // Built on each call, because the bytes exist only once initTestCase has run.
  CGImgInfo gif() const { return CGImgInfo{"ten.gif", gifBytes_, "gif"}; }

  ZnRender::RecordingDevice device_;
  QTemporaryDir dir_;
  QByteArray gifBytes_;
};

void tst_ZnCGImageSerise::initTestCase() {
  ZnTest::PrepareAppDir();
  // QSignalSpy can store a signal's arguments only if their types are known to the meta-type
  // system; levels() depends on the recorded values.
  qRegisterMetaType<CG_Update_Level>("ZnCG_NS::CG_Update_Level");
  // The list tests count on this rate: 1000 / 25 gives 40 ms a picture, so five pictures last 200
  // ms.
  ZnCGGlobalSetting::instance().SetCGFps(25);
  // Ten frames of 100 ms in a palette of exactly their colours.
  const QString path = dir_.filePath("ten.gif");
  // Frames are recognised by colour, so the palette must not alter them: no entry is set aside for
  // transparency, and dithering, which would mix neighbouring colours, is off.
  QVERIFY(ZnCGTest::makeColourClip(
      path, kGifFrames, 10, kFrameSize,
      {"-filter_complex",
       "split[a][b];[a]palettegen=reserve_transparent=0[p];[b][p]paletteuse=dither=none"}));
  gifBytes_ = ZnCGTest::readAll(path);
  // A failure here makes Qt Test skip all the test functions, so none of them runs on an empty
  // GIF.
  QVERIFY(!gifBytes_.isEmpty());
}

void tst_ZnCGImageSerise::modes_data() {
  QTest::addColumn<QList<CGImgInfo>>("files");
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("fps");
  QTest::addColumn<qint64>("total");
  const QList<CGImgInfo> list = colourList();
  QTest::newRow("list of pictures") << list << kListFrames << 25 << qint64(kListFrames * 40);
  QTest::newRow("one picture is one frame") << list.mid(0, 1) << 1 << 25 << qint64(40);
  // The rate comes from the file and not from the global 25 fps: ten frames at 10 fps are 1000 ms.
  QTest::newRow("animated file") << QList<CGImgInfo>{gif()} << kGifFrames << 10 << qint64(1000);
  // Six files go in, yet the count is the GIF's 10 frames and not 15. The pictures after it are
  // not played but are still stored and counted in the source size.
  QTest::newRow("list led by a gif shows only the gif")
      << (QList<CGImgInfo>{gif()} + list) << kGifFrames << 10 << qint64(1000);
}

void tst_ZnCGImageSerise::modes() {
  QFETCH(QList<CGImgInfo>, files);
  QFETCH(int, count);
  QFETCH(int, fps);
  QFETCH(qint64, total);
  Sequence layer(&device_);
  // The spy is attached before the files are set, since the size change it must catch is reported
  // during that call.
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.SetImageByFileList(files);
  QCOMPARE(layer.GetImageCount(), count);
  QCOMPARE(layer.GetFrameRate(), fps);
  QCOMPARE(layer.GetMovieDelay(), qint64(0));
  QCOMPARE(layer.GetMovieDuration(), total);
  QCOMPARE(layer.GetDurationTime(), total);
  QCOMPARE(layer.GetNormalSize(), QSizeF(kFrameSize));
  QCOMPARE(layer.getTextureSize(), kFrameSize);
  QVERIFY(levels(spy).contains(ZnCG_NS::CG_Update_Size));
  int bytes = 0;
  for (const CGImgInfo& file : files)
    bytes += file.bytes.size();
  QCOMPARE(layer.GetSourceSize(), bytes);
  // No retry here: the first picture must be ready as soon as the files are set, while later
  // pictures of a list may arrive after a delay.
  QCOMPARE(shownAt(layer, 0, count), 0);

  // Every file goes into one image-sequence entry, formats in lower case.
  QList<CGImgInfo> stored;
  // Reads the entry back through the layer's handle. value(0) yields an empty array instead of an
  // invalid access if the pool returns no data.
  QVERIFY(ZnCG_NS::ImageBlob::Decode(
      ResourcePool::Instance()->GetResourceFromPool(layer.GetResourceHandle()).value(0), &stored));
  QCOMPARE(stored.size(), files.size());
  QCOMPARE(stored.last().format, files.last().format.toLower());
}

void tst_ZnCGImageSerise::frameRateSetsIntervalAndRange_data() {
  QTest::addColumn<double>("fps");
  QTest::addColumn<int>("rate");
  QTest::addColumn<qint64>("in");
  QTest::addColumn<qint64>("length");
  // Five pictures at 10 fps, range 100 to 300 ms before each row.
  QTest::newRow("25 fps: 40 ms") << 25.0 << 25 << qint64(0) << qint64(kListFrames * 40);
  // The interval is whole milliseconds: 1000 / 30 is cut to 33, so five pictures last 165 ms and
  // not 166 or 167.
  QTest::newRow("30 fps: 33 ms") << 30.0 << 30 << qint64(0) << qint64(kListFrames * 33);
  // The rate is cut before the interval is worked out: 12.9 becomes 12, 1000 / 12 becomes 83, and
  // the length is 415 ms. Dividing by 12.9 would have given 77 ms a picture.
  QTest::newRow("fractions are cut") << 12.9 << 12 << qint64(0) << qint64(kListFrames * 83);
  QTest::newRow("1000 fps: 1 ms") << 1000.0 << 1000 << qint64(0) << qint64(kListFrames);
  // No usable rate: the range stays, the layer takes its length.
  QTest::newRow("no rate") << 0.0 << 10 << qint64(100) << qint64(200);
  // 1000 / 5000 would be an interval of 0 ms, so the rate is refused and 10 fps stays.
  QTest::newRow("beyond a frame a millisecond") << 5000.0 << 10 << qint64(100) << qint64(200);
}

void tst_ZnCGImageSerise::frameRateSetsIntervalAndRange() {
  QFETCH(double, fps);
  QFETCH(int, rate);
  QFETCH(qint64, in);
  QFETCH(qint64, length);
  Sequence layer(&device_);
  layer.SetImageByFileList(colourList());
  // The rate has to come before the range, because a new usable rate resets the range to the whole
  // sequence. Here that is 0 to 500 ms, which the next two calls narrow to 100 to 300.
  layer.SetFrameRate(10);
  layer.SetMovieDelay(100);
  layer.SetMovieDuration(200);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.SetFrameRate(fps);
  QCOMPARE(layer.GetFrameRate(), rate);
  QCOMPARE(layer.GetMovieDelay(), in);
  QCOMPARE(layer.GetMovieDuration(), length);
  QCOMPARE(layer.GetDurationTime(), length);
  // One signal for the whole change, with the same level for a refused rate as for an accepted
  // one.
  QCOMPARE(levels(spy), QList<int>{320});
}

void tst_ZnCGImageSerise::rangeSettersAndSignals() {
  Sequence layer(&device_);
  layer.SetImageByFileList(colourList());  // 25 fps: 200 ms
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.SetFrameRate(25);  // the current rate: nothing
  QCOMPARE(spy.size(), 0);

  layer.SetMovieDelay(500);  // beyond the out-point: one frame remains
  // The out-point stays at 200 ms, so the latest in-point that leaves one 40 ms frame is 160.
  QCOMPARE(layer.GetMovieDelay(), qint64(160));
  QCOMPARE(layer.GetMovieDuration(), qint64(40));
  layer.SetMovieDelay(-5);
  QCOMPARE(layer.GetMovieDelay(), qint64(0));
  layer.SetMovieDuration(0);  // at least one frame
  QCOMPARE(layer.GetMovieDuration(), qint64(40));
  layer.SetMovieDuration(10000);  // at most the whole sequence
  QCOMPARE(layer.GetMovieDuration(), qint64(200));
  layer.SetLoop(true);  // unchanged, still reported
  layer.SetLoop(false);
  QVERIFY(!layer.IsLoop());
  // Each of the four range calls reports once, even where the value was clamped, and so does each
  // of the two loop calls.
  QCOMPARE(levels(spy), (QList<int>{320, 320, 320, 320, 64, 64}));
}

void tst_ZnCGImageSerise::editingPositions_data() {
  QTest::addColumn<bool>("loop");
  QTest::addColumn<bool>("keepLast");
  QTest::addColumn<qint64>("tick");
  QTest::addColumn<int>("expected");
  // Range 200 to 700 ms of ten 100 ms frames: frames 2 to 7.
  QTest::newRow("before the in-point") << true << false << qint64(150) << -1;
  QTest::newRow("at the in-point") << true << false << qint64(200) << 2;
  // 650 / 100 is cut to 6: a frame stays up for its whole interval.
  QTest::newRow("inside") << true << false << qint64(650) << 6;
  // The out-point belongs to the range, so frame 7 is drawn at 700 ms even with loop and keep-last
  // both off.
  QTest::newRow("at the out-point") << false << false << qint64(700) << 7;
  // The tick wraps within the 500 ms range and not within the whole file: 200 + (900 - 200) % 500
  // is 400, frame 4.
  QTest::newRow("past, looping") << true << false << qint64(900) << 4;
  // Two full passes and 1 ms: 200 + (1201 - 200) % 500 is 201, frame 2.
  QTest::newRow("past, looping, wraps to the in-point") << true << false << qint64(1201) << 2;
  QTest::newRow("past, keeping the last") << false << true << qint64(900) << 7;
  QTest::newRow("past, neither") << false << false << qint64(900) << -1;
}

void tst_ZnCGImageSerise::editingPositions() {
  QFETCH(bool, loop);
  QFETCH(bool, keepLast);
  QFETCH(qint64, tick);
  QFETCH(int, expected);
  Sequence layer(&device_, ZnCG_NS::CSoureType_Gif);
  layer.SetImageByFileList({gif()});
  // The in-point is set while the range still runs to 1000 ms, so it is not clamped; the duration
  // then counts from it and puts the out-point at 700.
  layer.SetMovieDelay(200);
  layer.SetMovieDuration(500);
  layer.SetLoop(loop);
  layer.SetKeepLast(keepLast);
  // Compared without a retry: a frame of an animated file must be there in the very draw that asks
  // for it.
  QCOMPARE(shownAt(layer, tick, kGifFrames), expected);
}

void tst_ZnCGImageSerise::fileListFollowsTheTick() {
  Sequence layer(&device_);
  layer.SetImageByFileList(colourList());
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  // Files are decoded on the reader thread when they become wanted.
  for (const qint64 tick : {120, 40, 199, 0}) {
    const int expected = int(tick / 40);
    // The macro repeats the draw until the picture matches, since the first draw only asks for the
    // file and may still show the one before. The ticks jump both ways; 199 / 40 is 4, the last
    // file.
    QTRY_COMPARE(shownAt(layer, tick, kListFrames), expected);
  }
  // Past the end of a looping list: modulo the files.
  QTRY_COMPARE(shownAt(layer, 240 + 80, kListFrames), 3);
  // An unmoved tick uploads nothing more.
  const int uploads = spy.size();
  // Tick 320 is the position already drawn above: 320 % 200 is 120, and 120 / 40 is file 3. The
  // signal count stands for the uploads, so it must not grow.
  for (int i = 0; i < 5; ++i)
    shownAt(layer, 320, kListFrames);
  QCOMPARE(spy.size(), uploads);
}

void tst_ZnCGImageSerise::readerPlaysWithinTheRange_data() {
  QTest::addColumn<bool>("animated");
  QTest::addColumn<bool>("loop");
  QTest::newRow("animated, looping") << true << true;
  QTest::newRow("animated, once") << true << false;
  QTest::newRow("list, looping") << false << true;
  QTest::newRow("list, once") << false << false;
}

// Frames follow the clock, so a loaded machine may skip one; what must hold
// is the range, the wrap-around and the stop on the out frame.
void tst_ZnCGImageSerise::readerPlaysWithinTheRange() {
  QFETCH(bool, animated);
  QFETCH(bool, loop);
  // The list is doubled to ten pictures so that frames 2 to 6 lie inside both kinds of source.
  const int count = animated ? kGifFrames : kListFrames * 2;
  ZnCGImageReadThread reader;
  reader.SetFiles(animated ? QList<CGImgInfo>{gif()} : colourList(count));
  reader.SetFps(10);  // 100 ms
  reader.SetLoop(loop);
  reader.SetStartTime(200);
  reader.SetEndTime(600);  // frames 2 to 6
  reader.start();
  // Puts the reader on a frame outside the range, so that Play() has to move it to frame 2.
  reader.ShowAt(0);
  reader.Play();  // outside the range: starts at the in frame
  QVERIFY(reader.IsPlaying());

  QList<int> seen;
  QImage picture;
  int index = -1;
  bool indexMatches = true;
  // True once a frame 2 follows the latest frame 6. For 2 3 4 5 6 2 the 6 is at position 4 and the
  // 2 at position 5. If the clock skips either frame, the condition stays false and a later pass
  // can meet it.
  const auto wrapped = [&] {
    const int i = seen.lastIndexOf(6);
    return i >= 0 && seen.indexOf(2, i) > i;
  };
  QElapsedTimer waited;
  waited.start();
  // Ends when the awaited frame has been seen or after 60 seconds, so a reader that stalls fails
  // the checks below instead of hanging the test.
  while (!(loop ? wrapped() : seen.contains(6)) && waited.elapsed() < 60000) {
    // A result of 1 is counted as a newly shown picture. The frame number read from its colour
    // must equal the index returned with it, which shows that the two belong together.
    if (reader.CopyCurrent(picture, index) == 1) {
      seen << frameOf(picture, count);
      indexMatches = indexMatches && seen.last() == index;
    }
    // Polling every 2 ms is far shorter than the 100 ms a frame lasts, so the test itself hardly
    // causes skipped frames.
    QTest::qWait(2);
  }
  QVERIFY(indexMatches);
  QStringList text;
  for (int frame : qAsConst(seen))
    text << QString::number(frame);
  QVERIFY2(loop ? wrapped() : seen.contains(6), qPrintable(text.join(' ')));
  for (int frame : qAsConst(seen))
    QVERIFY2(frame >= 2 && frame <= 6, qPrintable(QString::number(frame)));
  if (!loop) {
    // Two and a half frame intervals: a reader that ran on after the out frame would have moved to
    // another index by now.
    QTest::qWait(250);
    // A result of 2 here goes with an unchanged picture, and the index is still filled in.
    QCOMPARE(reader.CopyCurrent(picture, index), 2);
    QCOMPARE(index, 6);
  }
  reader.Stop();
  QVERIFY(!reader.IsPlaying());
}

void tst_ZnCGImageSerise::previewStartsAtTheInPoint() {
  // The page creates its own render device, so a recording one is supplied through this global
  // factory. It is reset right after createCg so that later tests are not affected.
  ZnRender::RenderDevice::SetBackendFactory([]() -> std::unique_ptr<ZnRender::RenderDevice> {
    return std::make_unique<ZnRender::RecordingDevice>();
  });
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(640, 360));
  std::unique_ptr<ZnCG> page(ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("p")}));
  ZnRender::RenderDevice::SetBackendFactory(nullptr);
  QVERIFY(page);
  auto* layer = new Sequence(&device_, ZnCG_NS::CSoureType_Gif);
  // Preview is switched on at the page, so the layer must belong to it before SetPreView can reach
  // it.
  page->insertCGItem(0, layer);
  layer->SetImageByFileList({gif()});
  layer->SetMovieDelay(300);
  layer->SetMovieDuration(400);
  layer->SetLoop(false);
  // Leaves the layer on frame 5, so the editing position differs from the in-point, frame 3, when
  // preview begins.
  QCOMPARE(shownAt(*layer, 500, kGifFrames), 5);

  page->SetPreView(true, true);
  QCOMPARE(shownAt(*layer, 100, kGifFrames), -1);  // before the in-point
  const int first = shownAt(*layer, 300, kGifFrames);
  // Preview runs by the clock, so the exact frame depends on the load; the range of 300 to 700 ms
  // allows frames 3 to 7.
  QVERIFY2(first >= 3 && first <= 7, qPrintable(QString::number(first)));
  // Without loop or keep-last, the layer goes away past the out-point.
  QCOMPARE(shownAt(*layer, 800, kGifFrames), -1);
  layer->SetKeepLast(true);
  QVERIFY(ZnCGTest::frame(*layer, 800));
  page->SetPreView(false, true);
  QCOMPARE(shownAt(*layer, 400, kGifFrames), 4);  // editing again
}

void tst_ZnCGImageSerise::storedFormRoundTrip() {
  Sequence layer(&device_);
  layer.SetImageByFileList(colourList());
  layer.SetFrameRate(10);
  layer.SetMovieDelay(100);
  layer.SetMovieDuration(200);
  layer.SetLoop(false);
  const QJsonObject stored = layer.ObjectToJson();
  // Times are stored as strings in milliseconds, and time_out is the out-point and not the length:
  // 100 + 200 gives 300.
  QCOMPARE(stored.value("AdvancedSet").toObject(),
           (QJsonObject{
               {"framerate", 10}, {"IsRepeat", false}, {"time_in", "100"}, {"time_out", "300"}}));

  // Made through the factory from its type and then filled from JSON, so the test also covers that
  // the factory returns the right class.
  std::unique_ptr<ZnCGSubItem> made(
      ZnCGLayerFactory::Create(ZnCG_NS::CSoureType_ImageSerise, &device_, nullptr));
  auto* copy = qobject_cast<ZnCGImageSerise*>(made.get());
  QVERIFY(copy);
  copy->JsonToObject(stored);
  QCOMPARE(copy->GetResourceHandle(), layer.GetResourceHandle());
  QCOMPARE(copy->GetImageCount(), kListFrames);
  QCOMPARE(copy->GetFrameRate(), 10);
  QCOMPARE(copy->GetMovieDelay(), qint64(100));
  QCOMPARE(copy->GetMovieDuration(), qint64(200));
  QVERIFY(!copy->IsLoop());
  // The stored duration wins over the one the frame rate set.
  QCOMPARE(copy->GetDurationTime(), layer.GetDurationTime());
}

void tst_ZnCGImageSerise::storedFormDefaults() {
  Sequence layer(&device_, ZnCG_NS::CSoureType_Gif);
  layer.SetImageByFileList({gif()});
  // Turned off beforehand, so that the true checked after loading can come only from the default.
  layer.SetLoop(false);
  layer.JsonToObjectImpl(QJsonObject{{"time_in", "300"}});
  QVERIFY(layer.IsLoop());  // a form without "IsRepeat" loops
  QCOMPARE(layer.GetMovieDelay(), qint64(300));
  QCOMPARE(layer.GetMovieDuration(), qint64(100));  // one interval
  QCOMPARE(layer.GetFrameRate(), 10);               // a missing rate keeps the file's
}

void tst_ZnCGImageSerise::inlineLegacyFiles() {
  QJsonArray images;
  const QList<CGImgInfo> files = colourList(3);
  for (int i = 0; i < files.size(); ++i) {
    const QByteArray& bytes = files.at(i).bytes;
    // Latin-1 maps each byte to one character from 0 to 255, so the binary PNG survives as a JSON
    // string; the explicit length keeps its zero bytes.
    images.append(QJsonObject{{"imagepath", files.at(i).name},
                              {"imageindex", i},
                              {"imageformat", "png"},
                              {"imagedata", QString::fromLatin1(bytes.constData(), bytes.size())}});
  }
  Sequence layer(&device_);
  // Other tests leave entries in the shared pool, so only the growth by one is checked: three
  // files, one entry.
  const int entries = ResourcePool::Instance()->EntryCount();
  layer.JsonToObject(
      QJsonObject{{"BaseSet", QJsonObject{{"type", 3}, {"width", 64}, {"height", 48}}},
                  {"AdvancedSet",
                   QJsonObject{{"ImageArray", images}, {"framerate", 25}, {"time_out", "120"}}}});
  QCOMPARE(layer.GetImageCount(), 3);
  // The inline files get their pool entry at once.
  QVERIFY(layer.GetResourceHandle());
  QCOMPARE(ResourcePool::Instance()->EntryCount(), entries + 1);
  QTRY_COMPARE(shownAt(layer, 80, 3), 2);
}

void tst_ZnCGImageSerise::badInput_data() {
  QTest::addColumn<QList<CGImgInfo>>("files");
  QTest::addColumn<QString>("logged");
  const QByteArray pngBytes = colourPng(0, 1).bytes;
  QTest::newRow("gif without frames") << QList<CGImgInfo>{emptyGif()} << "empty.gif";
  QTest::newRow("gif cut short") << QList<CGImgInfo>{CGImgInfo{"cut.gif", gifBytes_.left(20),
                                                               "gif"}}
                                 << "cut.gif";
  QTest::newRow("not media") << QList<CGImgInfo>{CGImgInfo{"notes.png", "just some text", "png"}}
                             << "notes.png";
  QTest::newRow("picture cut short")
      << QList<CGImgInfo>{CGImgInfo{"half.png", pngBytes.left(pngBytes.size() / 2), "png"}}
      << "half.png";
  // Both files are logged, but the layer's fault names the first one. This row therefore looks for
  // b.png in the log, while the test expects a.png as the fault source.
  QTest::newRow("list of broken files")
      << QList<CGImgInfo>{CGImgInfo{"a.png", "x", "png"}, CGImgInfo{"b.png", "y", "png"}}
      << "b.png";
}

// The layer keeps its geometry, logs, draws nothing new and still stops.
void tst_ZnCGImageSerise::badInput() {
  QFETCH(QList<CGImgInfo>, files);
  QFETCH(QString, logged);
  Sequence layer(&device_);
  // A size unlike the 64 by 48 of the test pictures, so any change made by a failed load would
  // show.
  layer.setNormalRect(QRectF(10, 20, 33, 22), false);
  layer.SetImageByFileList(files);
  QCOMPARE(layer.GetNormalSize(), QSizeF(33, 22));
  QCOMPARE(layer.ObjectToJson().value("BaseSet").toObject().value("width").toDouble(), 33.0);
  for (qint64 tick : {0, 40, 1000, 5000})
    QVERIFY(!ZnCGTest::frame(layer, tick));
  // The setters must also cope with a layer that has nothing to play, and must not make it draw.
  layer.SetFrameRate(50);
  layer.SetMovieDelay(100);
  layer.SetMovieDuration(100);
  QVERIFY(!ZnCGTest::frame(layer, 150));
  QVERIFY(engineLog().contains("read image failed,filename = " + logged.toUtf8()));
  QCOMPARE(layer.GetMediaFault().status, ZnCG_NS::MediaDamaged);
  QCOMPARE(layer.GetMediaFault().source, files.first().name);
}

void tst_ZnCGImageSerise::brokenFileInAList() {
  QList<CGImgInfo> files = colourList(4);
  files.prepend(CGImgInfo{"bad0.png", "not a picture", "png"});
  // After the prepend, index 2 is colour 1. The list becomes broken, colour 0, broken, colour 2,
  // colour 3, and frameOf still counts in four colours.
  files[2] = CGImgInfo{"bad2.png", files[2].bytes.left(30), "png"};
  Sequence layer(&device_);
  layer.SetImageByFileList(files);  // 5 files at 40 ms
  // The first file that decodes gives the size and the first picture.
  QCOMPARE(layer.GetNormalSize(), QSizeF(kFrameSize));
  QCOMPARE(shownAt(layer, 0, 4), 0);
  QTRY_COMPARE(shownAt(layer, 40, 4), 0);  // colour 0 is file 1
  // A broken file keeps the picture before it up.
  shownAt(layer, 80, 4);
  // The draw before has asked for file 2; the wait gives the reader time to try it, so the check
  // afterwards is not made too early.
  QTest::qWait(50);
  QCOMPARE(shownAt(layer, 80, 4), 0);
  // 160 / 40 is file 4, which holds colour 3: playback goes on past the broken file.
  QTRY_COMPARE(shownAt(layer, 160, 4), 3);
}

// Files beyond the limit are refused from their headers: a list plays the
// rest, an animation shows nothing, and the layer names what it refused.
void tst_ZnCGImageSerise::picturesBeyondTheLimit() {
  QList<CGImgInfo> files = colourList(3);
  // Inserted at index 1, so colour 1 moves to file 2 and is expected at tick 80. A refused file
  // keeps its place in the timing.
  files.insert(1, CGImgInfo{"huge.png", ZnCGTest::pngDeclaring(QSize(30000, 30000)), "png"});
  Sequence list(&device_);
  list.SetImageByFileList(files);  // 4 files at 40 ms
  QCOMPARE(list.GetMediaFault().status, ZnCG_NS::MediaTooLarge);
  QCOMPARE(list.GetMediaFault().source, QStringLiteral("huge.png"));
  QCOMPARE(list.GetMediaFault().size, QSize(30000, 30000));
  QCOMPARE(list.GetNormalSize(), QSizeF(kFrameSize));
  QCOMPARE(shownAt(list, 0, 3), 0);
  QTRY_COMPARE(shownAt(list, 80, 3), 1);

  // 65 frames of 2048x2048 would take a gigabyte.
  Sequence gif(&device_, ZnCG_NS::CSoureType_Gif);
  gif.setNormalRect(QRectF(10, 20, 33, 22), false);
  // At four bytes a pixel, 64 such frames are exactly 2^30 bytes, so the 65th takes the total over
  // a gigabyte although each frame alone is modest.
  gif.SetImageByFileList({CGImgInfo{"long.gif", ZnCGTest::gifDeclaring(QSize(2048, 2048), 65),
                                    "gif"}});
  QCOMPARE(gif.GetMediaFault().status, ZnCG_NS::MediaTooLarge);
  QCOMPARE(gif.GetMediaFault().size, QSize(2048, 2048));
  QCOMPARE(gif.GetNormalSize(), QSizeF(33, 22));
  QVERIFY(!ZnCGTest::frame(gif, 0));

  // The side is the layer's own device's.
  ZnRender::RecordingDevice narrow;
  // Set before the layer is built; both sides of the 64 by 48 pictures exceed 32. The device is
  // declared ahead of the layer and so is destroyed after it.
  narrow.SetMaxTextureSide(32);
  Sequence small(&narrow);
  small.SetImageByFileList(colourList(2));
  QCOMPARE(small.GetMediaFault().status, ZnCG_NS::MediaTooLarge);
  QCOMPARE(small.GetMediaFault().size, kFrameSize);
  QVERIFY(!ZnCGTest::frame(small, 0));
}

// The draws are not checked, because a damaged copy may or may not yield a frame. The test passes
// when all copies get through loading, trimming and drawing without a crash or hang.
void tst_ZnCGImageSerise::damagedGifCopies() {
  const QList<QByteArray> copies = ZnCGTest::damagedCopies(gifBytes_, 16);
  for (int i = 0; i < copies.size(); ++i) {
    Sequence layer(&device_, ZnCG_NS::CSoureType_Gif);
    layer.SetImageByFileList({CGImgInfo{QStringLiteral("damaged%1.gif").arg(i), copies[i], "gif"}});
    layer.SetMovieDelay(100);
    // In the intact file these ticks fall before the in-point, inside the range, near its end and
    // past it, so each copy goes through the different ways of choosing a frame.
    for (qint64 tick : {0, 150, 420, 990, 3000})
      ZnCGTest::frame(layer, tick);
  }
}

// A GUI application for the page's device, without widgets: the engine then
// starts no web text engine.
int main(int argc, char** argv) {
  // Declared before the test object, so the application exists while the test's device is created
  // and is destroyed after it.
  QGuiApplication app(argc, argv);
  tst_ZnCGImageSerise test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGImageSerise.moc"
