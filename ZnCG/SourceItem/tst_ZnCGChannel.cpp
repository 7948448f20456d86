/*
 * Drives a channel layer on a recording render device and checks the two things it can show: a
 * placeholder with the channel's name, and a copy of a texture that a chunk announces by size and
 * shared handle. Setters change index, resolution, target rectangle and clipping flag, and their
 * effect is read back from the placeholder text, the change signals, the device's call log or the
 * stored JSON. One device serves all test functions, so its log is cleared right before the calls
 * that are to be counted.
 */
#include "SourceItem/CGChannelChunk.h"
#include "SourceItem/ZnCGChannel.h"
#include "SourceItem/ZnCGLayerFactory.h"
#include "testsupport/ZnCGTestHelpers.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using ZnCG_NS::CG_Update_Level;
using ZnCGTest::frame;
using ZnCGTest::levels;

namespace {

// Exposes what the placeholder says and shows.
class Channel : public ZnCGChannel {
 public:
  // Both accessors below hold the layer's mutex_ while they read its protected state. They return
  // values, so the caller can go on using the result after the lock is released.
  explicit Channel(ZnRender::RenderDevice* device) : ZnCGChannel(device, nullptr) {}
  QString Text() {
    QMutexLocker lock(&mutex_);
    return PlaceholderText();
  }
  QImage Picture() {
    QMutexLocker lock(&mutex_);
    return layerImage_;
  }
};

// A producer's texture shared by handle. Recording devices only know their
// own handles, so it lives on the layer's device.
struct Producer {
  // The handle is taken from the texture, which works because members are initialised in the order
  // they are declared: texture must stay above handle.
  explicit Producer(ZnRender::RecordingDevice& device, const QSize& size)
      : texture(device.CreateTexture(size, ZnRender::TextureUsage::RenderTarget, true)),
        handle(device.GetSharedHandle(texture)) {}
  ZnRender::TexturePtr texture;
  void* handle;
};

}  // namespace

class tst_ZnCGChannel : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void placeholderText_data();
  void placeholderText();
  void placeholderPicture();
  void setterSignals();
  void resolutionKeepsOrResetsTarget_data();
  void resolutionKeepsOrResetsTarget();
  void chunkSignals();
  void liveCopy_data();
  void liveCopy();
  void rebindingAndDetaching();
  void storedForm();
  void storedFormWithoutKeys();

 private:
  ZnRender::RecordingDevice device_;
};

void tst_ZnCGChannel::initTestCase() {
  ZnTest::PrepareAppDir();
  // QSignalSpy keeps signal arguments as QVariant, so the level type has to be registered under
  // the name used in the signal before a spy can record it.
  qRegisterMetaType<CG_Update_Level>("ZnCG_NS::CG_Update_Level");
}

// The crop mark depends only on whether the target equals the whole source rectangle: 960x540 out
// of 1920x1080 gets it, the full 1920x1080 does not, whatever the clipping flag says. Index 0 is
// written as PIP instead of a number.
void tst_ZnCGChannel::placeholderText_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QSize>("resolution");
  QTest::addColumn<QRect>("target");
  QTest::addColumn<bool>("clipping");
  QTest::addColumn<QString>("text");
  const QSize hd(1920, 1080);
  QTest::newRow("whole source") << 3 << hd << QRect(0, 0, 1920, 1080) << false << "通道3";
  QTest::newRow("cropped") << 3 << hd << QRect(0, 0, 960, 540) << false << "通道3(裁剪)";
  QTest::newRow("mark ignores the clipping flag")
      << 3 << hd << QRect(0, 0, 1920, 1080) << true << "通道3";
  QTest::newRow("picture in picture") << 0 << hd << QRect(0, 0, 1920, 1080) << false << "通道PIP";
  QTest::newRow("cropped picture in picture")
      << 0 << hd << QRect(10, 10, 100, 100) << false << "通道PIP(裁剪)";
  QTest::newRow("never set") << -1 << QSize(1280, 720) << QRect(0, 0, 1280, 720) << false
                             << "通道-1";
}

void tst_ZnCGChannel::placeholderText() {
  QFETCH(int, index);
  QFETCH(QSize, resolution);
  QFETCH(QRect, target);
  QFETCH(bool, clipping);
  QFETCH(QString, text);
  Channel layer(&device_);
  // The resolution goes first because setting it can replace a target that does not fit into it.
  layer.SetChannelResolution(resolution);
  layer.SetTarget(target);
  layer.setCliping(clipping);
  // For -1 the setter is not called at all, so that row shows the index a new layer starts with.
  if (index != -1)
    layer.SetChannelIndex(index);
  QCOMPARE(layer.Text(), text);
}

