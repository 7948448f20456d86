/*
 * Tests what layers have in common: geometry and its limits, timing, the lock held while drawing,
 * the chain of animations, the stored form and the hold on a pool entry. Most tests make a fake
 * layer on the shared recording device, change it through its setters and compare its state with
 * the update levels a signal spy collected. For drawing, a frame record goes in with the page's
 * time and comes back filled in; a texture in it means the layer's mutex is held until
 * ReleaseImageLock. Spies are made after the setup calls, so they count only the step under test.
 */
#include "SourceItem/ZnCGSubItem.h"
#include "render_system/LayerFrame.h"
#include "testsupport/FakeLayer.h"
#include "testsupport/ZnCGTestHelpers.h"
#include "effects/ZnCartoon.h"
#include "resource_pool/ResourcePool.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <thread>

using ZnCG_NS::CG_Update_Level;
using ZnCGTest::levels;

namespace {

// The shared fake layer, storing settings of its own.
class TestLayer : public ZnCGTest::FakeLayer {
 public:
  // The type is a parameter so that tests can build a layer of one type and see whether loading or
  // taking over properties changes it.
  TestLayer(ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type = ZnCG_NS::CSoureType_Image)
      : FakeLayer(device, type) {
    // Goes out as the layer's AdvancedSet; storedFormRoundTrip looks for the 7 there and for the
    // whole object on the loading side.
    advanced = QJsonObject{{QStringLiteral("own"), 7}};
  }
};

// Builds what the page passes in for one frame. The tick is in milliseconds, and the page
// rectangle must come out of the layer unchanged.
ZnCG_NS::ZnCGItemImage frameRecord(qint64 tick) {
  ZnCG_NS::ZnCGItemImage item;
  item.time = tick;
  item.pageRect = QRectF(0, 0, 1920, 1080);
  item.progress = 1.0;
  return item;
}

}  // namespace

class tst_ZnCGSubItem : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void angleIsNormalised_data();
  void angleIsNormalised();
  void transparencyIsNormalised_data();
  void transparencyIsNormalised();
  void nonFiniteAngleAndTransparencyAreRefused();
  void normalRectReportsWhatChanged_data();
  void normalRectReportsWhatChanged();
  void outlineFollowsRotation();
  void loopSwitchesDuration();

  void visibilityFollowsTiming_data();
  void visibilityFollowsTiming();
  void noTextureMeansNoImageAndNoLock();
  void layerFrameHoldsTheLockWhileItDraws();
  void recordCarriesLayerState();

  void animationSpansAndWalk();
  void endlessAnimationStopsTheWalk();
  void animationLimitIsThirty();

  void storedFormRoundTrip();
  void storedFormLegacyKeys_data();
  void storedFormLegacyKeys();
  void storedLayerLoadsAtMostThirtyAnimations();
  void storedGeometryIsBounded_data();
  void storedGeometryIsBounded();

  void deprivedAnimationsMoveToNewLayer();
  void deleteSelectedAnimation();
  void animationsGoWithTheirOneOwner();

  void signalsAndTheLayerMutex();
  void silentResizeStillRefitsAnimations();
  void resourceHandleKeepsItsEntry();

 private:
  ZnRender::RecordingDevice device_;
};

void tst_ZnCGSubItem::initTestCase() {
  ZnTest::PrepareAppDir();
  // Needed before a QSignalSpy can store the level argument of signalDataChanged.
  qRegisterMetaType<CG_Update_Level>();
}

// Angles above 360 wrap by 361, not 360, because 360 itself is a valid value: 400 - 361 = 39 and
// 720 - 361 = 359. A negative angle gains 360, so -90 becomes 270.
void tst_ZnCGSubItem::angleIsNormalised_data() {
  QTest::addColumn<double>("input");
  QTest::addColumn<double>("stored");
  QTest::newRow("360 stays") << 360.0 << 360.0;
  QTest::newRow("361 wraps to 0") << 361.0 << 0.0;
  QTest::newRow("400") << 400.0 << 39.0;
  QTest::newRow("720") << 720.0 << 359.0;
  QTest::newRow("-90") << -90.0 << 270.0;
}

void tst_ZnCGSubItem::angleIsNormalised() {
  QFETCH(double, input);
  QFETCH(double, stored);
  TestLayer layer(&device_);
  // No row stores 45, so the first SetAngle(input) is a real change in each of them.
  layer.SetAngle(45.0);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.SetAngle(input);
  QCOMPARE(layer.GetAngle(), stored);
  QCOMPARE(levels(spy), QList<int>{ZnCG_NS::CG_Update_Angle});
  // The same input again must be silent, so the setter has to compare after wrapping: 400 becomes
  // 39 and equals what is stored.
  layer.SetAngle(input);
  QCOMPARE(spy.size(), 1);
}

// The same scheme as for angles with 101 as the step, since 100 is valid: 150 - 101 = 49. Negative
// values are not wrapped, so -10 stays as it is.
void tst_ZnCGSubItem::transparencyIsNormalised_data() {
  QTest::addColumn<double>("input");
  QTest::addColumn<double>("stored");
  QTest::newRow("100 stays") << 100.0 << 100.0;
  QTest::newRow("101 wraps to 0") << 101.0 << 0.0;
  QTest::newRow("150") << 150.0 << 49.0;
  QTest::newRow("negative stays negative") << -10.0 << -10.0;
}

