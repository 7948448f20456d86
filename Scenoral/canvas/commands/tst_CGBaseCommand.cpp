/*
 * Tests the canvas commands by running them on real pages through each page's undo stack. Most
 * rows and tests add layers, select some, make a command that records that selection, push it, and
 * compare the page before and after undo and redo. One data-driven walk puts nearly every command
 * through the same cycle; the other tests cover merging, ownership of layers off the page,
 * ordering, selection and change reports. The application directory, page size and movie clip are
 * prepared once and shared, while pages are removed after each test or row.
 */
#include "AddLayerCommand.h"
#include "AlignmentLayerCommand.h"
#include "LayerPropertyCommands.h"
#include "DeleteLayerCommand.h"
#include "FontTextLayerCommad2.h"
#include "core/GlobalUndoGroup.h"
#include "ImageSeriesLayerCommand.h"
#include "KeyMoveCommand.h"
#include "LayerLoopCommand.h"
#include "MoveLayerCommand.h"
#include "PasteLayerCommand.h"
#include "ReplaceLayerCommand.h"
#include "ResizeLayerCommand.h"
#include "XDataTableNameLayerCommand.h"
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"

#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/testsupport/MediaFixtures.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace CanvasFixture;
using ZnCG_NS::CSoureType;

namespace {

const QSize kPage(640, 360);

// Sets a page up for one command and makes the command; the page's
// selection is what the command records.
using MakeCommand = std::function<QUndoCommand*(ZnCG*)>;

// Returned in the order made, which is the reverse of GetItemList, where the newest layer comes
// first. The middle picture has index 1 in both.
QList<ZnCGSubItem*> threePictures(ZnCG* page) {
  QList<ZnCGSubItem*> made;
  made << AddPicture(page, QRectF(10, 20, 100, 50), 0xFFFF0000)
       << AddPicture(page, QRectF(200, 100, 60, 40), 0xFF00FF00)
       << AddPicture(page, QRectF(300, 200, 80, 80), 0xFF0000FF);
  return made;
}

// Replaces the page's selection, so a caller that wants more layers selected calls Select
// afterwards.
ZnCGSubItem* selectedOne(ZnCG* page, CSoureType type) {
  ZnCGSubItem* layer = AddLayer(page, type, QRectF(40, 30, 120, 60));
  Select(page, {layer});
  return layer;
}

LayerDescriptor pictureDescriptor(const QPoint& pos, QRgb colour, const QSize& size) {
  LayerDescriptor d;
  d.type = ZnCG_NS::CSoureType_Image;
  d.pos = pos;
  d.imageFiles << PngInfo(size, colour);
  return d;
}

// Global because the row functions run long after they are registered; initTestCase fills it in
// before any of them is called.
QString g_movie;

}  // namespace

// Lets QtTest store the function type in a data column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(MakeCommand)

class tst_CGBaseCommand : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  // QtTest calls this after every test function and every data row, so no page or undo stack leaks
  // into the next one.
  void cleanup() { ZnCGManager::instance()->removeAll(); }

  // QtTest pairs this with undoWalk by the _data suffix and calls undoWalk once for each row.
  void undoWalk_data();
  void undoWalk();
  void keyMovesMergeOnlyOnTheSameLayers();
  void stackLimitFreesWhatFallsOff();
  void discardedAddFreesItsLayers();
  void deleteRestoresOrderAndSelection();
  void pasteNudgesAndCascades();
  void replaceKeepsCommonPropertiesBothWays();
  void replaceWithUnreadableFileMakesNoLayer();
  void firstLayerCommandsSkipAnotherType();
  void loopUndoRestoresTheDuration();
  void nothingSelectedChangesNothing();
  void globalGroupIsOneObject();
  void propertyTextAndReports_data();
  void propertyTextAndReports();

 private:
  // Deletes the directory, with the clip in it, when the test object goes.
  QTemporaryDir dir_;
};

