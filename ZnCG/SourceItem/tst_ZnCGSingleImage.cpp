/*
 * Tests a layer that shows one encoded picture, from the bytes handed to it through to its
 * texture, geometry, update signals and stored form. Each test builds a layer on the shared
 * recording device, gives it a picture by SetImage, LoadImage or JsonToObject, and checks what the
 * device, the signals or the resource pool then hold. The device and the pool outlive a single
 * test, so tests clear the device's log, put back a changed limit or compare entry counts by
 * difference. Tests of background loads poll or wait with the event loop running, because a load's
 * result is posted back.
 */
#include "SourceItem/ZnCGSingleImage.h"
#include "testsupport/ZnCGTestHelpers.h"
#include "resource_pool/ImageBlob.h"
#include "resource_pool/ResourcePool.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QBuffer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using ZnCG_NS::CG_Update_Level;
using ZnCG_NS::ResourcePool;
using ZnCGTest::levels;

// Lets a CGImgInfo travel in a QVariant, which QTest needs for the "file" column and its QFETCH.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ZnCG_NS::CGImgInfo)

namespace {

// Reads the layer's picture back from its texture, and shows whether the
// layer keeps a decoded copy beside it.
class ImageLayer : public ZnCGSingleImage {
 public:
  explicit ImageLayer(ZnRender::RenderDevice* device) : ZnCGSingleImage(device, nullptr) {}
  // A returned texture means the layer's mutex is held, so the early return has nothing to
  // release. The release comes after ReadBack, so the texture cannot be exchanged while its pixels
  // are copied.
  QImage Picture() {
    const ZnCG_NS::ZnCGItemImage out = GetCGimageBylock(ZnCG_NS::ZnCGItemImage());
    if (!out.texture)
      return QImage();
    QImage pixels;
    const bool read = D3dExDevice()->ReadBack(out.texture, &pixels);
    ReleaseImageLock();
    return read ? pixels : QImage();
  }
  bool KeepsDecodedCopy() {
    QMutexLocker lock(&mutex_);
    return !layerImage_.isNull();
  }
};

// The buffer keeps a pointer to the byte array, so the array is declared first and outlives it.
QByteArray encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// With alpha the fill is half transparent (128 of 255), so the encoded picture really carries an
// alpha channel instead of one a decoder could drop as opaque.
ZnCG_NS::CGImgInfo picture(const QSize& size, const char* format, bool alpha,
                           const QString& name = "pic") {
  QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  image.fill(alpha ? QColor(10, 200, 30, 128) : QColor(10, 200, 30));
  // The format name goes in as upper case, "png" becoming "PNG"; savedOnceIntoPool expects the
  // stored record to say "png" again.
  return ZnCG_NS::CGImgInfo{name, encode(image, format), QString::fromLatin1(format).toUpper()};
}

}  // namespace

class tst_ZnCGSingleImage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void decodedPictureFormat_data();
  void decodedPictureFormat();
  void loadedOffTheCallingThread_data();
  void loadedOffTheCallingThread();
  void laterPictureWinsOverALoad();
  void sizeChangeLevels();
  void badBytes();
  void savedOnceIntoPool();
  void roundTripThroughPool();
  void loadsInlineLegacyPicture();
  void lastBlobRecordWins();

 private:
  ZnRender::RecordingDevice device_;
};

void tst_ZnCGSingleImage::initTestCase() {
  ZnTest::PrepareAppDir();
  // QSignalSpy records arguments as QVariants, so the level type has to be registered before the
  // first spy is made.
  qRegisterMetaType<CG_Update_Level>();
}

// The rows vary what the decoder hands back: no alpha, alpha, or a colour table. The test expects
// the same single texture write for each.
void tst_ZnCGSingleImage::decodedPictureFormat_data() {
  QTest::addColumn<QByteArray>("format");
  QTest::addColumn<bool>("alpha");
  QTest::newRow("jpeg without alpha") << QByteArray("jpg") << false;
  QTest::newRow("png without alpha") << QByteArray("png") << false;
  QTest::newRow("png with alpha") << QByteArray("png") << true;
  QTest::newRow("bmp") << QByteArray("bmp") << false;
  QTest::newRow("indexed xpm") << QByteArray("xpm") << false;
  QTest::newRow("premultiplied icon") << QByteArray("ico") << true;
}