void tst_ZnCGSubItem::transparencyIsNormalised() {
  QFETCH(double, input);
  QFETCH(double, stored);
  TestLayer layer(&device_);
  layer.SetTransparency(20.0);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.SetTransparency(input);
  QCOMPARE(layer.GetTransparency(), stored);
  QCOMPARE(levels(spy), QList<int>{ZnCG_NS::CG_Update_Transparency});
  // NaN compares unequal to everything, so a plain "has it changed" test would let it in; the
  // setter has to refuse it explicitly.
  layer.SetTransparency(qQNaN());
  QCOMPARE(layer.GetTransparency(), stored);
  QCOMPARE(spy.size(), 1);
}

void tst_ZnCGSubItem::nonFiniteAngleAndTransparencyAreRefused() {
  for (double bad : {qQNaN(), qInf(), -qInf()}) {
    TestLayer layer(&device_);
    layer.setNormalRect(QRectF(0, 0, 10, 10), false);
    layer.SetAngle(30);
    layer.SetTransparency(20);
    // Taken before the bad values, to show that a refused angle does not reach the computed
    // corners either.
    const QPolygonF outline = layer.getNormalPolygon();
    QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
    layer.SetAngle(bad);
    layer.SetTransparency(bad);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(layer.GetAngle(), 30.0);
    QCOMPARE(layer.GetTransparency(), 20.0);
    QCOMPARE(layer.getNormalPolygon(), outline);
  }
}

// The level is a sum of bits, 1 for position and 2 for size, so a change of both arrives as one
// signal with 3 and not as two signals.
void tst_ZnCGSubItem::normalRectReportsWhatChanged_data() {
  QTest::addColumn<QRectF>("rect");
  QTest::addColumn<bool>("emitSignal");
  QTest::addColumn<QList<int>>("expected");
  const QList<int> none;
  QTest::newRow("same rectangle") << QRectF(10, 20, 100, 50) << true << none;
  QTest::newRow("move") << QRectF(11, 20, 100, 50) << true << QList<int>{1};
  QTest::newRow("resize") << QRectF(10, 20, 100, 51) << true << QList<int>{2};
  QTest::newRow("both") << QRectF(0, 0, 1, 1) << true << QList<int>{3};
  QTest::newRow("silent") << QRectF(0, 0, 1, 1) << false << none;
  // The shift of 1e-13 is large enough to alter the double but counts as no change, so rounding
  // noise does not cause redraws.
  QTest::newRow("below tolerance") << QRectF(10 + 1e-13, 20, 100, 50) << true << none;
  QTest::newRow("NaN is refused") << QRectF(qQNaN(), 20, 100, 50) << true << none;
}

void tst_ZnCGSubItem::normalRectReportsWhatChanged() {
  QFETCH(QRectF, rect);
  QFETCH(bool, emitSignal);
  QFETCH(QList<int>, expected);
  TestLayer layer(&device_);
  layer.setNormalRect(QRectF(10, 20, 100, 50), true);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.setNormalRect(rect, emitSignal);
  QCOMPARE(levels(spy), expected);
  // An empty expected list has two meanings. With signals on, the rectangle was equal or refused
  // and the old one stays; with signals off, the new one must be stored although nothing was
  // announced.
  QCOMPARE(layer.getNormalRect(),
           expected.isEmpty() && emitSignal ? QRectF(10, 20, 100, 50) : rect);
}

void tst_ZnCGSubItem::outlineFollowsRotation() {
  TestLayer layer(&device_);
  layer.setNormalRect(QRectF(100, 100, 200, 100), true);
  QCOMPARE(layer.GetShowPos(), QPointF(100, 100));
  // The rectangle reaches 100 to either side of its centre and 50 up and down. Turned, it reaches
  // 50 sideways and 100 up and down, which gives x from 150 to 250 and y from 50 to 250. The
  // corner at offset (-100, -50) moves to (50, -100), which is (250, 50).
  layer.SetAngle(90);
  // A quarter turn about the centre (200, 150) swaps width and height.
  QCOMPARE(layer.getNormalPolygon().boundingRect(), QRectF(150, 50, 100, 200));
  QCOMPARE(layer.GetShowPos(), QPointF(150, 50));
  // Clockwise on a y-down page: the top-left corner goes to the top right.
  QCOMPARE(layer.getNormalPolygon().first(), QPointF(250, 50));
}

void tst_ZnCGSubItem::loopSwitchesDuration() {
  TestLayer layer(&device_);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  // A new layer already loops, so this changes nothing and is silent.
  layer.SetLoop(true);
  QCOMPARE(spy.size(), 0);
  // Leaving the loop needs a finite duration, and the layer falls back to 10000 ms. Looping is
  // itself stored as the duration -1, so switching it on again discards the 5000 set in between.
  layer.SetLoop(false);
  QCOMPARE(layer.GetDurationTime(), qint64(10000));
  layer.SetDurationTime(5000);
  layer.SetLoop(true);
  QCOMPARE(layer.GetDurationTime(), qint64(-1));
  QVERIFY(layer.IsLoop());
  QCOMPARE(levels(spy), (QList<int>{64, 64, 64}));
}