void tst_CGBaseCommand::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  ZnCGGlobalSetting::instance().SetCGFps(25);
  // When a check fails here, QtTest runs none of the tests, so they can rely on the directory and
  // the clip.
  QVERIFY(dir_.isValid());
  g_movie = dir_.filePath(QStringLiteral("clip.mp4"));
  QVERIFY(ZnCGTest::makeColourClip(g_movie, 50, 25, QSize(64, 36),
                                   {"-c:v", "mpeg4", "-bf", "0", "-q:v", "2"}));
}

void tst_CGBaseCommand::undoWalk_data() {
  QTest::addColumn<MakeCommand>("make");
  // The parameter type turns each lambda into a MakeCommand, the exact type the column was
  // declared with. Nothing runs yet: undoWalk calls the function on a fresh page.
  auto row = [](const char* name, MakeCommand make) { QTest::newRow(name) << make; };

  row("add two pictures", [](ZnCG* page) {
    threePictures(page);
    Select(page, {page->GetItemList().at(1)});
    return new AddLayerCommand(page, {pictureDescriptor(QPoint(5, 6), 0xFF112233, QSize(30, 20)),
                                      pictureDescriptor(QPoint(50, 60), 0xFF445566, QSize(8, 8))});
  });
  row("delete two of three", [](ZnCG* page) {
    const QList<ZnCGSubItem*> all = threePictures(page);
    Select(page, all);
    // The two deleted pictures lie on either side of the one that stays, so undo has to put them
    // back at separate places in the order.
    return new DeleteLayerCommand(page, {all[0], all[2]});
  });
  row("paste at a point", [](ZnCG* page) {
    const QList<ZnCGSubItem*> all = threePictures(page);
    Select(page, {all[0], all[1]});
    ZnCG_NS::_copySubItem copied;
    page->CopyCurLayers(copied);
    // The copied group's top-left is (10, 20), so it shifts by (390, 280): the pictures land at
    // (400, 300) and (590, 380).
    return new PasteLayerCommand(page, copied, QPoint(400, 300));
  });
  row("replace a picture", [](ZnCG* page) {
    const QList<ZnCGSubItem*> all = threePictures(page);
    Select(page, {all[1]});
    // The descriptor's own place and size do not last: the new picture takes over the rectangle of
    // the old one, (200, 100, 60, 40).
    return new ReplaceLayerCommand(page, all[1],
                                   pictureDescriptor(QPoint(0, 0), 0xFFABCDEF, QSize(12, 12)));
  });
  row("move layer order", [](ZnCG* page) {
    threePictures(page);
    return new MoveLayerCommand(page, {0}, {2});
  });
  row("resize by a corner", [](ZnCG* page) {
    const QList<ZnCGSubItem*> all = threePictures(page);
    Select(page, {all[0], all[1]});
    // Handle 2 is the bottom right, so the top-left stays. The two pictures span 250 by 120;
    // growing to 300 by 150 scales them by 1.2 and 1.25, and the second moves from (200, 100) to
    // (238, 120).
    return new ResizeLayerCommand(page, 2, page->GetSelectedRect(),
                                  page->GetSelectedRect().adjusted(0, 0, 50, 30), false);
  });
  row("move by drag", [](ZnCG* page) {
    const QList<ZnCGSubItem*> all = threePictures(page);
    Select(page, {all[2]});
    const QRectF r = page->GetSelectedRect();
    // Handle 8 is a move. Although the flag says already applied, the picture has not moved yet,
    // and the first redo takes it from (300, 200) to (293, 209).
    return new ResizeLayerCommand(page, 8, r, r.translated(-7, 9), true);
  });
  row("arrow key", [](ZnCG* page) {
    Select(page, threePictures(page));
    return new KeyMoveCommand(page, QPoint(0, -1));
  });
  row("align bottom", [](ZnCG* page) {
    Select(page, threePictures(page));
    return new AlignmentLayerCommand(page, 6);
  });
  row("align horizontal centre", [](ZnCG* page) {
    Select(page, threePictures(page));
    return new AlignmentLayerCommand(page, 2);
  });
  row("transparency", [](ZnCG* page) {
    const QList<ZnCGSubItem*> all = threePictures(page);
    // One layer starts with another value, so undo passes only if each layer gets its own value
    // back instead of a common one.
    all[1]->SetTransparency(20);
    Select(page, all);
    return new AlphaLayerCommand(page, 30);
  });
  row("angle", [](ZnCG* page) {
    Select(page, threePictures(page));
    return new AngleLayerCommand(page, 45);
  });
  row("start on the timeline", [](ZnCG* page) {
    const QList<ZnCGSubItem*> all = threePictures(page);
    all[0]->SetDelayTime(700);
    // The inner call leaves just the sequence selected; the outer Select then replaces that with
    // both layers. The start time applies to a sequence as well, unlike the duration.
    Select(page, {all[0], selectedOne(page, ZnCG_NS::CSoureType_ImageSerise)});
    return new TimeInLayerCommand(page, 5000);
  });
  row("duration", [](ZnCG* page) {
    const QList<ZnCGSubItem*> all = threePictures(page);
    all[2]->SetDurationTime(3000);
    Select(page, all);
    return new TimeDurationLayerCommand(page, 1500);
  });
  row("loop on", [](ZnCG* page) {
    const QList<ZnCGSubItem*> all = threePictures(page);
    all[0]->SetDurationTime(4000);
    Select(page, all);
    return new LayerLoopCommand(page, true);
  });
  row("keep last", [](ZnCG* page) {
    Select(page, threePictures(page));
    return new LayerKeepLastCommand(page, true);
  });
  row("channel", [](ZnCG* page) {
    selectedOne(page, ZnCG_NS::CSoureType_Channel);
    return new ChannelLayerCommand(
        page, ChannelLayerConfig{3, QSize(1920, 1080), true, QRect(100, 100, 640, 360)});
  });
  row("clock type", [](ZnCG* page) {
    selectedOne(page, ZnCG_NS::CSoureType_Clock);
    return new ClockTypeLayerCommand(page, ZnCG_NS::CGTimeDate);
  });
  row("clock zone", [](ZnCG* page) {
    selectedOne(page, ZnCG_NS::CSoureType_Clock);
    return new ClockZoneLayerCommand(page, 15);
  });
  row("sequence rate", [](ZnCG* page) {
    AddPicture(page, QRectF(0, 0, 10, 10));
    // Braced lists are evaluated left to right, so first() is read while the picture is still the
    // only layer. Read after the animation was added, it would give the animation, since new
    // layers lead the list.
    Select(page, {page->GetItemList().first(), selectedOne(page, ZnCG_NS::CSoureType_Gif)});
    return new ImageSeriesLayerCommand(page, 7);
  });
  row("sequence in-point", [](ZnCG* page) {
    selectedOne(page, ZnCG_NS::CSoureType_ImageSerise);
    return new ImageSeriesDelayLayerCommand(page, 40);
  });
  row("sequence length", [](ZnCG* page) {
    selectedOne(page, ZnCG_NS::CSoureType_ImageSerise);
    return new ImageSeriesDurLayerCommand(page, 80);
  });
  row("movie in-point", [](ZnCG* page) {
    // Done before the command exists, so loading the file belongs to state 0 and not to the step
    // under test. The same holds for the next row.
    qobject_cast<ZnCGMovieLayer*>(selectedOne(page, ZnCG_NS::CSoureType_Movie))
        ->SetMovieFile(g_movie);
    return new MovieLayerDelayCommand(page, 400);
  });
  row("movie length", [](ZnCG* page) {
    qobject_cast<ZnCGMovieLayer*>(selectedOne(page, ZnCG_NS::CSoureType_Movie))
        ->SetMovieFile(g_movie);
    return new MovieLayerDurationCommand(page, 600);
  });
  row("text after editing", [](ZnCG* page) {
    auto* word = qobject_cast<ZnCGWord*>(selectedOne(page, ZnCG_NS::CSoureType_Text));
    word->SetWord(QStringLiteral("<p>old</p>"), false);
    // Changes both text and box, from 120 by 60 to 200 by 40, so undo has to restore the two
    // together.
    return new FontTextLayerCommad2(page, word, QStringLiteral("<p>新的</p>"), QSize(200, 40));
  });
  row("paste text", [](ZnCG* page) {
    ZnCGSubItem* text = AddLayer(page, ZnCG_NS::CSoureType_Text, QRectF(0, 0, 50, 20));
    // The picture between the two holds no text. It is skipped but keeps its index in the saved
    // values, otherwise undo would give the clock the wrong one.
    Select(page, {text, AddPicture(page, QRectF(1, 1, 5, 5)),
                  AddLayer(page, ZnCG_NS::CSoureType_Clock, QRectF(9, 9, 5, 5))});
    return new PasteTextLayerCommad(page, QStringLiteral("abc"));
  });
  // Puts one selected data layer on the page before making the command. The function is captured
  // by value because the row runs after this method has returned.
  auto data = [row](const char* name, std::function<QUndoCommand*(ZnCG*)> make) {
    row(name, [make](ZnCG* page) {
      selectedOne(page, ZnCG_NS::CSoureType_XData);
      return make(page);
    });
  };
  data("data type", [](ZnCG* p) { return new XDataTypeLayerCommand(p, 1); });
  data("data speed", [](ZnCG* p) { return new XDataSpeedLayerCommand(p, 250); });
  data("data loop", [](ZnCG* p) { return new XDataLoopTypeLayerCommand(p, true); });
  data("data direction", [](ZnCG* p) { return new XDataCheckLoopDirectionLayerCommand(p, 2); });
  data("data first row", [](ZnCG* p) { return new XDataBeginLoopPosLayerCommand(p, 3); });
  data("data last row", [](ZnCG* p) { return new XDataEndLoopPosPosLayerCommand(p, 9); });
  data("data format",
       [](ZnCG* p) { return new XDataContentLayerCommand(p, QStringLiteral("##A## ##B##")); });
  // Named to match no source: the step must be undoable even when there is nothing to fill the
  // layer with.
  data("data table",
       [](ZnCG* p) { return new XDataTableNameLayerCommand(p, QStringLiteral("no such source")); });
  data("data picture height",
       [](ZnCG* p) { return new XDataImageHeightLayerCommand(p, QStringLiteral("A"), 44); });
  data("data picture size", [](ZnCG* p) {
    return new XDataImageSizeLayerCommand(p, QStringLiteral("A"), QSize(40, 30));
  });
  data("data picture alignment", [](ZnCG* p) {
    return new XDataPictureAlignTypeLayerCommand(p, QStringLiteral("A"),
                                                 ZnCG_NS::PictureAlignCenter);
  });
}

