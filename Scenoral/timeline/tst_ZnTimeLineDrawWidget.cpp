#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "timeline/testsupport/TimelineFixture.h"
#include "timeline/ZnCartoonChunk.h"
#include "timeline/ZnSubItemChunk.h"
#include "timeline/ZnTimeLineDrawWidget.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <platform/testsupport/TestAppDir.h>

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace TimelineFixture;

namespace {

constexpr int kMainY = 15;        // inside the first row's bar
constexpr int kCartoonY = 46;     // inside its animation line
constexpr int kCartoonTopY = 36;  // near the top of an animation bar, above its name
constexpr double kMsPerFrame = 40.0;

// An animation of the layer with its times.
ZnCartoon* AddAnimation(ZnCGSubItem* layer, float delayS, float durationS, int repeat) {
  ZnCartoon* cartoon = layer->AddCartoon();
  cartoon->SetDelayTime(delayS);
  cartoon->SetDuration(durationS);
  cartoon->SetRepeat(repeat);
  return cartoon;
}

}  // namespace

class tst_ZnTimeLineDrawWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(64, 36));
  }

  void init() {
    page_ = CanvasFixture::AddPage(QStringLiteral("T"));
    QVERIFY(page_);
    stack_ = CanvasFixture::StackOf(page_);
  }

  void cleanup() {
    view_.reset();
    ZnCGManager::instance()->removeAll();
  }

  // Dragging a chosen layer's bar: edges and body, at two scales; every drag
  // is one undo step back to the layer's former times.
  void layerBarDrag_data() {
    QTest::addColumn<qint64>("count");  // frames shown over 400 px
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("dx");
    QTest::addColumn<qint64>("newDelay");
    QTest::addColumn<qint64>("newDuration");

    // 2 frames a pixel: 11 px are 22 frames.
    QTest::newRow("body, 2 frames a pixel")
        << qint64(800) << qint64(0) << qint64(4000) << 25 << 11 << qint64(880) << qint64(4000);
    // Half a frame a pixel: 11 px are qRound(5.5) = 6 frames.
    QTest::newRow("body, half a frame a pixel")
        << qint64(200) << qint64(0) << qint64(4000) << 100 << 11 << qint64(240) << qint64(4000);
    QTest::newRow("left edge keeps the end")
        << qint64(400) << qint64(2000) << qint64(1000) << 50 << 24 << qint64(2960) << qint64(40);
    QTest::newRow("left edge past the end leaves one frame")
        << qint64(400) << qint64(2000) << qint64(1000) << 50 << 40 << qint64(2960) << qint64(40);
    QTest::newRow("right edge") << qint64(400) << qint64(2000) << qint64(1000) << 75 << 10
                                << qint64(2000) << qint64(1400);
    QTest::newRow("right edge past the left leaves one frame")
        << qint64(400) << qint64(2000) << qint64(1000) << 75 << -35 << qint64(2000) << qint64(40);
    QTest::newRow("right edge onto the left leaves one frame")
        << qint64(400) << qint64(2000) << qint64(1000) << 75 << -25 << qint64(2000) << qint64(40);
    QTest::newRow("left edge of an endless layer moves only its start")
        << qint64(400) << qint64(2000) << qint64(-1) << 50 << 10 << qint64(2400) << qint64(-1);
  }
  void layerBarDrag() {
    QFETCH(qint64, count);
    QFETCH(qint64, delay);
    QFETCH(qint64, duration);
    QFETCH(int, pressX);
    QFETCH(int, dx);
    QFETCH(qint64, newDelay);
    QFETCH(qint64, newDuration);
    ZnCGSubItem* layer = AddNamed(page_, QStringLiteral("A"), delay, duration);
    makeView(count);
    const int steps = stack_->count();

    Drag(view_.get(), QPoint(pressX, kMainY), QPoint(pressX + dx, kMainY));
    QCOMPARE(layer->GetDelayTime(), newDelay);
    QCOMPARE(layer->GetDurationTime(), newDuration);
    QCOMPARE(stack_->count(), steps + 1);

    stack_->undo();
    QCOMPARE(layer->GetDelayTime(), delay);
    QCOMPARE(layer->GetDurationTime(), duration);
    stack_->redo();
    QCOMPARE(layer->GetDelayTime(), newDelay);
    QCOMPARE(layer->GetDurationTime(), newDuration);
  }

  // A picture sequence's bar is its play range: its left edge moves the
  // in-point, never before the layer's start, as one undo step.
  void sequenceBarLeftEdge_data() {
    QTest::addColumn<int>("dx");
    QTest::addColumn<qint64>("inPoint");
    QTest::newRow("one frame in") << 1 << qint64(80);
    QTest::newRow("before the layer's start") << -5 << qint64(0);
  }
  void sequenceBarLeftEdge() {
    QFETCH(int, dx);
    QFETCH(qint64, inPoint);
    auto* sequence = qobject_cast<ZnCGImageSerise*>(
        CanvasFixture::AddLayer(page_, ZnCG_NS::CSoureType_ImageSerise, QRectF(0, 0, 16, 16)));
    QVERIFY(sequence);
    sequence->SetDurationTime(10000);
    sequence->SetDelayTime(400);
    sequence->SetMovieDelay(40);
    makeView(400);
    const int steps = stack_->count();
    Drag(view_.get(), QPoint(11, kMainY), QPoint(11 + dx, kMainY));
    QCOMPARE(sequence->GetMovieDelay(), inPoint);
    QCOMPARE(sequence->GetDelayTime(), qint64(400));
    QCOMPARE(stack_->count(), steps + (inPoint != 40 ? 1 : 0));
    if (inPoint == 40)
      return;
    stack_->undo();
    QCOMPARE(sequence->GetMovieDelay(), qint64(40));
  }

  // Moving a layer moves its animations with it, in the same undo step.
  void bodyDragMovesTheAnimations() {
    ZnCGSubItem* layer = AddNamed(page_, QStringLiteral("A"), 0, 4000);
    ZnCartoon* cartoon = AddAnimation(layer, 0.4f, 1.0f, 1);
    makeView(400);
    Drag(view_.get(), QPoint(50, kMainY), QPoint(60, kMainY));
    QCOMPARE(layer->GetDelayTime(), qint64(400));
    QCOMPARE(cartoon->GetDelayTime(), 0.8f);
    stack_->undo();
    QCOMPARE(layer->GetDelayTime(), qint64(0));
    QCOMPARE(cartoon->GetDelayTime(), 0.4f);
  }

  // Dragging an animation bar, at one frame a pixel and 25 frames a second,
  // after an animation of the given length (none for 0). The bar is selected
  // by a first click, then dragged.
  void animationBarDrag_data() {
    QTest::addColumn<float>("beforeS");
    QTest::addColumn<float>("delayS");
    QTest::addColumn<float>("durationS");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("dx");
    QTest::addColumn<float>("newDelayS");
    QTest::addColumn<float>("newDurationS");

    QTest::newRow("body by 10 frames") << 0.0f << 0.0f << 1.0f << 1 << 12 << 10 << 0.4f << 1.0f;
    QTest::newRow("body back before 0 stops at 0")
        << 0.0f << 0.4f << 1.0f << 1 << 20 << -15 << 0.0f << 1.0f;
    QTest::newRow("body after another animation")
        << 1.0f << 0.4f << 1.0f << 1 << 40 << 5 << 0.6f << 1.0f;
    // Repeating 3 times, 7 frames are 2 per pass: the start moves 6 frames.
    QTest::newRow("left edge, 3 passes") << 0.0f << 0.4f << 1.0f << 3 << 10 << 7 << 0.64f << 0.92f;
    QTest::newRow("left edge before its delay's start changes nothing")
        << 1.0f << 0.4f << 1.0f << 1 << 35 << -11 << 0.4f << 1.0f;
    // Out of the view the drag runs on to frame 0 and no further.
    QTest::newRow("left edge out to the left stops at frame 0")
        << 0.0f << 0.4f << 1.0f << 1 << 10 << -11 << 0.0f << 1.4f;
    QTest::newRow("right edge") << 0.0f << 0.0f << 1.0f << 1 << 25 << 5 << 0.0f << 1.2f;
    QTest::newRow("right edge onto the left leaves one frame")
        << 0.0f << 0.0f << 1.0f << 1 << 25 << -25 << 0.0f << 0.04f;
    QTest::newRow("endless, body") << 0.0f << 0.0f << 1.0f << 0 << 100 << 10 << 0.4f << 1.0f;
    QTest::newRow("endless, left edge moves its start")
        << 0.0f << 0.4f << 1.0f << 0 << 10 << 5 << 0.6f << 1.0f;
    QTest::newRow("endless, right part is no edge")
        << 0.0f << 0.4f << 1.0f << 0 << 300 << 5 << 0.6f << 1.0f;
  }
  void animationBarDrag() {
    QFETCH(float, beforeS);
    QFETCH(float, delayS);
    QFETCH(float, durationS);
    QFETCH(int, repeat);
    QFETCH(int, pressX);
    QFETCH(int, dx);
    QFETCH(float, newDelayS);
    QFETCH(float, newDurationS);
    ZnCGSubItem* layer = AddNamed(page_, QStringLiteral("A"), 0, 20000);
    if (beforeS > 0)
      AddAnimation(layer, 0.0f, beforeS, 1);
    ZnCartoon* cartoon = AddAnimation(layer, delayS, durationS, repeat);
    layer->SetCartoonVisible(true);
    makeView(400);
    const int bodyX = qRound((beforeS + delayS) * 25) + 2;
    Mouse(view_.get(), QEvent::MouseButtonPress, QPoint(bodyX, kCartoonY));
    Mouse(view_.get(), QEvent::MouseButtonRelease, QPoint(bodyX, kCartoonY));
    QCOMPARE(layer->SelectedCartoon(), cartoon);
    const int steps = stack_->count();

    Drag(view_.get(), QPoint(pressX, kCartoonY), QPoint(pressX + dx, kCartoonY));
    QCOMPARE(cartoon->GetDelayTime(), newDelayS);
    QCOMPARE(cartoon->GetDuration(), newDurationS);
    const bool changed = newDelayS != delayS || newDurationS != durationS;
    QCOMPARE(stack_->count(), steps + (changed ? 1 : 0));
    if (!changed)
      return;
    stack_->undo();
    QCOMPARE(cartoon->GetDelayTime(), delayS);
    QCOMPARE(cartoon->GetDuration(), durationS);
    stack_->redo();
    QCOMPARE(cartoon->GetDelayTime(), newDelayS);
  }

  // An endless animation runs to the end of the window; what follows it is
  // neither laid out nor hit.
  void endlessAnimationRunsToTheEnd() {
    ZnCGSubItem* layer = AddNamed(page_, QStringLiteral("A"), 0, 20000);
    AddAnimation(layer, 0.4f, 1.0f, 0);
    ZnCartoon* after = AddAnimation(layer, 0.0f, 1.0f, 1);
    layer->SetCartoonVisible(true);
    makeView(400);
    const QImage picture = view_->grab().toImage();
    for (int x : {20, 200, 395}) {
      const QColor c = picture.pixelColor(x, kCartoonTopY);
      QVERIFY2(c == QColor(93, 93, 93) || c == QColor(255, 102, 0),
               qPrintable(QStringLiteral("x %1: %2").arg(x).arg(c.name())));
    }
    Mouse(view_.get(), QEvent::MouseButtonPress, QPoint(390, kCartoonY));
    Mouse(view_.get(), QEvent::MouseButtonRelease, QPoint(390, kCartoonY));
    QVERIFY(layer->SelectedCartoon() != after);
  }

  // A press below the last row hits nothing and keeps the selection.
  void pressBelowTheRows() {
    ZnCGSubItem* a = AddNamed(page_, QStringLiteral("A"), 0, 4000);
    AddNamed(page_, QStringLiteral("B"), 0, 4000);
    CanvasFixture::Select(page_, {a});
    makeView(400);
    const int steps = stack_->count();
    Drag(view_.get(), QPoint(20, 100), QPoint(40, 100));
    QCOMPARE(SelectedNames(page_), QStringList{"A"});
    QCOMPARE(a->GetDelayTime(), qint64(0));
    QCOMPARE(stack_->count(), steps);
  }

  // A press on a row that is not selected selects its layer alone and drags
  // it at once; the rows follow the page's list.
  void pressSelectsAndRowsFollowThePage() {
    ZnCGSubItem* a = AddNamed(page_, QStringLiteral("A"), 0, 4000);
    ZnCGSubItem* b = AddNamed(page_, QStringLiteral("B"), 0, 4000);
    CanvasFixture::Select(page_, {b});
    makeView(400);
    // B is on top: A's row is the second.
    Drag(view_.get(), QPoint(50, 31 + kMainY), QPoint(60, 31 + kMainY));
    QCOMPARE(SelectedNames(page_), QStringList{"A"});
    QCOMPARE(a->GetDelayTime(), qint64(400));

    page_->MoveLayer({0}, {1});
    QCOMPARE(rowNames(), LayerNames(page_));
    page_->takeCGItem(b);
    QCOMPARE(rowNames(), QStringList{"A"});
    page_->insertCGItem(1, b);
    QCOMPARE(rowNames(), LayerNames(page_));
  }

  // The furthest end frame is reported for the timeline's scroll range.
  void reportsTheFurthestEnd() {
    makeView(400);
    QSignalSpy max(view_.get(), &ZnTimeLineDrawWidget::SignalMaxValueChanged);
    ZnCGSubItem* layer = AddNamed(page_, QStringLiteral("A"), 2000, 8000);
    QTRY_VERIFY(!max.isEmpty());
    QCOMPARE(max.last().first().toInt(), 250);
    AddAnimation(layer, 12.0f, 1.0f, 2);
    QCOMPARE(max.last().first().toInt(), 350);
  }

 private:
  void makeView(qint64 count) {
    view_ = std::make_unique<ZnTimeLineDrawWidget>();
    view_->resize(400, 200);
    view_->setMsPerFrame(kMsPerFrame);
    view_->setCG(page_);
    view_->setFrameWindow(0, count);
    view_->show();
  }

  QStringList rowNames() const {
    QStringList names;
    for (const ZnSubItemChunk* row : view_->rows())
      names << row->getName();
    return names;
  }

  ZnCG* page_ = nullptr;
  QUndoStack* stack_ = nullptr;
  std::unique_ptr<ZnTimeLineDrawWidget> view_;
};

QTEST_MAIN(tst_ZnTimeLineDrawWidget)
#include "tst_ZnTimeLineDrawWidget.moc"