// Local time is the tick less the delay. Rows that draw nothing expect -1, which shows that the
// layer was not asked for a picture at that tick.
void tst_ZnCGSubItem::visibilityFollowsTiming_data() {
  QTest::addColumn<int>("delay");
  QTest::addColumn<int>("duration");
  QTest::addColumn<bool>("keepLast");
  QTest::addColumn<int>("showModel");
  QTest::addColumn<qint64>("tick");
  QTest::addColumn<bool>("drawn");
  QTest::addColumn<qint64>("localMs");
  QTest::newRow("endless, before delay")
      << 100 << -1 << false << 0 << qint64(99) << false << qint64(-1);
  QTest::newRow("endless, at delay") << 100 << -1 << false << 0 << qint64(100) << true << qint64(0);
  QTest::newRow("endless, far later")
      << 100 << -1 << false << 0 << qint64(10000000) << true << qint64(9999900);
  // Duration 0 is not endless: it leaves exactly one visible tick, the one equal to the delay,
  // because the end is inclusive.
  QTest::newRow("duration 0, at delay")
      << 100 << 0 << false << 0 << qint64(100) << true << qint64(0);
  QTest::newRow("duration 0, one later")
      << 100 << 0 << false << 0 << qint64(101) << false << qint64(-1);
  // The end is delay plus duration, 100 + 500 = 600, and belongs to the visible span; 601 does
  // not.
  QTest::newRow("at the end") << 100 << 500 << false << 0 << qint64(600) << true << qint64(500);
  QTest::newRow("one past the end")
      << 100 << 500 << false << 0 << qint64(601) << false << qint64(-1);
  // Keeping the last picture lifts the end of the span but does not stop local time: 5000 - 100 =
  // 4900, well past the duration of 500.
  QTest::newRow("keep last") << 100 << 500 << true << 0 << qint64(5000) << true << qint64(4900);
  // Hidden wins over both an endless duration and keeping the last picture.
  QTest::newRow("hidden") << 0 << -1 << true << 1 << qint64(100) << false << qint64(-1);
}

void tst_ZnCGSubItem::visibilityFollowsTiming() {
  QFETCH(int, delay);
  QFETCH(int, duration);
  QFETCH(bool, keepLast);
  QFETCH(int, showModel);
  QFETCH(qint64, tick);
  QFETCH(bool, drawn);
  QFETCH(qint64, localMs);
  TestLayer layer(&device_);
  layer.MakeTexture(QSize(8, 8));
  layer.SetDelayTime(delay);
  layer.SetDurationTime(duration);
  layer.SetKeepLast(keepLast);
  layer.SetShowModel(ZnCG_NS::SubItemShowModel(showModel));

  const ZnCG_NS::ZnCGItemImage out = layer.GetCGimageBylock(frameRecord(tick));
  QCOMPARE(out.texture != nullptr, drawn);
  // The mutex stays held exactly while there is something to draw.
  QCOMPARE(layer.LockedElsewhere(), drawn);
  QCOMPARE(layer.lastLocalMs, localMs);
  if (drawn) {
    // Without animations the record keeps the page's tick; the local time goes only to the layer's
    // own drawing.
    QCOMPARE(out.time, tick);
    layer.ReleaseImageLock();
    QVERIFY(!layer.LockedElsewhere());
  }
}

void tst_ZnCGSubItem::noTextureMeansNoImageAndNoLock() {
  TestLayer layer(&device_);
  QVERIFY(!layer.GetCGimageBylock(frameRecord(0)).texture);
  QVERIFY(!layer.LockedElsewhere());

  layer.MakeTexture(QSize(8, 8));
  // The texture exists this time, but the layer itself declines to draw, and that path must let
  // the mutex go as well.
  layer.drawable = false;
  QVERIFY(!layer.GetCGimageBylock(frameRecord(0)).texture);
  QVERIFY(!layer.LockedElsewhere());

  // A device that cannot make the texture leaves the layer without one.
  ZnRender::RecordingDevice failing;
  failing.FailOperation(QStringLiteral("CreateTexture"));
  TestLayer starved(&failing);
  starved.MakeTexture(QSize(8, 8));
  QVERIFY(!starved.GetCGimageBylock(frameRecord(0)).texture);
  QVERIFY(!starved.LockedElsewhere());
}

// LayerFrame ties the lock to a scope: its constructor asks the layer for a frame, and Release, or
// else the destructor, gives the lock back. It converts to true only while it holds something to
// draw.
void tst_ZnCGSubItem::layerFrameHoldsTheLockWhileItDraws() {
  TestLayer layer(&device_);
  layer.MakeTexture(QSize(8, 8));
  {
    ZnCG_NS::LayerFrame frame(&layer, frameRecord(0));
    QVERIFY(frame);
    QVERIFY(frame.Record().texture);
    QVERIFY(layer.LockedElsewhere());
    // Moved on, the lock goes with it and is let go once.
    ZnCG_NS::LayerFrame moved(std::move(frame));
    QVERIFY(moved && !frame);
    QVERIFY(layer.LockedElsewhere());
    moved.Release();
    QVERIFY(!moved);
    QVERIFY(!moved.Record().texture);
    QVERIFY(!layer.LockedElsewhere());
  }
  // By now Release has run and both destructors too, one of them for the moved-from frame; none of
  // them may leave the mutex held.
  QVERIFY(!layer.LockedElsewhere());
  {
    const ZnCG_NS::LayerFrame frame(&layer, frameRecord(0));
    QVERIFY(layer.LockedElsewhere());
  }
  QVERIFY(!layer.LockedElsewhere());
  // Nothing to draw: no lock from the start.
  layer.drawable = false;
  const ZnCG_NS::LayerFrame idle(&layer, frameRecord(0));
  QVERIFY(!idle);
  QVERIFY(!layer.LockedElsewhere());
  // A null layer is accepted and gives an empty frame, so a caller can test the frame instead of
  // the pointer.
  const ZnCG_NS::LayerFrame none(nullptr, frameRecord(0));
  QVERIFY(!none);
}