void tst_ZnCGChannel::placeholderPicture() {
  Channel layer(&device_);
  QCOMPARE(layer.getTextureSize(), QSize(-1, -1));  // no picture before a setter
  // The index before any resolution: the null target differs from the
  // rectangle of the invalid resolution.
  layer.SetChannelIndex(2);
  QCOMPARE(layer.Text(), QStringLiteral("通道2(裁剪)"));
  // The editor's factory then gives the page's resolution: the mark goes.
  layer.SetChannelResolution(QSize(1920, 1080));
  QCOMPARE(layer.Text(), QStringLiteral("通道2"));
  // The null target was not a usable part of the new source, so setting the resolution replaced it
  // with the whole rectangle.
  QCOMPARE(layer.GetTarget(), QRect(0, 0, 1920, 1080));

  const QImage picture = layer.Picture();
  QCOMPARE(picture.size(), QSize(1280, 720));
  // The corner lies outside the lettering and shows the bare background colour.
  QCOMPARE(picture.pixelColor(0, 0), QColor("#46b81e"));
  // Samples every second pixel of the middle line, 640 in all. More than 10 pure white ones can
  // only come from the lettering, as the ground is green.
  int white = 0;
  for (int x = 0; x < picture.width(); x += 2)
    white += picture.pixelColor(x, picture.height() / 2) == Qt::white;
  QVERIFY2(white > 10, "the channel's name is drawn across the middle");
  QCOMPARE(layer.getTextureSize(), QSize(1280, 720));
  // The layer draws its placeholder although no chunk was ever set.
  QVERIFY(frame(layer, 0));
}

void tst_ZnCGChannel::setterSignals() {
  Channel layer(&device_);
  layer.SetChannelResolution(QSize(1920, 1080));
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);

  // The clipping flag is stored without a change signal.
  layer.setCliping(true);
  QCOMPARE(spy.size(), 0);
  QVERIFY(layer.isCliping());

  layer.SetChannelIndex(-1);  // the current index still redraws
  layer.SetChannelResolution(QSize(1920, 1080));
  layer.SetTarget(QRect(0, 0, 1920, 1080));
  layer.SetTarget(QRect(0, 0, 640, 360));
  // Two of the four calls signal: the index, although unchanged, and the target that really
  // differs. Repeating the current resolution or target stays silent.
  QCOMPARE(levels(spy), (QList<int>{256, 256}));
}

void tst_ZnCGChannel::resolutionKeepsOrResetsTarget_data() {
  QTest::addColumn<QRect>("target");
  QTest::addColumn<QSize>("resolution");
  QTest::addColumn<QRect>("expected");
  // The target ends at 740,460, inside 1280x720, and is kept.
  QTest::newRow("still contained")
      << QRect(100, 100, 640, 360) << QSize(1280, 720) << QRect(100, 100, 640, 360);
  // The target would end at x 1380, beyond the new width of 1280, so it falls back to the whole
  // source.
  QTest::newRow("smaller source") << QRect(100, 100, 1280, 720) << QSize(1280, 720)
                                  << QRect(0, 0, 1280, 720);
  // A target of width 0 is replaced as well, although its position lies inside the source.
  QTest::newRow("empty target") << QRect(10, 10, 0, 50) << QSize(720, 576) << QRect(0, 0, 720, 576);
}

void tst_ZnCGChannel::resolutionKeepsOrResetsTarget() {
  QFETCH(QRect, target);
  QFETCH(QSize, resolution);
  QFETCH(QRect, expected);
  Channel layer(&device_);
  // Each target in the table is set against this larger source first, so the second resolution is
  // a real change that has to judge it again.
  layer.SetChannelResolution(QSize(1920, 1080));
  layer.SetTarget(target);
  layer.SetChannelResolution(resolution);
  QCOMPARE(layer.GetTarget(), expected);
  QCOMPARE(layer.GetChannelResolution(), resolution);
}