// Every command: state 0, push, state 1, undo, state 0, redo, state 1.
void tst_CGBaseCommand::undoWalk() {
  QFETCH(MakeCommand, make);
  ZnCG* page = AddPage(QStringLiteral("walk"));
  QVERIFY(page);
  QUndoStack* stack = StackOf(page);
  QUndoCommand* command = make(page);
  // Taken after make, so the row's setup is in state 0 and only the command's own effect is
  // measured.
  const QString state0 = Describe(page);
  // Pushing calls redo, so state 1 is what the first redo leaves. The stack owns the command from
  // here on.
  stack->push(command);
  const QString state1 = Describe(page);
  // Without this, a command that does nothing would pass all the comparisons below.
  QVERIFY2(state1 != state0, qPrintable(state0));
  stack->undo();
  QCOMPARE(Describe(page), state0);
  // The second round catches commands that work only once, for instance because a layer was not
  // handed back to the command or to the page on undo.
  stack->redo();
  QCOMPARE(Describe(page), state1);
  stack->undo();
  QCOMPARE(Describe(page), state0);
}

void tst_CGBaseCommand::keyMovesMergeOnlyOnTheSameLayers() {
  ZnCG* page = AddPage(QStringLiteral("keys"));
  QUndoStack* stack = StackOf(page);
  const QList<ZnCGSubItem*> all = threePictures(page);
  Select(page, {all[0], all[1]});
  stack->push(new KeyMoveCommand(page, QPoint(1, 0)));
  stack->push(new KeyMoveCommand(page, QPoint(1, 0)));
  stack->push(new KeyMoveCommand(page, QPoint(0, 1)));
  // The three moves became one step: (1, 0), (1, 0) and (0, 1) add up to (2, 1).
  QCOMPARE(stack->count(), 1);
  QCOMPARE(static_cast<const KeyMoveCommand*>(stack->command(0))->delta(), QPoint(2, 1));
  // Another selection is a step of its own, and the first keeps its layers.
  Select(page, {all[2]});
  stack->push(new KeyMoveCommand(page, QPoint(-1, 0)));
  QCOMPARE(stack->count(), 2);
  QCOMPARE(all[2]->GetNormalPos(), QPointF(299, 200));
  stack->undo();
  stack->undo();
  QCOMPARE(all[0]->GetNormalPos(), QPointF(10, 20));
  QCOMPARE(all[1]->GetNormalPos(), QPointF(200, 100));
  QCOMPARE(all[2]->GetNormalPos(), QPointF(300, 200));
  // Undo brings back the selection the step was recorded with, although the third picture was
  // selected later.
  QCOMPARE(page->SelectedLayer(), (QList<ZnCGSubItem*>{all[0], all[1]}));
  // A property edit in between starts a new step.
  stack->redo();
  stack->push(new AlphaLayerCommand(page, 50));
  // Moves the same layers as the first step, but a stack offers a new command only to the latest
  // one for merging, and that is the transparency step.
  stack->push(new KeyMoveCommand(page, QPoint(1, 0)));
  // The two undos and one redo left a single step done. Pushing the transparency step dropped the
  // undone move, which leaves move, transparency, move.
  QCOMPARE(stack->count(), 3);
}