void tst_ZnCGSubItem::recordCarriesLayerState() {
  TestLayer layer(&device_);
  layer.MakeTexture(QSize(40, 30));
  layer.setNormalRect(QRectF(5, 6, 80, 60), false);
  layer.SetAngle(30);
  layer.SetTransparency(25);
  const ZnCG_NS::ZnCGItemImage out = layer.GetCGimageBylock(frameRecord(0));
  QVERIFY(out.texture);
  layer.ReleaseImageLock();
  // The display rectangle is the layer's own 80 x 60, while the texture rectangle has the same
  // corner but the texture's 40 x 30. Transparency is a percentage and turns into opacity as 1 -
  // 25 / 100 = 0.75.
  QCOMPARE(out.displayRect, QRectF(5, 6, 80, 60));
  QCOMPARE(out.textureRect, QRectF(5, 6, 40, 30));
  QCOMPARE(out.angle, 30.0);
  QCOMPARE(out.opacity, 0.75);
  QCOMPARE(out.pageRect, QRectF(0, 0, 1920, 1080));
  QCOMPARE(out.texture->Size(), QSize(40, 30));
}

void tst_ZnCGSubItem::animationSpansAndWalk() {
  TestLayer layer(&device_);
  layer.MakeTexture(QSize(8, 8));
  QSignalSpy added(&layer, &ZnCGSubItem::signalCartoonAdded);
  ZnCartoon* first = layer.AddCartoon();
  ZnCartoon* second = layer.AddCartoon();
  QVERIFY(first && second);
  QCOMPARE(added.size(), 2);

  const QList<CartoonResource>& list = layer.GetCartoonList();
  // Total time is a float in seconds. The test repeats the conversion to whole milliseconds in the
  // same way, so truncation cannot cause a mismatch.
  const qint64 span = qint64(first->GetTotalTime() * 1000.0f);
  QVERIFY(span > 0);
  QCOMPARE(list.at(0).start, qint64(0));
  QCOMPARE(list.at(0).length, span);
  QCOMPARE(list.at(1).start, span);
  QCOMPARE(list.at(1).length, span);

  // tick -> time within the applied animation; the last one holds its end.
  const QList<QPair<qint64, qint64>> walk = {
      {span, span}, {span + span / 2, span / 2}, {2 * span + 500, span}};
  // With a span of 1000 as an example, tick 1000 is still the end of the first animation, tick
  // 1500 is 500 into the second, and tick 2500 is held at the second's end, 1000.
  for (const auto& step : walk) {
    const ZnCG_NS::ZnCGItemImage out = layer.GetCGimageBylock(frameRecord(step.first));
    QVERIFY(out.texture);
    layer.ReleaseImageLock();
    QCOMPARE(out.time, step.second);
  }

  QSignalSpy changed(&layer, &ZnCGSubItem::signalDataChanged);
  // The animation reports the change itself; the layer has to pass it on as its own update level
  // for the page to redraw.
  emit first->signalArgChanged(0);
  QCOMPARE(levels(changed), QList<int>{ZnCG_NS::CG_Update_Cartoon});
}

void tst_ZnCGSubItem::endlessAnimationStopsTheWalk() {
  TestLayer layer(&device_);
  layer.MakeTexture(QSize(8, 8));
  ZnCartoon* endless = layer.AddCartoon();
  ZnCartoon* never = layer.AddCartoon();
  // No repeat count means no end, which shows as a length of 0. The next animation then starts at
  // 0 as well, so start times alone cannot tell which of the two applies.
  endless->SetRepeat(0);  // total time 0
  QCOMPARE(layer.GetCartoonList().at(0).length, qint64(0));
  QCOMPARE(layer.GetCartoonList().at(1).start, qint64(0));

  const qint64 tick = 5000;
  ZnCG_NS::ZnCGItemImage probe = frameRecord(tick);
  // Works out what each animation would give: the endless one for the full tick, the other for its
  // own end. If both gave the same time, the final comparison would prove nothing, hence the check
  // below.
  const qint64 fromEndless = endless->GetEffect(probe).time;
  probe.time = layer.GetCartoonList().at(1).length;
  QVERIFY(fromEndless != never->GetEffect(probe).time);  // the two are told apart

  const ZnCG_NS::ZnCGItemImage out = layer.GetCGimageBylock(frameRecord(tick));
  QVERIFY(out.texture);
  layer.ReleaseImageLock();
  QCOMPARE(out.time, fromEndless);
}

void tst_ZnCGSubItem::animationLimitIsThirty() {
  TestLayer layer(&device_);
  // Fills the layer to the limit. The next call must return null without announcing an animation,
  // and the list must stay at 30.
  for (int i = 0; i < ZnCGSubItem::kMaxCartoons; ++i)
    QVERIFY(layer.AddCartoon());
  QSignalSpy added(&layer, &ZnCGSubItem::signalCartoonAdded);
  QVERIFY(!layer.AddCartoon());
  QCOMPARE(added.size(), 0);
  QCOMPARE(layer.GetCartoonList().size(), 30);
  // Starts follow each other without gaps.
  for (int i = 1; i < 30; ++i) {
    // Each start is the previous start plus the previous length, which the frame walk relies on to
    // find the animation for a tick.
    const CartoonResource& prev = layer.GetCartoonList().at(i - 1);
    QCOMPARE(layer.GetCartoonList().at(i).start, prev.start + prev.length);
  }
}