void tst_ZnCGSingleImage::decodedPictureFormat() {
  QFETCH(QByteArray, format);
  QFETCH(bool, alpha);
  ImageLayer layer(&device_);
  // The device is shared by the rows, so without this the writes of earlier rows would be in the
  // list compared below.
  device_.ClearLog();
  layer.SetImage(picture(QSize(16, 9), format.constData(), alpha));
  // The texture is the only decoded copy, written once whatever the
  // decoder gave.
  QVERIFY(!layer.KeepsDecodedCopy());
  QCOMPARE(layer.Picture().size(), QSize(16, 9));
  // Picture() has already read the texture back by now; the filter leaves just the writes, so that
  // read does not count.
  QCOMPARE(device_.Calls().filter(QStringLiteral("WriteTexture")),
           QStringList{QStringLiteral("WriteTexture 16x9")});
  QCOMPARE(layer.getTextureSize(), QSize(16, 9));
  QCOMPARE(layer.GetNormalSize(), QSizeF(16, 9));
}

// "shown" is the size expected directly after LoadImage and again at the end. A picture that will
// fail expects 0 x 0 from the start, since a new layer has no size to keep.
void tst_ZnCGSingleImage::loadedOffTheCallingThread_data() {
  QTest::addColumn<ZnCG_NS::CGImgInfo>("file");
  QTest::addColumn<QSize>("shown");
  QTest::addColumn<int>("status");
  QTest::newRow("png, in bands") << picture(QSize(30, 20), "png", true) << QSize(30, 20)
                                 << int(ZnCG_NS::MediaOk);
  QTest::newRow("jpeg, whole") << picture(QSize(24, 10), "jpg", false) << QSize(24, 10)
                               << int(ZnCG_NS::MediaOk);
  QTest::newRow("junk") << ZnCG_NS::CGImgInfo{"junk", QByteArray("not a picture"), "png"}
                        << QSize(0, 0) << int(ZnCG_NS::MediaDamaged);
  // Sixty bytes cannot hold the whole file, so the load has to end as damaged rather than show
  // part of a picture.
  QTest::newRow("cut short") << ZnCG_NS::CGImgInfo{"cut",
                                                   encode(QImage(40, 30, QImage::Format_RGB32),
                                                          "png")
                                                       .left(60),
                                                   "png"}
                             << QSize(0, 0) << int(ZnCG_NS::MediaDamaged);
  // Declares a picture beyond the device's side: refused from its header.
  QTest::newRow("too large") << picture(QSize(70, 8), "png", false) << QSize(0, 0)
                             << int(ZnCG_NS::MediaTooLarge);
}

// The picture is decoded and written on a loader thread; the layer has its
// header's size at once and its texture when the load ends, and keeps no
// decoded copy.
void tst_ZnCGSingleImage::loadedOffTheCallingThread() {
  QFETCH(ZnCG_NS::CGImgInfo, file);
  QFETCH(QSize, shown);
  QFETCH(int, status);
  // Makes the 70 x 8 row too wide, as 70 is over 64, while 30 x 20 and 24 x 10 still fit. It has
  // to be set before the load starts.
  device_.SetMaxTextureSide(64);
  ImageLayer layer(&device_);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.LoadImage(file);
  QVERIFY(layer.IsLoading());
  QCOMPARE(layer.GetNormalSize(), QSizeF(shown));
  // The polling runs the event loop, which the posted result needs in order to reach the layer.
  QTRY_VERIFY(!layer.IsLoading());
  // Put back once the load has ended, so the load saw one limit throughout, and ahead of the
  // result checks, because a failing QCOMPARE leaves the function at once.
  device_.SetMaxTextureSide(ZnRender::RecordingDevice::kDefaultMaxTextureSide);
  QCOMPARE(int(layer.GetMediaFault().status), status);
  QVERIFY(!layer.KeepsDecodedCopy());
  if (status != ZnCG_NS::MediaOk) {
    // The layer stays as it was.
    QCOMPARE(spy.size(), 0);
    QVERIFY(layer.Picture().isNull());
    return;
  }
  // The size with the header, the picture when it is in the texture.
  QCOMPARE(levels(spy), (QList<int>{2, 256}));
  QCOMPARE(layer.Picture().size(), shown);
  QCOMPARE(layer.getTextureSize(), shown);
  // Stored as any other picture.
  QCOMPARE(layer.ObjectToJson().value("BaseSet").toObject().value("width").toDouble(),
           double(shown.width()));
}