void tst_CGBaseCommand::stackLimitFreesWhatFallsOff() {
  ZnCG* page = AddPage(QStringLiteral("limit"));
  QUndoStack* stack = StackOf(page);
  QCOMPARE(stack->undoLimit(), 20);
  const QList<ZnCGSubItem*> all = threePictures(page);
  QPointer<ZnCGSubItem> deleted = all[0];
  stack->push(new DeleteLayerCommand(page, {all[0]}));
  QVERIFY(deleted);  // held by the command while it can be undone
  // The angle steps need a recorded layer that is still on the page.
  Select(page, {all[1]});
  for (int i = 0; i < 20; ++i)
    stack->push(new AngleLayerCommand(page, i + 1));
  // The delete and 20 angle steps make 21, one over the limit, so the oldest, the delete, is
  // destroyed and frees the picture it held. The count also shows that angle steps do not merge.
  QCOMPARE(stack->count(), 20);
  QVERIFY(!deleted);
  QCOMPARE(page->GetItemList().size(), 2);
  // Falling off after an undone delete frees nothing twice: the layer is
  // back in the page.
  ZnCG* other = AddPage(QStringLiteral("limit 2"));
  QUndoStack* stack2 = StackOf(other);
  QPointer<ZnCGSubItem> back = AddPicture(other, QRectF(0, 0, 4, 4));
  stack2->push(new DeleteLayerCommand(other, {back.data()}));
  stack2->undo();
  ZnCGManager::instance()->remove(other);
  // After the undo the page owns the picture again, so it goes with the page, while the command
  // has nothing left to free.
  QVERIFY(!back);
}