void tst_ZnCGChannel::chunkSignals() {
  CGChannelChunk chunk;
  QVERIFY(!chunk.parent());
  // Before the first update the size is the invalid QSize(-1, -1), not 0x0.
  QCOMPARE(chunk.getSize(), QSize());
  QSignalSpy src(&chunk, &CGChannelChunk::signalSrcChanged);
  QSignalSpy image(&chunk, &CGChannelChunk::signalImageUpdate);
  QStringList order;
  // Both handlers append to the same list, which shows the order between the two signals and not
  // just how often each one came.
  connect(&chunk, &CGChannelChunk::signalSrcChanged, [&] { order << "src"; });
  connect(&chunk, &CGChannelChunk::signalImageUpdate, [&] { order << "image"; });

  // These handles are made-up numbers. No layer is connected here, so nothing tries to open them.
  void* handle = reinterpret_cast<void*>(0x10);
  chunk.updateSizeAndHandle(QSize(64, 36), handle);
  chunk.updateSizeAndHandle(QSize(64, 36), handle);
  chunk.updateSizeAndHandle(QSize(64, 36), reinterpret_cast<void*>(0x20));
  // The first call brings a new source and gives both signals, source first. The identical second
  // call announces only a new image, and the changed handle in the third gives both again.
  QCOMPARE(order, (QStringList{"src", "image", "image", "src", "image"}));
  QCOMPARE(chunk.getSharedHandle(), reinterpret_cast<void*>(0x20));
}

void tst_ZnCGChannel::liveCopy_data() {
  QTest::addColumn<bool>("clipping");
  QTest::addColumn<QRect>("target");
  QTest::addColumn<QStringList>("copies");
  // Each expected entry reads source position and size, then destination position and size.
  // Without clipping the whole 640x360 source is scaled into a texture of the target's size.
  QTest::newRow("whole source") << false << QRect(0, 0, 320, 180)
                                << QStringList{"CopyTexture 0,0 640x360 -> 0,0 320x180"};
  QTest::newRow("cropped") << true << QRect(100, 50, 320, 180)
                           << QStringList{"CopyTexture 100,50 320x180 -> 0,0 320x180"};
  // The crop starts at 500,300 in a 640x360 source, so 640 - 500 = 140 by 360 - 300 = 60 pixels
  // remain. The destination is still the full 320x180.
  QTest::newRow("crop cut by the source")
      << true << QRect(500, 300, 320, 180)
      << QStringList{"CopyTexture 500,300 140x60 -> 0,0 320x180"};
  // At x 700 the crop begins beyond the source's width of 640. Nothing overlaps, and no copy is
  // made at all.
  QTest::newRow("crop outside the source") << true << QRect(700, 400, 320, 180) << QStringList();
}

void tst_ZnCGChannel::liveCopy() {
  QFETCH(bool, clipping);
  QFETCH(QRect, target);
  QFETCH(QStringList, copies);
  // Producer and chunk are declared before the layer and so are destroyed after it.
  Producer producer(device_, QSize(640, 360));
  CGChannelChunk chunk;
  Channel layer(&device_);
  layer.SetChannelResolution(QSize(640, 360));
  layer.SetTarget(target);
  layer.setCliping(clipping);
  layer.SetChunk(&chunk);

  device_.ClearLog();
  QVERIFY(frame(layer, 0));  // nothing opened yet: the placeholder stays
  QCOMPARE(device_.CountCalls("CopyTexture"), 0);

  chunk.updateSizeAndHandle(QSize(640, 360), producer.handle);
  // Once a source is open the layer's texture has the target's size, no longer the placeholder's
  // 1280x720.
  QCOMPARE(layer.getTextureSize(), target.size());
  device_.ClearLog();
  QVERIFY(frame(layer, 40));
  QCOMPARE(device_.Calls().filter("CopyTexture"), copies);
}