// A picture set while another is loading wins, and a layer deleted while
// its picture loads waits for the load and drops it.
void tst_ZnCGSingleImage::laterPictureWinsOverALoad() {
  {
    // The 30 x 20 load gives way to the 8 x 8 picture, which ends the loading state at once. The
    // 12 x 6 load then gives way to the 5 x 7 one, so 5 x 7 must remain even if the older loads
    // finish later.
    ImageLayer layer(&device_);
    layer.LoadImage(picture(QSize(30, 20), "png", false));
    layer.SetImage(picture(QSize(8, 8), "png", false));
    QVERIFY(!layer.IsLoading());
    layer.LoadImage(picture(QSize(12, 6), "png", false));
    layer.LoadImage(picture(QSize(5, 7), "png", false));
    QTRY_VERIFY(!layer.IsLoading());
    // Any load that was still on its way has posted by now.
    QTest::qWait(50);
    QCOMPARE(layer.GetNormalSize(), QSizeF(5, 7));
    QCOMPARE(layer.Picture().size(), QSize(5, 7));
  }
  // Repeated because the moment at which the delete meets the loader thread differs from run to
  // run.
  for (int i = 0; i < 20; ++i) {
    auto* layer = new ImageLayer(&device_);
    layer->LoadImage(picture(QSize(40, 40), "png", true));
    delete layer;
  }
  // Gives anything still posted for the deleted layers time to arrive, so a late delivery would
  // fail here and not in a later test.
  QTest::qWait(50);
}

// Level 2 stands for a new size and 256 for a new picture. Going from nothing to 20 x 10 gives
// 258, another 20 x 10 picture gives 256 alone, and the change to 8 x 8 gives 258 again.
void tst_ZnCGSingleImage::sizeChangeLevels() {
  ImageLayer layer(&device_);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.SetImage(picture(QSize(20, 10), "png", true));
  layer.SetImage(picture(QSize(20, 10), "png", false));
  layer.SetImage(picture(QSize(8, 8), "png", false));
  // 258 carries the new size: no separate size signal.
  QCOMPARE(levels(spy), (QList<int>{258, 256, 258}));
  QCOMPARE(layer.GetNormalSize(), QSizeF(8, 8));

  const ZnCG_NS::ZnCGItemImage out = layer.GetCGimageBylock(ZnCG_NS::ZnCGItemImage());
  QVERIFY(out.texture);
  layer.ReleaseImageLock();
  QCOMPARE(out.texture->Size(), QSize(8, 8));
}

void tst_ZnCGSingleImage::badBytes() {
  ImageLayer layer(&device_);
  layer.SetImage(picture(QSize(12, 6), "png", false));
  // Made after the good picture is set, so a count of 0 means that the bad bytes caused no signal
  // at all.
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);

  // Bytes no decoder knows: the layer keeps its picture.
  layer.SetImage(ZnCG_NS::CGImgInfo{"junk", QByteArray("not a picture at all"), "png"});
  QCOMPARE(spy.size(), 0);
  QCOMPARE(layer.getTextureSize(), QSize(12, 6));
  QCOMPARE(layer.GetNormalSize(), QSizeF(12, 6));

  // A known format that fails to decode: the layer keeps its picture and
  // geometry too, so a save does not store it as 0 x 0.
  QByteArray broken = encode(QImage(12, 6, QImage::Format_RGB32), "png").left(40);
  // A PNG signature takes 8 bytes and its header chunk 25, so the 40 bytes are recognised as PNG
  // and declare 12 x 6 but hold no picture data.
  layer.SetImage(ZnCG_NS::CGImgInfo{"broken", broken, "png"});
  QCOMPARE(spy.size(), 0);
  QCOMPARE(layer.GetNormalSize(), QSizeF(12, 6));
  QCOMPARE(layer.ObjectToJson().value("BaseSet").toObject().value("width").toDouble(), 12.0);
  QVERIFY(ZnCGTest::frame(layer, 0));
}

// Saving is what puts the picture in the pool. The second save must reuse the first one's entry,
// which shows as the same handle name and a count raised by one.
void tst_ZnCGSingleImage::savedOnceIntoPool() {
  ImageLayer layer(&device_);
  layer.SetImage(picture(QSize(4, 4), "png", false, "a.png"));
  QVERIFY(!layer.GetResourceHandle());  // setting a picture does not touch the pool
  // Other tests use the same pool, so only the difference from this count has a meaning.
  const int before = ResourcePool::Instance()->EntryCount();

  // Both saves and the serialization lie between start and stop, because the block takes the
  // entries marked during the procedure.
  ResourcePool::Instance()->StartProcedure();
  const QJsonObject first = layer.ObjectToJson();
  const QJsonObject second = layer.ObjectToJson();
  const QByteArray block = ResourcePool::Instance()->Serialization(false);
  ResourcePool::Instance()->StopProcedure();

  QCOMPARE(ResourcePool::Instance()->EntryCount(), before + 1);
  QVERIFY(layer.GetResourceHandle());
  QCOMPARE(first.value("AdvancedSet").toObject(), QJsonObject());
  const QString name = first.value("BaseSet").toObject().value("handle_str").toString();
  QCOMPARE(name.size(), 38);
  QCOMPARE(second.value("BaseSet").toObject().value("handle_str").toString(), name);
  // Marked during the save procedure, so the block carries it.
  QVERIFY(block.contains(name.toUtf8()));

  QList<ZnCG_NS::CGImgInfo> records;
  QVERIFY(ZnCG_NS::ImageBlob::Decode(
      ResourcePool::Instance()->GetResourceFromPool(layer.GetResourceHandle()).first(), &records));
  QCOMPARE(records.size(), 1);
  QCOMPARE(records.first().name, QStringLiteral("a.png"));
  QCOMPARE(records.first().format, QStringLiteral("png"));
}