void tst_CGBaseCommand::discardedAddFreesItsLayers() {
  ZnCG* page = AddPage(QStringLiteral("discard"));
  QUndoStack* stack = StackOf(page);
  stack->push(
      new AddLayerCommand(page, {pictureDescriptor(QPoint(1, 2), 0xFF0000FF, QSize(9, 9))}));
  QPointer<ZnCGSubItem> added = page->GetItemList().first();
  stack->undo();
  // Undo took the picture off the page without destroying it, since a redo would need the same
  // object.
  QVERIFY(added);
  QVERIFY(page->GetItemList().isEmpty());
  QVERIFY(!added->parent());  // the command alone holds it
  // The page is empty, so this step changes nothing there. It is pushed because a push deletes the
  // undone steps after the current one, here the add with its picture.
  stack->push(new AngleLayerCommand(page, 10));
  QVERIFY(!added);
}

void tst_CGBaseCommand::deleteRestoresOrderAndSelection() {
  ZnCG* page = AddPage(QStringLiteral("delete"));
  QUndoStack* stack = StackOf(page);
  threePictures(page);
  AddPicture(page, QRectF(5, 5, 5, 5));
  const QList<ZnCGSubItem*> before = page->GetItemList();
  // Selected against the list order, to show that undo restores the order of selection too. One
  // deleted picture is selected and the other is not.
  Select(page, {before[1], before[0]});
  stack->push(new DeleteLayerCommand(page, {before[1], before[3]}));
  QCOMPARE(page->GetItemList(), (QList<ZnCGSubItem*>{before[0], before[2]}));
  // The deleted picture drops out of the selection and the remaining one stays.
  QCOMPARE(page->SelectedLayer(), QList<ZnCGSubItem*>{before[0]});
  // The text names the first layer in the list passed in, not the first one selected.
  QCOMPARE(stack->command(0)->text(),
           QStringLiteral("delete layer,first name = %1,count=2").arg(before[1]->GetLayerName()));
  stack->undo();
  QCOMPARE(page->GetItemList(), before);
  QCOMPARE(page->SelectedLayer(), (QList<ZnCGSubItem*>{before[1], before[0]}));
}

