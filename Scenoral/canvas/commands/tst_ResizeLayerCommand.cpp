/*
 * Tests the undo commands that scale, move and align the selected layers of a page. One table
 * checks the rectangle mapping alone; the other tests build a page, select layers, push a command
 * on the page's undo stack and read the geometry back after push, undo and redo. QUndoStack calls
 * a command's redo() inside push(), so the outcome can be compared straight after the push.
 * Selecting has to come before the push, because a command is handed the page and not the layers.
 */
#include "AlignmentLayerCommand.h"
#include "ResizeLayerCommand.h"
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QUndoStack>
#include <QtTest>

using namespace CanvasFixture;

// Qt Test runs the private slots in the order declared here and fills a slot's table from the one
// with the same name plus _data, so the two must be renamed together.
class tst_ResizeLayerCommand : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(640, 360));
  }
  // Runs after each test and each table row, even when a comparison failed, so the pages of one
  // row cannot reach the next.
  void cleanup() { ZnCGManager::instance()->removeAll(); }

  void mapRect_data();
  void mapRect();
  void resizeSkipsClocksAndKeepsTextInPlace();
  void narrowTargetIsTenPixels();
  void liveResizeUndoGivesEveryLayerItsRectangle();
  void liveResizeWithoutPressRectsMapsBack();
  void alignment_data();
  void alignment();
};

// An edge maps to fixed + (edge - fixed) * factor, where fixed is the side opposite the dragged
// handle and factor is the size of "to" over that of "from".
void tst_ResizeLayerCommand::mapRect_data() {
  QTest::addColumn<int>("handle");
  QTest::addColumn<QRectF>("from");
  QTest::addColumn<QRectF>("to");
  QTest::addColumn<QRectF>("layer");
  QTest::addColumn<QRectF>("mapped");
  // Factor 400 / 200 = 2 about the left edge 100: x becomes 100 + 50 * 2 = 200 and the width 100,
  // while height and y keep factor 1.
  QTest::newRow("bottom-right doubles width")
      << 2 << QRectF(100, 100, 200, 100) << QRectF(100, 100, 400, 100) << QRectF(150, 120, 50, 50)
      << QRectF(200, 120, 100, 50);
  QTest::newRow("top-left halves about the far corner")
      << 0 << QRectF(0, 0, 100, 100) << QRectF(50, 50, 50, 50) << QRectF(0, 0, 100, 100)
      << QRectF(50, 50, 50, 50);
  // The bottom edge at 100 stays fixed and the factor is 0.5, so y becomes 100 + (10 - 100) * 0.5
  // = 55.
  QTest::newRow("top edge scales height only")
      << 4 << QRectF(0, 0, 100, 100) << QRectF(0, 50, 100, 50) << QRectF(10, 10, 20, 20)
      << QRectF(10, 55, 20, 10);
  QTest::newRow("left edge scales width only")
      << 7 << QRectF(0, 0, 100, 100) << QRectF(50, 0, 50, 100) << QRectF(10, 10, 20, 20)
      << QRectF(55, 10, 10, 20);
  QTest::newRow("move translates") << 8 << QRectF(0, 0, 100, 100) << QRectF(-5, 7, 100, 100)
                                   << QRectF(10, 10, 20, 20) << QRectF(5, 17, 20, 20);
  // A factor of 0 / 100 would collapse the layer to no width for good, so the mapping must return
  // it unchanged.
  QTest::newRow("zero factor leaves it") << 5 << QRectF(0, 0, 100, 100) << QRectF(0, 0, 0, 100)
                                         << QRectF(10, 10, 20, 20) << QRectF(10, 10, 20, 20);
  // Here the factor would be 50 / 0, so the mapping has to give the layer back as it came.
  QTest::newRow("from without width leaves it")
      << 5 << QRectF(0, 0, 0, 100) << QRectF(0, 0, 50, 100) << QRectF(10, 10, 20, 20)
      << QRectF(10, 10, 20, 20);
}