// A second layer loaded from the stored form shares the first one's pool entry instead of adding
// its own, and the entry lives until both are gone.
void tst_ZnCGSingleImage::roundTripThroughPool() {
  QJsonObject stored;
  // Declared outside the block so that the entry can be looked up after both layers are destroyed.
  void* handle = nullptr;
  {
    ImageLayer layer(&device_);
    layer.SetImage(picture(QSize(30, 20), "png", true));
    layer.setNormalPos(QPointF(5, 7));
    stored = layer.ObjectToJson();
    handle = layer.GetResourceHandle();

    ImageLayer copy(&device_);
    copy.JsonToObject(stored);
    QCOMPARE(copy.GetResourceHandle(), handle);
    QCOMPARE(copy.Picture().size(), QSize(30, 20));
    QCOMPARE(copy.getNormalRect(), QRectF(5, 7, 30, 20));
    // One reference for each of the two layers, and this call adds the third. It is given back on
    // the next line, as otherwise the entry would outlive the layers and the last check would
    // fail.
    QCOMPARE(ResourcePool::Instance()->AddResourceRef(handle), 3);
    ResourcePool::Instance()->ReleaseResourceRef(handle);
  }
  // The last layer holding it let it go.
  QVERIFY(!ResourcePool::Instance()->EnsureResource(handle));
}

void tst_ZnCGSingleImage::loadsInlineLegacyPicture() {
  // Older stored forms hold the encoded bytes in the JSON itself. As Latin-1, each byte becomes
  // one character from 0 to 255, and passing the size keeps zero bytes from ending the string
  // early.
  const ZnCG_NS::CGImgInfo info = picture(QSize(7, 3), "png", false, "old.png");
  const QJsonObject record{
      {"imagepath", info.name},
      {"imageformat", "png"},
      {"imagedata", QString::fromLatin1(info.bytes.constData(), info.bytes.size())}};
  const QJsonObject stored{{"BaseSet", QJsonObject{{"type", 1}, {"width", 7}, {"height", 3}}},
                           {"AdvancedSet", QJsonObject{{"ImageArray", QJsonArray{record}}}}};
  ImageLayer layer(&device_);
  layer.JsonToObject(stored);
  QCOMPARE(layer.Picture().size(), QSize(7, 3));
  QVERIFY(!layer.GetResourceHandle());
  // It gets its pool entry when next saved.
  const QJsonObject saved = layer.ObjectToJson();
  QVERIFY(layer.GetResourceHandle());
  QVERIFY(!saved.value("BaseSet").toObject().value("handle_str").toString().isEmpty());
}

// A blob may hold several records. Here they are 2 x 2 and 9 x 5, so the size shown tells which
// one the layer took.
void tst_ZnCGSingleImage::lastBlobRecordWins() {
  const QByteArray blob = ZnCG_NS::ImageBlob::Encode(
      {picture(QSize(2, 2), "png", false, "first"), picture(QSize(9, 5), "png", false, "last")});
  void* handle = ResourcePool::Instance()->SaveToPool(ZnCG_NS::ResourceImage, blob);
  const QString name = ResourcePool::Instance()->HandleToString(handle);
  ImageLayer layer(&device_);
  layer.JsonToObject(QJsonObject{{"BaseSet", QJsonObject{{"type", 1}, {"handle_str", name}}}});
  QCOMPARE(layer.Picture().size(), QSize(9, 5));
  QCOMPARE(layer.GetResourceHandle(), handle);
}

// Runs with a QCoreApplication and no window system; that is enough for QImage and provides the
// event loop the loads need.
QTEST_GUILESS_MAIN(tst_ZnCGSingleImage)
#include "tst_ZnCGSingleImage.moc"