void tst_ZnCGSubItem::storedFormRoundTrip() {
  TestLayer layer(&device_);
  layer.SetLayerName(QStringLiteral("标题 1"));
  layer.SetLayerIndex(12);
  layer.setNormalRect(QRectF(10.5, 20, 300, 150), false);
  layer.SetAngle(45);
  layer.SetTransparency(30);
  layer.SetShowModel(ZnCG_NS::SubItemHide);
  layer.SetDelayTime(200);
  layer.SetDurationTime(4000);
  layer.SetKeepLast(true);
  layer.AddCartoon();
  const QJsonObject stored = layer.ObjectToJson();
  QCOMPARE(stored.value("AdvancedSet").toObject().value("own").toInt(), 7);
  QCOMPARE(stored.value("CartoonArray").toArray().size(), 1);
  const QJsonObject base = stored.value("BaseSet").toObject();
  QCOMPARE(base.value("Layer_Index").toInt(), 12);
  QCOMPARE(base.value("handle_str").toString(), QString());

  // Built as a text layer on purpose: it can report the picture type afterwards only if that was
  // read from the stored form.
  TestLayer copy(&device_, ZnCG_NS::CSoureType_Text);
  QSignalSpy spy(&copy, &ZnCGSubItem::signalDataChanged);
  copy.JsonToObject(stored);
  QVERIFY(!spy.isEmpty());
  // Only the last level is checked, because loading may announce single properties before the
  // final "everything changed".
  QCOMPARE(levels(spy).last(), 0xFFFFFF);
  QCOMPARE(copy.loadedAdvanced, stored.value("AdvancedSet").toObject());
  QCOMPARE(copy.ItemType(), ZnCG_NS::CSoureType_Image);
  QCOMPARE(copy.GetLayerIndex(), -1);  // the page gives the index
  QCOMPARE(copy.GetCartoonList().size(), 1);
  QJsonObject again = copy.ObjectToJson().value("BaseSet").toObject();
  // The loaded layer has index -1 until a page places it, so the original index is put back before
  // the two base sets are compared as a whole.
  again.insert("Layer_Index", 12);
  QCOMPARE(again, base);
  QCOMPARE(copy.getNormalPolygon(), layer.getNormalPolygon());
}

void tst_ZnCGSubItem::storedFormLegacyKeys_data() {
  QTest::addColumn<QJsonObject>("base");
  QTest::addColumn<int>("showModel");
  QTest::addColumn<qint64>("duration");
  QTest::addColumn<QSizeF>("size");
  QTest::addColumn<double>("angle");
  QTest::addColumn<double>("transparency");
  QTest::addColumn<int>("type");  // the layer is made as a picture (1)
  // The size the test gives the layer before loading. A row that expects it shows that the stored
  // size was ignored; rows without a stored size expect 0 x 0 instead.
  const QSizeF before(33, 44);
  QTest::newRow("no Duration is endless")
      << QJsonObject{{"type", 1}} << 0 << qint64(-1) << QSizeF(0, 0) << 0.0 << 0.0 << 1;
  // The old "hide" key works the other way round from its name: true gives show model 0, shown,
  // and false gives 1, hidden. It also wins over "show_model", which each of the two rows sets to
  // the opposite.
  QTest::newRow("hide true shows") << QJsonObject{{"type", 1}, {"hide", true}, {"show_model", 1}}
                                   << 0 << qint64(-1) << QSizeF(0, 0) << 0.0 << 0.0 << 1;
  QTest::newRow("hide false hides") << QJsonObject{{"type", 1}, {"hide", false}, {"show_model", 0}}
                                    << 1 << qint64(-1) << QSizeF(0, 0) << 0.0 << 0.0 << 1;
  QTest::newRow("unknown show_model hides") << QJsonObject{{"type", 1}, {"show_model", 5}}
                                           << 1 << qint64(-1) << QSizeF(0, 0) << 0.0 << 0.0 << 1;
  // Types 5 and 6 ignore the stored 500 x 60 and stay at 33 x 44, while the text row below takes
  // it.
  QTest::newRow("clock keeps its size")
      << QJsonObject{{"type", 6}, {"width", 500}, {"height", 60}, {"Duration", 3000}} << 0
      << qint64(3000) << before << 0.0 << 0.0 << 6;
  QTest::newRow("timer keeps its size") << QJsonObject{{"type", 5}, {"width", 500}, {"height", 60}}
                                        << 0 << qint64(-1) << before << 0.0 << 0.0 << 5;
  QTest::newRow("text takes the stored size")
      << QJsonObject{{"type", 2}, {"width", 500}, {"height", 60}} << 0 << qint64(-1)
      << QSizeF(500, 60) << 0.0 << 0.0 << 2;
  // Loaded values pass through the same wrapping as the setters: -90 + 360 = 270 and 150 - 101 =
  // 49.
  QTest::newRow("out of range angle and transparency")
      << QJsonObject{{"type", 1}, {"Angle", -90}, {"Transparency", 150}} << 0 << qint64(-1)
      << QSizeF(0, 0) << 270.0 << 49.0 << 1;
  // A type no layer has leaves the layer's own.
  for (int type : {0, 10, 40, -1, 0x7fffffff})
    QTest::addRow("type %d", type) << QJsonObject{{"type", type}, {"width", 500}, {"height", 60}}
                                   << 0 << qint64(-1) << QSizeF(500, 60) << 0.0 << 0.0 << 1;
}