void tst_ResizeLayerCommand::mapRect() {
  QFETCH(int, handle);
  QFETCH(QRectF, from);
  QFETCH(QRectF, to);
  QFETCH(QRectF, layer);
  QFETCH(QRectF, mapped);
  // MapRect takes the target before the source, the reverse of the column order; swapping them
  // would invert every factor.
  QCOMPARE(ResizeLayerCommand::MapRect(layer, handle, to, from), mapped);
}

void tst_ResizeLayerCommand::resizeSkipsClocksAndKeepsTextInPlace() {
  ZnCG* page = AddPage(QStringLiteral("types"));
  QUndoStack* stack = StackOf(page);
  ZnCGSubItem* picture = AddPicture(page, QRectF(100, 100, 100, 50));
  ZnCGSubItem* clock = AddLayer(page, ZnCG_NS::CSoureType_Clock, QRectF(250, 100, 10, 10));
  ZnCGSubItem* text = AddLayer(page, ZnCG_NS::CSoureType_Text, QRectF(100, 160, 80, 40));
  // Read back instead of repeating the 10 x 10 passed in, so the test does not depend on a clock
  // keeping that size.
  const QRectF clockRect = clock->getNormalRect();
  Select(page, {picture, clock, text});
  const QRectF bounds = page->GetSelectedRect();
  stack->push(
      new ResizeLayerCommand(page, 2, bounds, QRectF(bounds.topLeft(), bounds.size() * 2), false));
  // The picture sits at the fixed corner (100, 100), so doubling changes its size and not its
  // position.
  QCOMPARE(picture->getNormalRect(), QRectF(100, 100, 200, 100));
  QCOMPARE(clock->getNormalRect(), clockRect);
  // Plain scaling would have moved the text to y = 100 + 60 * 2 = 220; a resize must leave its
  // position alone.
  QCOMPARE(text->GetNormalPos(), QPointF(100, 160));
  stack->undo();
  QCOMPARE(picture->getNormalRect(), QRectF(100, 100, 100, 50));
  // A move moves every type.
  stack->push(new ResizeLayerCommand(page, 8, bounds, bounds.translated(10, 5), false));
  QCOMPARE(clock->getNormalRect(), clockRect.translated(10, 5));
  QCOMPARE(text->GetNormalPos(), QPointF(110, 165));
}

void tst_ResizeLayerCommand::narrowTargetIsTenPixels() {
  ZnCG* page = AddPage(QStringLiteral("narrow"));
  QUndoStack* stack = StackOf(page);
  ZnCGSubItem* picture = AddPicture(page, QRectF(0, 0, 4, 100));
  Select(page, {picture});
  // The target width 2 is raised to 10, giving factor 10 / 4 = 2.5 and a picture 10 wide. Undo
  // must still return to 4, not to a width derived from the requested 2.
  stack->push(new ResizeLayerCommand(page, 5, QRectF(0, 0, 4, 100), QRectF(0, 0, 2, 100), false));
  QCOMPARE(picture->getNormalRect(), QRectF(0, 0, 10, 100));
  stack->undo();
  QCOMPARE(picture->getNormalRect(), QRectF(0, 0, 4, 100));
}