void tst_CGBaseCommand::pasteNudgesAndCascades() {
  ZnCG* page = AddPage(QStringLiteral("paste"));
  QUndoStack* stack = StackOf(page);
  const QList<ZnCGSubItem*> all = threePictures(page);
  Select(page, {all[2], all[0]});
  ZnCG_NS::_copySubItem copied;
  page->CopyCurLayers(copied);
  QCOMPARE(copied.layers.size(), 2);
  // Without a point: 5 off each copied place; again: 5 further.
  stack->push(new PasteLayerCommand(page, copied, QPoint(0, 0)));
  stack->push(new PasteLayerCommand(page, copied, QPoint(0, 0)));
  const QList<ZnCGSubItem*> items = page->GetItemList();
  QCOMPARE(items.size(), 7);
  QCOMPARE(items[0]->GetNormalPos(), QPointF(310, 210));  // first copied on top
  QCOMPARE(items[1]->GetNormalPos(), QPointF(20, 30));
  QCOMPARE(items[2]->GetNormalPos(), QPointF(305, 205));
  QCOMPARE(items[3]->GetNormalPos(), QPointF(15, 25));
  QCOMPARE(items[0]->GetLayerName(), all[2]->GetLayerName());
  // The second paste's own layers are selected, in the reverse of the order they were copied in.
  QCOMPARE(page->SelectedLayer(), (QList<ZnCGSubItem*>{items[1], items[0]}));
  // At a point: the group's top-left lands on it, the arrangement kept.
  stack->push(new PasteLayerCommand(page, copied, QPoint(100, 100)));
  const QList<ZnCGSubItem*> placed = page->GetItemList();
  // The copied pictures lie at (300, 200) and (10, 20), so the group's top-left is (10, 20).
  // Moving it to (100, 100) adds (90, 80) to both, which gives (390, 280) and (100, 100).
  QCOMPARE(placed[0]->GetNormalPos(), QPointF(390, 280));
  QCOMPARE(placed[1]->GetNormalPos(), QPointF(100, 100));
}