void tst_ZnCGSubItem::storedFormLegacyKeys() {
  QFETCH(QJsonObject, base);
  QFETCH(int, showModel);
  QFETCH(qint64, duration);
  QFETCH(QSizeF, size);
  QFETCH(double, angle);
  QFETCH(double, transparency);
  QFETCH(int, type);
  TestLayer layer(&device_);
  layer.SetNormalSize(QSizeF(33, 44), false);
  layer.JsonToObject(QJsonObject{{"BaseSet", base}});
  QCOMPARE(int(layer.ItemType()), type);
  QCOMPARE(int(layer.GetShowModel()), showModel);
  QCOMPARE(layer.GetDurationTime(), duration);
  QCOMPARE(layer.GetNormalSize(), size);
  QCOMPARE(layer.GetAngle(), angle);
  QCOMPARE(layer.GetTransparency(), transparency);
  QVERIFY(!layer.GetResourceHandle());
}

// Stored coordinates are clamped to plus or minus the limit instead of refused. 3.0e9 is above the
// largest 32-bit integer, 2147483647, so an unclamped value would overflow when converted to int.
void tst_ZnCGSubItem::storedGeometryIsBounded_data() {
  QTest::addColumn<double>("stored");
  QTest::addColumn<double>("loaded");
  const double limit = ZnCGSubItem::kMaxStoredPixels;
  QTest::newRow("ordinary") << 1234.5 << 1234.5;
  QTest::newRow("far off the page") << -250000.0 << -250000.0;
  QTest::newRow("beyond int") << 3.0e9 << limit;
  QTest::newRow("beyond int, negative") << -3.0e9 << -limit;
  QTest::newRow("huge") << 1.0e300 << limit;
}

void tst_ZnCGSubItem::storedGeometryIsBounded() {
  QFETCH(double, stored);
  QFETCH(double, loaded);
  TestLayer layer(&device_);
  // A texture lets the last check ask for a real frame, showing that the clamped geometry can
  // still be drawn.
  layer.MakeTexture(QSize(4, 4));
  // Storing y with the opposite sign makes each row test both directions at once.
  const QJsonObject base{
      {"type", 1}, {"x", stored}, {"y", -stored}, {"width", stored}, {"height", stored}};
  layer.JsonToObject(QJsonObject{{"BaseSet", base}});
  QCOMPARE(layer.getNormalRect(), QRectF(loaded, -loaded, loaded, loaded));
  QVERIFY(ZnCGTest::frame(layer, 0));
}

void tst_ZnCGSubItem::storedLayerLoadsAtMostThirtyAnimations() {
  QJsonArray cartoons;
  // Empty objects are enough, since a missing setting does not stop an animation from being
  // created. Of the 35, the first 30 fill the list and the rest are dropped without a signal.
  for (int i = 0; i < 35; ++i)
    cartoons.append(QJsonObject());
  TestLayer layer(&device_);
  QSignalSpy added(&layer, &ZnCGSubItem::signalCartoonAdded);
  layer.JsonToObject(
      QJsonObject{{"BaseSet", QJsonObject{{"type", 1}}}, {"CartoonArray", cartoons}});
  QCOMPARE(layer.GetCartoonList().size(), 30);
  QCOMPARE(added.size(), 30);
}

// Replacing a layer moves its name, geometry, animations and selection to the new one but leaves
// the timing behind. The move is silent, so the new layer sends no update for it.
void tst_ZnCGSubItem::deprivedAnimationsMoveToNewLayer() {
  auto* old = new TestLayer(&device_);
  old->SetLayerName(QStringLiteral("old"));
  old->setNormalRect(QRectF(1, 2, 30, 40), false);
  old->SetAngle(10);
  old->SetDelayTime(500);
  ZnCartoon* cartoon = old->AddCartoon();
  old->SelectCartoon(cartoon);

  TestLayer replacement(&device_, ZnCG_NS::CSoureType_Text);
  QSignalSpy spy(&replacement, &ZnCGSubItem::signalDataChanged);
  replacement.DepriveLayerProperty(*old);
  QCOMPARE(spy.size(), 0);
  QCOMPARE(replacement.GetLayerName(), QStringLiteral("old"));
  QCOMPARE(replacement.getNormalRect(), QRectF(1, 2, 30, 40));
  QCOMPARE(replacement.GetAngle(), 10.0);
  QCOMPARE(replacement.getNormalPolygon(), old->getNormalPolygon());
  QCOMPARE(replacement.GetDelayTime(), qint64(0));  // timing stays with the old layer
  QCOMPARE(replacement.SelectedCartoon(), cartoon);

  // Made after the move, to show that the animation's signal now reaches the new layer and no
  // longer the old one.
  QSignalSpy oldSpy(old, &ZnCGSubItem::signalDataChanged);
  emit cartoon->signalArgChanged(0);
  QCOMPARE(levels(spy), QList<int>{ZnCG_NS::CG_Update_Cartoon});
  QCOMPARE(oldSpy.size(), 0);

  // Clearing or destroying the old layer leaves the animation alive in the new one.
  QPointer<ZnCartoon> alive(cartoon);
  old->clearAll();
  QVERIFY(alive);
  delete old;
  QVERIFY(alive);
  QCOMPARE(replacement.GetCartoonList().size(), 1);
  emit cartoon->signalArgChanged(0);
  // One signal for each of the two emits; clearing and deleting the old layer added none and did
  // not cut the connection.
  QCOMPARE(spy.size(), 2);
}