// Walks one layer through a change of chunk, a preview start, a null chunk, a detach and a chunk
// that is destroyed. Each stage builds on the connections left by the one before, so their order
// matters.
void tst_ZnCGChannel::rebindingAndDetaching() {
  Producer first(device_, QSize(320, 180));
  Producer second(device_, QSize(320, 180));
  CGChannelChunk a;
  CGChannelChunk b;
  Channel layer(&device_);
  layer.SetChannelResolution(QSize(320, 180));
  layer.SetChunk(&a);
  layer.SetChunk(&b);
  b.updateSizeAndHandle(QSize(320, 180), second.handle);

  // The first chunk stays connected: its signal reopens the last one's texture.
  device_.ClearLog();
  a.updateSizeAndHandle(QSize(320, 180), first.handle);
  QCOMPARE(device_.CountCalls("OpenSharedTexture"), 1);
  device_.ClearLog();
  QVERIFY(frame(layer, 0));
  QCOMPARE(device_.CountCalls("CopyTexture"), 1);

  // A preview start opens the texture again.
  device_.ClearLog();
  layer.ResetStatusImpl(true);
  QCOMPARE(device_.CountCalls("OpenSharedTexture"), 1);
  layer.ResetStatusImpl(false);
  // The log was not cleared in between: a count still at 1 means that passing false opened
  // nothing.
  QCOMPARE(device_.CountCalls("OpenSharedTexture"), 1);

  // Null forgets the chunk: frames copy nothing.
  layer.SetChunk(nullptr);
  device_.ClearLog();
  frame(layer, 0);
  QCOMPARE(device_.CountCalls("CopyTexture"), 0);

  // Detaching cuts every connection.
  layer.SetChunk(&b);
  layer.detachChunk();
  device_.ClearLog();
  // The size differs from the earlier update, so both chunks have a source change to announce and
  // a remaining connection would show up as an opened texture.
  b.updateSizeAndHandle(QSize(640, 360), second.handle);
  a.updateSizeAndHandle(QSize(640, 360), first.handle);
  QCOMPARE(device_.CountCalls("OpenSharedTexture"), 0);

  // A producer that goes away without detaching leaves no dangling source.
  auto gone = std::make_unique<CGChannelChunk>();
  layer.SetChunk(gone.get());
  gone->updateSizeAndHandle(QSize(320, 180), second.handle);
  gone.reset();
  device_.ClearLog();
  frame(layer, 0);
  QCOMPARE(device_.CountCalls("CopyTexture"), 0);
}

void tst_ZnCGChannel::storedForm() {
  Channel layer(&device_);
  layer.SetChannelIndex(5);
  layer.SetChannelResolution(QSize(1280, 720));
  layer.SetTarget(QRect(10, 20, 300, 200));
  layer.setCliping(true);
  const QJsonObject stored = layer.ObjectToJson();
  // ObjectToJson puts the channel's own keys into the nested AdvancedSet object. JsonToObjectImpl,
  // used in the next test, takes such an inner object directly.
  const QJsonObject advanced = stored.value("AdvancedSet").toObject();
  QCOMPARE(advanced, (QJsonObject{{"channel", 5},
                                  {"channelx", 10},
                                  {"channely", 20},
                                  {"channelw", 300},
                                  {"channelh", 200},
                                  {"channelresolutionw", 1280},
                                  {"channelresolutionh", 720},
                                  {"iscliping", true}}));

  std::unique_ptr<ZnCGSubItem> made(
      ZnCGLayerFactory::Create(ZnCG_NS::CSoureType_Channel, &device_, nullptr));
  // The factory returns the base type; the cast proves that the type constant leads to a channel
  // layer.
  auto* copy = qobject_cast<ZnCGChannel*>(made.get());
  QVERIFY(copy);
  QSignalSpy spy(copy, &ZnCGSubItem::signalDataChanged);
  copy->JsonToObject(stored);
  QCOMPARE(copy->GetChannelIndex(), 5);
  QCOMPARE(copy->GetTarget(), QRect(10, 20, 300, 200));
  QCOMPARE(copy->GetChannelResolution(), QSize(1280, 720));
  QVERIFY(copy->isCliping());
  QCOMPARE(copy->getTextureSize(), QSize(1280, 720));  // the placeholder is drawn
  // Other levels may be signalled while loading; only the presence of 256 is required.
  QVERIFY(levels(spy).contains(256));
}

void tst_ZnCGChannel::storedFormWithoutKeys() {
  Channel layer(&device_);
  // No containment rule when loading: a target outside the source stays.
  layer.JsonToObjectImpl(QJsonObject{{"channelw", 500},
                                     {"channelh", 400},
                                     {"channelresolutionw", 100},
                                     {"channelresolutionh", 100}});
  // The position keys are absent and count as 0, while width and height stay at 500x400 although
  // the source is only 100x100.
  QCOMPARE(layer.GetTarget(), QRect(0, 0, 500, 400));

  // Absent keys overwrite the earlier values with zeros instead of keeping them. The index becomes
  // 0, not the -1 of a new layer, and the empty target equals the empty source rectangle, so the
  // text carries no crop mark.
  layer.JsonToObjectImpl(QJsonObject());
  QCOMPARE(layer.GetChannelIndex(), 0);
  QCOMPARE(layer.GetTarget(), QRect(0, 0, 0, 0));
  QCOMPARE(layer.GetChannelResolution(), QSize(0, 0));
  QVERIFY(!layer.isCliping());
  QCOMPARE(layer.Text(), QStringLiteral("通道PIP"));
}

QTEST_MAIN(tst_ZnCGChannel)
#include "tst_ZnCGChannel.moc"