void tst_CGBaseCommand::replaceKeepsCommonPropertiesBothWays() {
  ZnCG* page = AddPage(QStringLiteral("replace"));
  QUndoStack* stack = StackOf(page);
  const QList<ZnCGSubItem*> all = threePictures(page);
  all[1]->SetTransparency(40);
  all[1]->SetAngle(30);
  all[1]->AddCartoon();
  // Another layer than the replaced one is selected, which tells the two outcomes apart: redo
  // selects the replacement, undo returns to this one.
  Select(page, {all[0]});
  LayerDescriptor movie;
  movie.type = ZnCG_NS::CSoureType_Movie;
  movie.movieFile = g_movie;
  stack->push(new ReplaceLayerCommand(page, all[1], movie));
  ZnCGSubItem* replacement = page->GetItemList().at(1);
  QCOMPARE(replacement->ItemType(), ZnCG_NS::CSoureType_Movie);
  // The descriptor gives no place or size, so the rectangle can only come from the old picture.
  QCOMPARE(replacement->getNormalRect(), QRectF(200, 100, 60, 40));
  QCOMPARE(replacement->GetTransparency(), 40.0);
  QCOMPARE(replacement->GetAngle(), 30.0);
  QCOMPARE(replacement->GetLayerName(), all[1]->GetLayerName());
  QCOMPARE(replacement->GetCartoonList().size(), 1);
  QCOMPARE(page->SelectedLayer(), QList<ZnCGSubItem*>{replacement});
  // A move made meanwhile goes back with the properties.
  replacement->setNormalPos(QPointF(1, 2));
  stack->undo();
  // Compares pointers: the original object comes back, not a copy, so steps that refer to it still
  // find it.
  QCOMPARE(page->GetItemList().at(1), all[1]);
  QCOMPARE(all[1]->GetNormalPos(), QPointF(1, 2));
  QCOMPARE(all[1]->GetCartoonList().size(), 1);
  QCOMPARE(page->SelectedLayer(), QList<ZnCGSubItem*>{all[0]});
}

void tst_CGBaseCommand::replaceWithUnreadableFileMakesNoLayer() {
  ZnCG* page = AddPage(QStringLiteral("unreadable"));
  const QList<ZnCGSubItem*> all = threePictures(page);
  const QString before = Describe(page);
  LayerDescriptor missing;
  missing.type = ZnCG_NS::CSoureType_Image;
  missing.imageFiles << ZnCG_NS::CGImgInfo{dir_.filePath(QStringLiteral("gone.png")), {}, {}};
  // Driven directly and never pushed, as the class asks when there is no new layer. Redo and undo
  // must then leave the page alone.
  ReplaceLayerCommand command(page, all[0], missing);
  QVERIFY(!command.hasNewLayer());
  command.redo();
  command.undo();
  QCOMPARE(Describe(page), before);
}

void tst_CGBaseCommand::firstLayerCommandsSkipAnotherType() {
  ZnCG* page = AddPage(QStringLiteral("types"));
  QUndoStack* stack = StackOf(page);
  ZnCGSubItem* picture = AddPicture(page, QRectF(0, 0, 20, 20));
  ZnCGSubItem* clock = AddLayer(page, ZnCG_NS::CSoureType_Clock, QRectF(50, 50, 10, 10));
  // The picture comes first, so the clock command must not go on to the clock behind it; the other
  // three commands match neither layer.
  Select(page, {picture, clock});
  const QString before = Describe(page);
  stack->push(new ClockTypeLayerCommand(page, ZnCG_NS::CGTimeDate));
  stack->push(new XDataSpeedLayerCommand(page, 10));
  stack->push(new ChannelLayerCommand(page, ChannelLayerConfig{2, QSize(8, 8), true, QRect()}));
  stack->push(new MovieLayerDelayCommand(page, 100));
  QCOMPARE(Describe(page), before);
  // Skipping must hold for undo as well, when the saved value was never read from a matching
  // layer.
  stack->undo();
  QCOMPARE(Describe(page), before);
}

void tst_CGBaseCommand::loopUndoRestoresTheDuration() {
  ZnCG* page = AddPage(QStringLiteral("loop"));
  QUndoStack* stack = StackOf(page);
  ZnCGSubItem* a = AddPicture(page, QRectF(0, 0, 20, 20));
  ZnCGSubItem* b = AddPicture(page, QRectF(0, 0, 20, 20));
  a->SetDurationTime(4000);
  b->SetDurationTime(-1);
  Select(page, {a, b});
  // Turning the loop off changes only the endless layer; the one with 4000 ms already has an end
  // and keeps it.
  stack->push(new LayerLoopCommand(page, false));
  QCOMPARE(a->GetDurationTime(), qint64(4000));
  QCOMPARE(b->GetDurationTime(), qint64(ZnCGSubItem::kNoLoopDurationMs));
  stack->push(new LayerLoopCommand(page, true));
  QCOMPARE(a->GetDurationTime(), qint64(-1));
  // Each step saved the durations it found, so undoing the second gives 4000 back to the first
  // picture, and undoing the first makes the other endless again.
  stack->undo();
  QCOMPARE(a->GetDurationTime(), qint64(4000));
  stack->undo();
  QCOMPARE(b->GetDurationTime(), qint64(-1));
  QVERIFY(b->IsLoop());
}