// The drag changed the layers already; undo must give each its own rectangle
// back, although mapping the group's bounds back would not.
void tst_ResizeLayerCommand::liveResizeUndoGivesEveryLayerItsRectangle() {
  ZnCG* page = AddPage(QStringLiteral("live"));
  QUndoStack* stack = StackOf(page);
  ZnCGSubItem* a = AddPicture(page, QRectF(10, 10, 50, 50));
  ZnCGSubItem* b = AddPicture(page, QRectF(100, 30, 40, 20));
  Select(page, {a, b});
  const QRectF pressBounds = page->GetSelectedRect();
  // Taken before the rectangles are overwritten below, and in the order the layers were selected,
  // since the command gets a bare list without layer pointers.
  const QVector<QRectF> pressRects{a->getNormalRect(), b->getNormalRect()};
  // What a drag with the factor floor leaves: not a mapping of the bounds.
  a->setNormalRect(QRectF(10, 10, 5, 5), true);
  b->setNormalRect(QRectF(20, 30, 4, 2), true);
  const QRectF dragged = page->GetSelectedRect();
  // The true flag says that the layers already have their final geometry, so the redo() run by
  // push() must not scale them a second time.
  stack->push(new ResizeLayerCommand(page, 2, pressBounds, dragged, true, pressRects));
  QCOMPARE(a->getNormalRect(), QRectF(10, 10, 5, 5));
  stack->undo();
  QCOMPARE(a->getNormalRect(), pressRects[0]);
  QCOMPARE(b->getNormalRect(), pressRects[1]);
  // Unlike the first redo, this one has real work: it must bring back the dragged rectangles that
  // undo replaced.
  stack->redo();
  QCOMPARE(a->getNormalRect(), QRectF(10, 10, 5, 5));
  QCOMPARE(b->getNormalRect(), QRectF(20, 30, 4, 2));
}

// With no press rectangles given, undo has to scale from the new bounds to the old: 200 * 0.5 =
// 100 wide and 50 * 2 = 100 high. That is exact here because the single layer fills the bounds.
void tst_ResizeLayerCommand::liveResizeWithoutPressRectsMapsBack() {
  ZnCG* page = AddPage(QStringLiteral("mapped back"));
  QUndoStack* stack = StackOf(page);
  ZnCGSubItem* a = AddPicture(page, QRectF(0, 0, 100, 100));
  Select(page, {a});
  a->setNormalRect(QRectF(0, 0, 200, 50), true);
  stack->push(new ResizeLayerCommand(page, 2, QRectF(0, 0, 100, 100), QRectF(0, 0, 200, 50), true));
  QCOMPARE(a->getNormalRect(), QRectF(0, 0, 200, 50));
  stack->undo();
  QCOMPARE(a->getNormalRect(), QRectF(0, 0, 100, 100));
}

void tst_ResizeLayerCommand::alignment_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QPointF>("second");
  // Reference (100, 50, 80, 40), centre (140, 70); the other 101 x 31.
  QTest::newRow("left") << 1 << QPointF(100, 200);
  // Half of an odd size is rounded down: 101 / 2 counts as 50, so x is 90 and not 89.5. The
  // vertical centre does the same with 31 / 2 = 15.
  QTest::newRow("horizontal centre") << 2 << QPointF(140 - 50, 200);
  QTest::newRow("right") << 3 << QPointF(180 - 101, 200);
  QTest::newRow("top") << 4 << QPointF(300, 50);
  QTest::newRow("vertical centre") << 5 << QPointF(300, 70 - 15);
  QTest::newRow("bottom") << 6 << QPointF(300, 90 - 31);
  // An unknown code must leave the layer where it was added.
  QTest::newRow("unknown") << 7 << QPointF(300, 200);
}

void tst_ResizeLayerCommand::alignment() {
  QFETCH(int, code);
  QFETCH(QPointF, second);
  ZnCG* page = AddPage(QStringLiteral("align"));
  QUndoStack* stack = StackOf(page);
  ZnCGSubItem* reference = AddPicture(page, QRectF(100, 50, 80, 40));
  ZnCGSubItem* other = AddPicture(page, QRectF(300, 200, 101, 31));
  Select(page, {reference, other});
  stack->push(new AlignmentLayerCommand(page, code));
  QCOMPARE(other->GetNormalPos(), second);
  QCOMPARE(reference->GetNormalPos(), QPointF(100, 50));
  stack->undo();
  QCOMPARE(other->GetNormalPos(), QPointF(300, 200));
  // Undo must also leave the selection as it was, with the reference still first.
  QCOMPARE(page->SelectedLayer(), (QList<ZnCGSubItem*>{reference, other}));
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_ResizeLayerCommand test;
  // qExec returns a nonzero value when a test fails, which becomes the exit code the test runner
  // sees.
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ResizeLayerCommand.moc"