void tst_ZnCGSubItem::deleteSelectedAnimation() {
  TestLayer layer(&device_);
  ZnCartoon* a = layer.AddCartoon();
  ZnCartoon* b = layer.AddCartoon();
  QSignalSpy removed(&layer, &ZnCGSubItem::signalCartoonAboutToBeRemoved);
  QSignalSpy selected(&layer, &ZnCGSubItem::signalCartoonSelectChange);

  // Null stands for the selected animation. With none selected, the removal signal is still sent,
  // carrying null, so a receiver has to expect that.
  layer.DelCartoon(nullptr);  // nothing selected: nothing removed
  QCOMPARE(layer.GetCartoonList().size(), 2);
  QCOMPARE(removed.size(), 1);
  QCOMPARE(removed.last().at(0).value<ZnCartoon*>(), nullptr);

  ZnCartoon outsider(QRectF(), 0, &device_);
  // An animation that is not in the layer's list cannot be selected; the selection signal goes out
  // with null instead of the outsider.
  layer.SelectCartoon(&outsider);
  QCOMPARE(selected.last().at(0).value<ZnCartoon*>(), nullptr);

  layer.SelectCartoon(a);
  // The QPointer turns null when the object is destroyed, so it shows that DelCartoon deletes at
  // once and not later from the event loop.
  QPointer<ZnCartoon> watch(a);
  layer.DelCartoon(nullptr);
  QVERIFY(!watch);
  QCOMPARE(layer.GetCartoonList().size(), 1);
  QCOMPARE(layer.GetCartoonList().at(0).cartoon, b);
  // The list is laid out again after a removal: the second animation, which had followed the
  // first, now starts at 0.
  QCOMPARE(layer.GetCartoonList().at(0).start, qint64(0));
  QVERIFY(!layer.SelectedCartoon());
}

void tst_ZnCGSubItem::animationsGoWithTheirOneOwner() {
  auto* old = new TestLayer(&device_);
  QPointer<ZnCartoon> first(old->AddCartoon());
  QPointer<ZnCartoon> second(old->AddCartoon());
  auto* replacement = new TestLayer(&device_);
  QPointer<ZnCartoon> own(replacement->AddCartoon());
  // Taking over replaces the animations the new layer already had, so its own one is destroyed
  // while the old layer's two change owner.
  replacement->DepriveLayerProperty(*old);
  QVERIFY(!own);  // replaced by the old layer's
  QVERIFY(first && second);
  delete old;
  QVERIFY(first && second);
  delete replacement;
  QVERIFY(!first && !second);
  // Handed back and forth, an animation stays with the layer that lists it.
  TestLayer a(&device_), b(&device_);
  QPointer<ZnCartoon> shared(a.AddCartoon());
  // Moved to b and straight back to a. Clearing b must then leave the animation alone, and
  // clearing a must destroy it.
  b.DepriveLayerProperty(a);
  a.DepriveLayerProperty(b);
  b.clearAll();
  QVERIFY(shared);
  QCOMPARE(a.GetCartoonList().size(), 1);
  a.clearAll();
  QVERIFY(!shared);
}

// Some setters announce while still holding the layer mutex, the rest only
// after releasing it; a slot can tell by trying the mutex from another thread.
void tst_ZnCGSubItem::signalsAndTheLayerMutex() {
  struct Case {
    const char* name;
    std::function<void(TestLayer&)> change;
    int level;
    // Whether the mutex is still held while the signal is delivered. In the cases marked true, a
    // slot that waits for another thread needing this layer would never return.
    bool held;
  };
  // The "load" case captures this by reference, so it has to outlive the loop over the cases.
  const QJsonObject stored{{"BaseSet", QJsonObject{{"type", 1}}}};
  const QList<Case> cases = {
      {"name", [](TestLayer& l) { l.SetLayerName("n"); }, 32, true},
      {"angle", [](TestLayer& l) { l.SetAngle(12); }, 8, true},
      {"edit", [](TestLayer& l) { l.SetEdit(true); }, 16, true},
      {"animation track", [](TestLayer& l) { l.SetCartoonVisible(true); }, 512, true},
      {"load", [&](TestLayer& l) { l.JsonToObject(stored); }, 0xFFFFFF, true},
      {"transparency", [](TestLayer& l) { l.SetTransparency(5); }, 4, false},
      {"show model", [](TestLayer& l) { l.SetShowModel(ZnCG_NS::SubItemHide); }, 16, false},
      {"delay", [](TestLayer& l) { l.SetDelayTime(7); }, 64, false},
      {"duration", [](TestLayer& l) { l.SetDurationTime(7); }, 64, false},
      {"keep last", [](TestLayer& l) { l.SetKeepLast(true); }, 64, false},
      {"loop", [](TestLayer& l) { l.SetLoop(false); }, 64, false},
      {"rectangle", [](TestLayer& l) { l.setNormalRect(QRectF(1, 1, 2, 2), true); }, 3, false},
  };
  for (const Case& c : cases) {
    TestLayer layer(&device_);
    QList<QPair<int, bool>> seen;
    // Layer and test live on the same thread, so the connection is direct: the slot runs inside
    // the setter and sees the mutex as it is at the moment of the signal.
    connect(&layer, &ZnCGSubItem::signalDataChanged, this,
            [&](CG_Update_Level level) { seen << qMakePair(int(level), layer.LockedElsewhere()); });
    c.change(layer);
    QVERIFY2(!seen.isEmpty(), c.name);
    // Compares the last signal only, because a load can send others first. The rectangle case
    // expects 3 as both position and size change.
    QVERIFY2(seen.last() == qMakePair(c.level, c.held), c.name);
  }

  // The selection and animation signals come after the mutex is released.
  TestLayer layer(&device_);
  QStringList lockedFor;
  // The inner lambda takes the name by value, since the parameter is gone once note returns, and
  // refers to the layer and the list by reference.
  auto note = [&](const char* what) {
    return [&, what] {
      if (layer.LockedElsewhere())
        lockedFor << what;
    };
  };
  connect(&layer, &ZnCGSubItem::signalItemChoosed, this, note("choose"));
  connect(&layer, &ZnCGSubItem::signalItemUnChoosed, this, note("unchoose"));
  connect(&layer, &ZnCGSubItem::signalCartoonAdded, this, note("added"));
  layer.SetChosen(true);
  layer.SetChosen(false);
  layer.AddCartoon();
  // Comparing with an empty list instead of a flag puts the names of the offending signals into
  // the failure message.
  QCOMPARE(lockedFor, QStringList());
}