void tst_CGBaseCommand::nothingSelectedChangesNothing() {
  ZnCG* page = AddPage(QStringLiteral("empty"));
  QUndoStack* stack = StackOf(page);
  threePictures(page);
  // With nothing selected the commands record no layers, and both redo and undo have to cope with
  // the empty list.
  Select(page, {});
  const QString before = Describe(page);
  stack->push(new AlphaLayerCommand(page, 70));
  stack->push(new KeyMoveCommand(page, QPoint(3, 3)));
  stack->push(new ImageSeriesLayerCommand(page, 12));
  QCOMPARE(Describe(page), before);
  stack->undo();
  QCOMPARE(Describe(page), before);
}

void tst_CGBaseCommand::globalGroupIsOneObject() {
  GlobalUndoGroup* group = GlobalUndoGroup::instance();
  QVERIFY(group);
  QCOMPARE(GlobalUndoGroup::instance(), group);
  QVERIFY(!group->parent());
  ZnCG* page = AddPage(QStringLiteral("group"));
  QVERIFY(group->stacks().contains(StackOf(page)));
  // An undo group passes undo on to its active stack only, so the page's stack has to be made
  // active first.
  group->setActiveStack(StackOf(page));
  Select(page, threePictures(page));
  StackOf(page)->push(new KeyMoveCommand(page, QPoint(4, 0)));
  group->undo();
  // The last item is the first picture made: it went from (10, 20) to (14, 20) and came back.
  QCOMPARE(page->GetItemList().last()->GetNormalPos(), QPointF(10, 20));
}

// What the undo view shows, and whether a step on three layers reaches the
// page's listeners as one change report or one per layer.
void tst_CGBaseCommand::propertyTextAndReports_data() {
  QTest::addColumn<MakeCommand>("make");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("oneReportOnRedo");
  QTest::addColumn<bool>("oneReportOnUndo");
  auto row = [](const char* name, const char* text, bool redo, bool undo, MakeCommand make) {
    QTest::newRow(name) << make << QString::fromUtf8(text) << redo << undo;
  };
  // The rows cover three patterns: transparency reports once in both directions, angle in neither,
  // and the other two on redo but not on undo.
  row("alpha", "alpha layer", true, true, [](ZnCG* p) { return new AlphaLayerCommand(p, 30); });
  row("angle", "Angle layer", false, false, [](ZnCG* p) { return new AngleLayerCommand(p, 45); });
  row("time in", "", true, false, [](ZnCG* p) { return new TimeInLayerCommand(p, 5000); });
  row("keep last", "", true, false, [](ZnCG* p) { return new LayerKeepLastCommand(p, true); });
}

void tst_CGBaseCommand::propertyTextAndReports() {
  QFETCH(MakeCommand, make);
  QFETCH(QString, text);
  QFETCH(bool, oneReportOnRedo);
  QFETCH(bool, oneReportOnUndo);
  ZnCG* page = AddPage(QStringLiteral("reports"));
  // Takes several layers, because with a single one a joint report could not be told from one per
  // layer.
  Select(page, threePictures(page));
  QUndoStack* stack = StackOf(page);
  // Created after the setup, so the reports from adding and selecting pictures are not counted.
  QSignalSpy reports(page, &ZnCG::signalDataChanged);
  stack->push(make(page));
  QCOMPARE(stack->command(0)->text(), text);
  // An expected false accepts every count but one, so it does not pin the number of separate
  // reports.
  QCOMPARE(reports.count() == 1, oneReportOnRedo);
  // Lets the reports of undo be counted apart from those of redo.
  reports.clear();
  stack->undo();
  QCOMPARE(reports.count() == 1, oneReportOnUndo);
}

int main(int argc, char** argv) {
  // Declared before the test object, so it exists first and is destroyed last.
  QApplication app(argc, argv);
  tst_CGBaseCommand test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_CGBaseCommand.moc"