void tst_ZnCGSubItem::silentResizeStillRefitsAnimations() {
  // A fly-in's working arguments depend on the rectangle it was fitted to.
  auto flyInFor = [this](TestLayer& layer) {
    // Setting the type fits the animation to the layer's rectangle at that moment, so the
    // rectangle has to be set before this helper is called.
    ZnCartoon* cartoon = layer.AddCartoon();
    cartoon->SetOldCartoonType(CG_EFFECT_FLYIN_LEFT, QString());
    return cartoon;
  };
  const QString working = QStringLiteral("effectargs2");
  TestLayer layer(&device_);
  layer.setNormalRect(QRectF(0, 0, 200, 100), false);
  ZnCartoon* flyIn = flyInFor(layer);
  const QJsonValue before = flyIn->ObjectToJson().value(working);

  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  // Passing false only holds back the signal; the animations still have to be fitted to the new
  // rectangle.
  layer.setNormalRect(QRectF(300, 40, 50, 25), false);
  QCOMPARE(spy.size(), 0);

  // A second layer that had the final rectangle from the start supplies the expected arguments, so
  // the test need not know how they are computed.
  TestLayer fresh(&device_);
  fresh.setNormalRect(QRectF(300, 40, 50, 25), false);
  const QJsonValue expected = flyInFor(fresh)->ObjectToJson().value(working);
  // Guards the test itself: if both rectangles gave the same arguments, the last comparison would
  // pass without a refit.
  QVERIFY(expected != before);
  QCOMPARE(flyIn->ObjectToJson().value(working), expected);
}

void tst_ZnCGSubItem::resourceHandleKeepsItsEntry() {
  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
  struct Case {
    const char* name;
    std::function<void(TestLayer&, void* held, void* other)> change;
    // References the layer should own after the change, 1 when it keeps the handle.
    int heldRefsAfter;  // -1: the entry is gone
    bool holdsOther;
  };
  // The first two cases hand the layer the entry it already holds. If it dropped its reference
  // before taking the new one, the count would reach zero and the entry would be gone before it
  // could be taken again.
  const QList<Case> cases = {
      {"the held handle again", [](TestLayer& l, void* held, void*) { l.SetResourceHandle(held); },
       1, false},
      {"a stored form naming the held entry",
       [&](TestLayer& l, void* held, void*) {
         l.JsonToObject(QJsonObject{
             {"BaseSet", QJsonObject{{"type", 1}, {"handle_str", pool->HandleToString(held)}}}});
       },
       1, false},
      {"another handle", [](TestLayer& l, void*, void* other) { l.SetResourceHandle(other); }, -1,
       true},
      {"no handle", [](TestLayer& l, void*, void*) { l.SetResourceHandle(nullptr); }, -1, false},
  };
  for (const Case& c : cases) {
    void* held = pool->SaveToPool(ZnCG_NS::ResourceImage, QByteArray("held"));
    void* other = pool->SaveToPool(ZnCG_NS::ResourceImage, QByteArray("other"));
    {
      TestLayer layer(&device_);
      // Saving to the pool counts no reference of its own; the layer's is the first, so the count
      // stands at 1 before the change.
      layer.SetResourceHandle(held);
      c.change(layer, held, other);
      // Reads as: the other handle if the case switches to it, null if the held entry was let go
      // without a successor, and otherwise the held one.
      QVERIFY2(layer.GetResourceHandle() ==
                   (c.holdsOther ? other : (c.heldRefsAfter < 0 ? nullptr : held)),
               c.name);
      if (c.heldRefsAfter < 0) {
        QVERIFY2(!pool->EnsureResource(held), c.name);
      } else {
        QVERIFY2(pool->EnsureResource(held), c.name);
        // One more reference than the layer's own.
        QVERIFY2(pool->AddResourceRef(held) == c.heldRefsAfter + 1, c.name);
        // Gives back the reference the check itself took, as otherwise the entry would survive the
        // layer and fail the check after the block.
        pool->ReleaseResourceRef(held);
      }
    }
    // The layer's own references go with it.
    QVERIFY2(!pool->EnsureResource(held), c.name);
    // Says something only where the layer took the second entry; in the other cases nothing ever
    // held it, so its presence is left open.
    QVERIFY2(!pool->EnsureResource(other) || !c.holdsOther, c.name);
    // A second entry that no layer took has no holder to let it go, so the pool is cleaned before
    // the next case saves the same bytes again.
    pool->CleanResource();
  }
}

QTEST_GUILESS_MAIN(tst_ZnCGSubItem)
#include "tst_ZnCGSubItem.moc"
