/*
 * Sends mouse, wheel, key, drag and clipboard input to one shown canvas and reads the effect from
 * the page's layers, its selection and its undo stack. The canvas lives for the whole run, while
 * init() binds a fresh page at zoom 0.5 for each test and cleanup() removes the pages. Event
 * points are widget pixels and layer rectangles are page pixels, so at that zoom a widget distance
 * counts double on the page. The undo stack's count is checked throughout: a gesture should leave
 * one command, and a mere selection or a refused input none.
 */
#include "core/ZnCGManager.h"
#include "ZnCGShowWidget.h"
#include "canvas/ZnScreenClipingDlg.h"
#include "core/GlobalUndoGroup.h"
#include "commands/KeyMoveCommand.h"
#include "dialogs/ZnMsgDlg.h"
#include "testsupport/CanvasFixture.h"
#include "testsupport/ModalScript.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <ZnCG/render_system/RenderView.h>
#include <ZnCG/testsupport/PictureHeaders.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

using namespace CanvasFixture;
using ZnCG_NS::RenderSystem;

namespace {

// Expected sizes derive from this: 640 x 360 at zoom 0.5 gives a 320 x 180 canvas.
const QSize kPage(640, 360);

QUndoStack* stack(ZnCG* page) {
  return StackOf(page);
}

// A left-button drag through the canvas's own handlers: press, moves in
// steps with the button held, release.
void drag(QWidget* canvas, QPoint from, QPoint to, int steps = 4,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::mousePress(canvas, Qt::LeftButton, modifiers, from);
  for (int i = 1; i <= steps; ++i) {
    // Division of a QPoint rounds, so (60, 60) to (100, 90) in four steps passes (70, 68), (80,
    // 75) and (90, 83). The last step has i equal to steps and lands exactly on the target.
    const QPoint at = from + (to - from) * i / steps;
    // A move event has no button of its own; the held button goes into the separate buttons
    // argument, by which a handler can tell a drag from a hover.
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     modifiers);
    QApplication::sendEvent(canvas, &move);
  }
  QTest::mouseRelease(canvas, Qt::LeftButton, modifiers, to);
}

// A delta of 120 is one notch of an ordinary wheel. sendEvent() delivers directly, so the new zoom
// can be read as soon as this returns.
void wheel(QWidget* canvas, int delta, Qt::KeyboardModifiers modifiers) {
  const QPoint at(10, 10);
  QWheelEvent event(QPointF(at), QPointF(canvas->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &event);
}

// Right-clicks the canvas at `at` and runs act on the popup menu once it is
// open (from inside its own loop). Tests share one display without a window
// manager, and a popup can be gone before it is seen: click again then.
// False when no menu was seen.
bool rightClickMenu(QWidget* canvas, QPoint at, const std::function<void(QMenu*)>& act) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool acted = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (acted || !menu || !menu->isVisible())
        return;
      // Stopped before act runs, so that an event loop started within act cannot enter this
      // handler a second time.
      timer.stop();
      acted = true;
      act(menu);
    });
    // The timer has to be running before the click: the menu's loop runs inside the click, and
    // code placed after it would come too late to act on the open menu.
    timer.start();
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, at);
    if (acted)
      return true;
  }
  return false;
}

// Also matches the title of a submenu, as an entry that opens one may be known by that. Returns
// null when nothing matches, which contextMenuRateOfSequences uses as proof that an entry is
// absent.
QAction* actionNamed(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text || (action->menu() && action->menu()->title() == text))
      return action;
  }
  return nullptr;
}

// Leaves room for blending at line edges: pure green passes, while the red of the test layer fails
// on both its green and its red part.
bool isGreen(QRgb c) {
  return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60;
}

}  // namespace

class tst_ZnCGShowWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void bindingSizesTheCanvas();
  void wheelZoom_data();
  void wheelZoom();
  void clicksSelect();
  void jitterIsAClickNotAMove();
  void dragMovesByDistanceOverZoom();
  void handleResizeThenUndoReturnsEveryLayer();
  void handleStepsStopAtATenth();
  void rubberBandSelectsShownLayers();
  void arrowKeysMergeForOneSelection();
  void deleteKeyAndUndo();
  void copyAndPasteTwoLayersBetweenPages();
  void pasteOfPictureOrNothingLeavesText();
  void droppedPngBecomesPictureAtDropPoint();
  void droppedPictureTooLargeIsRefusedWithAMessage_data();
  void droppedPictureTooLargeIsRefusedWithAMessage();
  void layerMoveIsTakenOnlyFromTheCanvasOwnDrag();
  void contextMenuOnEmptyPlace();
  void contextMenuRateOfSequences();
  void overlayReachesTheCompositor();
  void handlesFollowTheSelection();
  void doubleClickOpensTheChannelsCropDialog_data();
  void doubleClickOpensTheChannelsCropDialog();

 private:
  ZnCG* newPage(const QString& name);

  // Created in initTestCase() and deleted in cleanupTestCase(), so zoom and other canvas state
  // carry over from one test to the next unless init() resets them.
  ZnCGShowWidget* canvas_ = nullptr;
  // Set anew by init(). After cleanup() has emptied the manager it must not be used until the next
  // init().
  ZnCG* page_ = nullptr;
  // Shared by the drop tests and removed from disk together with the test object; a file written
  // again under the same name replaces the earlier one.
  QTemporaryDir dir_;
};

void tst_ZnCGShowWidget::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  // Comes before the canvas is created and shown, and the check below ends the run early if
  // rendering did not start.
  RenderSystem::Instance()->Init();
  QVERIFY(RenderSystem::Instance()->IsRunning());
  QVERIFY(dir_.isValid());
  canvas_ = new ZnCGShowWidget;
  ZnCGManager::instance()->SetShowWidget(canvas_);
  SafeFrameSetting noFrame;
  // With the safe-frame line off, it cannot be mistaken for the selection outline that
  // overlayReachesTheCompositor looks for.
  noFrame.isLine = false;
  canvas_->setSafeFrame(noFrame);
  canvas_->show();
  QVERIFY(QTest::qWaitForWindowExposed(canvas_));
}

void tst_ZnCGShowWidget::cleanupTestCase() {
  // Goes backwards through initTestCase(): pages first, then the canvas, and the render system
  // last, once its users are gone.
  ZnCGManager::instance()->removeAll();
  delete canvas_;
  RenderSystem::Instance()->Uninit();
}

// Makes a page current everywhere at once: in the compositor, on the canvas and in the undo group.
// An earlier page leaves the compositor but stays in the manager, which lets the copy test look at
// its source page again afterwards.
ZnCG* tst_ZnCGShowWidget::newPage(const QString& name) {
  ZnCG* page = AddPage(name);
  RenderSystem::Instance()->RemoveAllRender();
  RenderSystem::Instance()->AddToRender(page);
  canvas_->setCG(page);
  // Undo through the group acts on its active stack, so without this it would still reach the
  // previous page's commands.
  GlobalUndoGroup::instance()->setActiveStack(StackOf(page));
  return page;
}

void tst_ZnCGShowWidget::init() {
  page_ = newPage(QStringLiteral("page"));
  QVERIFY(page_);
  // The tests' points assume this zoom: widget (30, 30) is page (60, 60). Tests that want widget
  // and page pixels to coincide set 1.0 themselves.
  canvas_->setRatio(0.5);
  canvas_->activateWindow();
  canvas_->setFocus();
}

void tst_ZnCGShowWidget::cleanup() {
  RenderSystem::Instance()->RemoveAllRender();
  ZnCGManager::instance()->removeAll();
  // Nothing here unbinds the canvas by hand; removing the pages has to do it, or the canvas would
  // keep pointing at a page that is gone.
  QVERIFY(!canvas_->getCG());
}

void tst_ZnCGShowWidget::bindingSizesTheCanvas() {
  QSignalSpy sized(canvas_, &ZnCGShowWidget::signalSizeChanged);
  // init() left the zoom at 0.5, so this is a real change and gives one signal, whose second
  // argument is the zoom.
  canvas_->setRatio(1.0);
  QCOMPARE(canvas_->size(), kPage);
  QCOMPARE(sized.size(), 1);
  QCOMPARE(sized.first().at(1).toDouble(), 1.0);
  canvas_->setRatio(0.5);
  QCOMPARE(canvas_->size(), QSize(320, 180));
  QCOMPARE(canvas_->view()->size(), QSize(320, 180));
  // The canvas and its view resize at once, but the overlay picture may follow later and is
  // therefore polled.
  QTRY_COMPARE(canvas_->overlayPicture().size(), QSize(320, 180));
  // Unbound: no zoom by the wheel and no size reports.
  canvas_->setCG(nullptr);
  sized.clear();
  // Ctrl with the wheel zooms a bound canvas. The value read next also shows that unbinding keeps
  // the last zoom.
  wheel(canvas_, 120, Qt::ControlModifier);
  QCOMPARE(canvas_->getRatio(), 0.5);
  QCOMPARE(sized.size(), 0);
}

void tst_ZnCGShowWidget::wheelZoom_data() {
  QTest::addColumn<double>("start");
  QTest::addColumn<QList<int>>("deltas");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<double>("ratio");
  // One notch is a step of 0.1: five of the six notches go from 1.0 to 1.5, and the sixth changes
  // nothing.
  QTest::newRow("five steps up stop at 1.5")
      << 1.0 << QList<int>{120, 120, 120, 120, 120, 120} << int(Qt::ControlModifier) << 1.5;
  QTest::newRow("down from 0.25 stays")
      << 0.25 << QList<int>{-120} << int(Qt::ControlModifier) << 0.25;
  QTest::newRow("from 0.2 up") << 0.2 << QList<int>{120} << int(Qt::ControlModifier) << 0.3;
  // setRatio() accepts 0.2 although the wheel's lower limit is 0.25. A notch down would give 0.1,
  // which is raised to that limit, so the zoom grows; the row above steps normally to 0.3.
  QTest::newRow("from 0.2 down") << 0.2 << QList<int>{-120} << int(Qt::ControlModifier) << 0.25;
  QTest::newRow("ctrl shift scrolls")
      << 1.0 << QList<int>{120} << int(Qt::ControlModifier | Qt::ShiftModifier) << 1.0;
}

void tst_ZnCGShowWidget::wheelZoom() {
  QFETCH(double, start);
  QFETCH(QList<int>, deltas);
  QFETCH(int, modifiers);
  QFETCH(double, ratio);
  canvas_->setRatio(start);
  for (int delta : deltas)
    wheel(canvas_, delta, Qt::KeyboardModifiers(modifiers));
  // QCOMPARE on doubles is fuzzy, so rounding errors from repeated steps of 0.1 do not fail the
  // test.
  QCOMPARE(canvas_->getRatio(), ratio);
  QCOMPARE(canvas_->size(), QSize(qRound(640 * ratio), qRound(360 * ratio)));
}

void tst_ZnCGShowWidget::clicksSelect() {
  // On the canvas this layer spans 10 to 60 both ways, and the next one 150 to 200 across and 100
  // to 150 down. The points (30, 30) and (175, 125) therefore hit one each.
  ZnCGSubItem* a = AddPicture(page_, QRectF(20, 20, 100, 100));
  ZnCGSubItem* b = AddPicture(page_, QRectF(300, 200, 100, 100));
  QTest::mouseClick(canvas_, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  QCOMPARE(page_->SelectedLayer(), QList<ZnCGSubItem*>{a});
  // Ctrl adds at once, Ctrl on a selected layer takes it out at the release.
  QTest::mouseClick(canvas_, Qt::LeftButton, Qt::ControlModifier, QPoint(175, 125));
  QCOMPARE(page_->SelectedLayer(), (QList<ZnCGSubItem*>{a, b}));
  QTest::mouseClick(canvas_, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 30));
  QCOMPARE(page_->SelectedLayer(), QList<ZnCGSubItem*>{b});
  // A click on one of several selected makes it the only one at the release.
  QTest::keyClick(canvas_, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(page_->SelectedLayer().size(), 2);
  QTest::mousePress(canvas_, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  // The press leaves both selected because it could still begin a drag of the two; the release
  // without movement settles that it was a click.
  QCOMPARE(page_->SelectedLayer().size(), 2);
  QTest::mouseRelease(canvas_, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  QCOMPARE(page_->SelectedLayer(), QList<ZnCGSubItem*>{a});
  // Empty place: nothing selected; a right click on a layer selects it.
  QTest::mouseClick(canvas_, Qt::LeftButton, Qt::NoModifier, QPoint(250, 20));
  QVERIFY(page_->SelectedLayer().isEmpty());
  // Changing the selection is not an undoable step.
  QCOMPARE(stack(page_)->count(), 0);
}

void tst_ZnCGShowWidget::jitterIsAClickNotAMove() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(20, 20, 100, 100));
  // One widget pixel each way would be two page pixels at this zoom, so a drag taken seriously
  // would leave the layer at (22, 22).
  drag(canvas_, QPoint(30, 30), QPoint(31, 31));
  QCOMPARE(page_->SelectedLayer(), QList<ZnCGSubItem*>{a});
  QCOMPARE(a->GetNormalPos(), QPointF(20, 20));
  QCOMPARE(stack(page_)->count(), 0);
}

void tst_ZnCGShowWidget::dragMovesByDistanceOverZoom() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(100, 100, 80, 60));
  ZnCGSubItem* b = AddPicture(page_, QRectF(300, 100, 40, 40));
  Select(page_, {a, b});
  // Widget (60, 60) is on a; 40 x 30 widget pixels at 0.5 are 80 x 60 page
  // pixels; both selected layers move.
  drag(canvas_, QPoint(60, 60), QPoint(100, 90));
  QCOMPARE(a->GetNormalPos(), QPointF(180, 160));
  QCOMPARE(b->GetNormalPos(), QPointF(380, 160));
  // The press was on a layer already selected. Unlike a plain click there, a drag keeps the whole
  // selection.
  QCOMPARE(page_->SelectedLayer(), (QList<ZnCGSubItem*>{a, b}));
  // The four move events together make a single command, so one undo brings both layers back.
  QCOMPARE(stack(page_)->count(), 1);
  stack(page_)->undo();
  QCOMPARE(a->GetNormalPos(), QPointF(100, 100));
  QCOMPARE(b->GetNormalPos(), QPointF(300, 100));
}

void tst_ZnCGShowWidget::handleResizeThenUndoReturnsEveryLayer() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(100, 100, 100, 50));
  ZnCGSubItem* b = AddPicture(page_, QRectF(250, 120, 30, 90));
  // Lies inside the bounds of the other two and is selected with them, yet a resize must leave its
  // rectangle alone.
  ZnCGSubItem* clock = AddLayer(page_, ZnCG_NS::CSoureType_Clock, QRectF(120, 170, 10, 10));
  const QRectF rectA = a->getNormalRect();
  const QRectF rectB = b->getNormalRect();
  const QRectF rectClock = clock->getNormalRect();
  QTest::keyClick(canvas_, Qt::Key_A, Qt::ControlModifier);
  // Waits for the bounds before reading the handle's place, since the press below has to land on
  // the handle.
  QTRY_VERIFY(canvas_->selectionBounds().width() > 0);
  // Bottom-right handle, dragged in several steps, one going far left.
  const QPoint grip = canvas_->handleRect(2).center().toPoint();
  QTest::mousePress(canvas_, Qt::LeftButton, Qt::NoModifier, grip);
  // Offsets count from the grip, not from the previous move. The bounds are 90 widget pixels wide,
  // so -200 goes far past the left edge. Scaling each step from the last result would lose the
  // original proportions there; undo must still give back the exact rectangles.
  for (const QPoint& d : {QPoint(10, 6), QPoint(-200, 3), QPoint(60, 40), QPoint(7, -2)}) {
    const QPoint at = grip + d;
    QMouseEvent move(QEvent::MouseMove, at, canvas_->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas_, &move);
  }
  QTest::mouseRelease(canvas_, Qt::LeftButton, Qt::NoModifier, grip + QPoint(7, -2));
  QCOMPARE(stack(page_)->count(), 1);
  const QRectF afterA = a->getNormalRect();
  QVERIFY(afterA != rectA);
  QCOMPARE(clock->getNormalRect(), rectClock);
  stack(page_)->undo();
  QCOMPARE(a->getNormalRect(), rectA);
  QCOMPARE(b->getNormalRect(), rectB);
  QCOMPARE(clock->getNormalRect(), rectClock);
  // Redo has to restore the rectangle the drag ended with, with no trace of the extreme steps in
  // between.
  stack(page_)->redo();
  QCOMPARE(a->getNormalRect(), afterA);
}

void tst_ZnCGShowWidget::handleStepsStopAtATenth() {
  canvas_->setRatio(1.0);
  ZnCGSubItem* a = AddPicture(page_, QRectF(100, 100, 100, 50));
  Select(page_, {a});
  QTRY_VERIFY(canvas_->selectionBounds().width() > 0);
  // Left handle far to the right: the factor stops at 0.1, right edge stays.
  drag(canvas_, canvas_->handleRect(7).center().toPoint(), QPoint(400, 125), 1);
  // The handle goes from x = 100 to 400, past the right edge at 200. The width stops at 100 x 0.1
  // = 10, and with that edge fixed the left side is at 190.
  QCOMPARE(a->getNormalRect(), QRectF(190, 100, 10, 50));
  stack(page_)->undo();
  // Bottom-right by (20, 10) in one event with Shift held: both 1.2.
  QTest::keyPress(canvas_, Qt::Key_Shift);
  drag(canvas_, canvas_->handleRect(2).center().toPoint(),
       canvas_->handleRect(2).center().toPoint() + QPoint(20, 0), 1);
  QTest::keyRelease(canvas_, Qt::Key_Shift);
  // The pointer moves 20 across and 0 down. The width factor is 120/100 = 1.2, and Shift applies
  // it to the height too: 50 becomes 60.
  QCOMPARE(a->getNormalRect(), QRectF(100, 100, 120, 60));
}

void tst_ZnCGShowWidget::rubberBandSelectsShownLayers() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(20, 20, 40, 40));
  ZnCGSubItem* hidden = AddPicture(page_, QRectF(80, 20, 40, 40));
  ZnCGSubItem* far = AddPicture(page_, QRectF(500, 300, 40, 40));
  hidden->SetShowModel(ZnCG_NS::SubItemHide);
  // On the page the band spans (10, 10) to (140, 80). It covers the first two layers, so the
  // second one is left out purely because it is hidden.
  drag(canvas_, QPoint(5, 5), QPoint(70, 40));
  QCOMPARE(page_->SelectedLayer(), QList<ZnCGSubItem*>{a});
  QVERIFY(!canvas_->rubberBandRect().isValid());
  QTest::keyClick(canvas_, Qt::Key_A, Qt::ControlModifier);
  // Select-all differs from the band: it takes hidden layers as well. The order is from the top
  // layer down, so the layer added last comes first.
  QCOMPARE(page_->SelectedLayer(), (QList<ZnCGSubItem*>{far, hidden, a}));
}

void tst_ZnCGShowWidget::arrowKeysMergeForOneSelection() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(20, 20, 40, 40));
  ZnCGSubItem* b = AddPicture(page_, QRectF(200, 20, 40, 40));
  Select(page_, {a});
  QTest::keyClick(canvas_, Qt::Key_Right);
  QTest::keyClick(canvas_, Qt::Key_Right);
  QTest::keyClick(canvas_, Qt::Key_Up, Qt::ControlModifier);
  // An arrow key moves by one page pixel whatever the zoom, with or without Ctrl: two to the right
  // and one up turn (20, 20) into (22, 19).
  QCOMPARE(a->GetNormalPos(), QPointF(22, 19));
  QCOMPARE(stack(page_)->count(), 1);
  Select(page_, {b});
  QTest::keyClick(canvas_, Qt::Key_Left);
  // Key moves merge while the selection stays the same; moving another layer begins a second
  // command.
  QCOMPARE(stack(page_)->count(), 2);
  GlobalUndoGroup::instance()->undo();
  // The first undo went through the group and took back the second layer's move. This one goes
  // through the canvas and must reach the next command on the same stack.
  QTest::keyClick(canvas_, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(a->GetNormalPos(), QPointF(20, 20));
  QCOMPARE(b->GetNormalPos(), QPointF(200, 20));
  QTest::keyClick(canvas_, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(a->GetNormalPos(), QPointF(22, 19));
  // Ctrl+Shift+Z is no undo.
  QTest::keyClick(canvas_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(a->GetNormalPos(), QPointF(22, 19));
}

void tst_ZnCGShowWidget::deleteKeyAndUndo() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(20, 20, 40, 40));
  AddPicture(page_, QRectF(200, 20, 40, 40));
  Select(page_, {});
  QTest::keyClick(canvas_, Qt::Key_Delete);  // nothing selected: no command
  QCOMPARE(stack(page_)->count(), 0);
  // Widget (20, 20) is page (40, 40), the middle of the first layer.
  QTest::mouseClick(canvas_, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::keyClick(canvas_, Qt::Key_Delete);
  QCOMPARE(page_->GetItemList().size(), 1);
  QTest::keyClick(canvas_, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(page_->GetItemList().size(), 2);
  // The same pointer is expected back, so deleting must keep the layer object alive for undo,
  // which also selects it again.
  QCOMPARE(page_->SelectedLayer(), QList<ZnCGSubItem*>{a});
}

void tst_ZnCGShowWidget::copyAndPasteTwoLayersBetweenPages() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(20, 20, 40, 40), 0xFF00FF00);
  ZnCGSubItem* b = AddPicture(page_, QRectF(100, 60, 30, 30), 0xFF0000FF);
  // Not selected and so not copied; it makes the source page's count differ from the number of
  // pasted layers.
  AddPicture(page_, QRectF(300, 300, 10, 10));
  Select(page_, {a, b});
  QTest::keyClick(canvas_, Qt::Key_C, Qt::ControlModifier);
  const QByteArray marker =
      QGuiApplication::clipboard()->mimeData()->data(QLatin1String(ZnCGShowWidget::kLayerCopyMime));
  // Four bytes of length, big-endian 16, then 15 characters and a closing zero: 20 bytes in all.
  // The explicit size is needed because a QByteArray built from the bare literal would end at its
  // first zero byte.
  QCOMPARE(marker, QByteArray("\x00\x00\x00\x10ZnCG_LAYER_COPY\x00", 20));

  ZnCG* other = newPage(QStringLiteral("other"));
  canvas_->setRatio(0.5);
  QCursor::setPos(canvas_->mapToGlobal(QPoint(-50, -50)));  // off the canvas: no point
  QTest::keyClick(canvas_, Qt::Key_V, Qt::ControlModifier);
  QList<ZnCGSubItem*> pasted = other->GetItemList();
  QCOMPARE(pasted.size(), 2);
  // With no pointer position to use, the copies shift by 5 each way: (100, 60) becomes (105, 65).
  QCOMPARE(pasted[0]->GetNormalPos(), QPointF(105, 65));  // the top layer of the copy on top
  QCOMPARE(pasted[1]->GetNormalPos(), QPointF(25, 25));
  QCOMPARE(pasted[0]->GetLayerName(), b->GetLayerName());
  QCOMPARE(other->SelectedLayer().size(), 2);
  QCOMPARE(stack(other)->count(), 1);
  QCOMPARE(stack(other)->command(0)->text(), QStringLiteral("Paste layers,count = 2"));
  // At the pointer: the copied group's top-left goes there.
  QCursor::setPos(canvas_->mapToGlobal(QPoint(150, 100)));
  QTest::keyClick(canvas_, Qt::Key_V, Qt::ControlModifier);
  pasted = other->GetItemList();
  QCOMPARE(pasted.size(), 4);
  // Widget (150, 100) is page (300, 200). The copied group began at (20, 20), so both layers shift
  // by (280, 180), which takes (100, 60) to (380, 240) and keeps their spacing.
  QCOMPARE(pasted[1]->GetNormalPos(), QPointF(300, 200));
  QCOMPARE(pasted[0]->GetNormalPos(), QPointF(380, 240));
  QTest::keyClick(canvas_, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(canvas_, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(other->GetItemList().isEmpty());
  // Pasting and undoing on the second page must not touch the page the layers came from.
  QCOMPARE(page_->GetItemList().size(), 3);
}

// A picture or an empty clipboard offers no text. Pasting it onto a selected text layer must
// neither blank the words nor push a command, so the stack is still empty before the real text
// arrives.
void tst_ZnCGShowWidget::pasteOfPictureOrNothingLeavesText() {
  ZnCGSubItem* text = AddLayer(page_, ZnCG_NS::CSoureType_Text, QRectF(20, 20, 80, 30));
  auto* word = qobject_cast<ZnCGWord*>(text);
  word->SetWord(QStringLiteral("<p>keep</p>"), false);
  Select(page_, {text});
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(picture);
  QTest::keyClick(canvas_, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(word->GetWord(), QStringLiteral("<p>keep</p>"));
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(canvas_, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(word->GetWord(), QStringLiteral("<p>keep</p>"));
  QCOMPARE(stack(page_)->count(), 0);
  // Plain text does reach the layer, as one step.
  QGuiApplication::clipboard()->setText(QStringLiteral("新文字"));
  QTest::keyClick(canvas_, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(word->GetWord(), QStringLiteral("新文字"));
  stack(page_)->undo();
  QCOMPARE(word->GetWord(), QStringLiteral("<p>keep</p>"));
}

void tst_ZnCGShowWidget::droppedPngBecomesPictureAtDropPoint() {
  // The upper-case suffix checks that picture files are recognised regardless of case.
  const QString png = dir_.filePath(QStringLiteral("Drop.PNG"));
  QVERIFY(WritePng(png, QSize(30, 20), 0xFF123456));
  const QString notes = dir_.filePath(QStringLiteral("notes.txt"));
  // The temporary QFile closes at the end of the statement and leaves an empty file on disk for
  // the drag to name.
  QFile(notes).open(QIODevice::WriteOnly);
  QMimeData refused;
  refused.setUrls({QUrl::fromLocalFile(notes)});
  QDragEnterEvent enterText(QPoint(10, 10), Qt::CopyAction, &refused, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas_, &enterText);
  QVERIFY(!enterText.isAccepted());

  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(png)});
  const QPoint at(100, 60);
  // Has to precede the drop: QApplication passes a drop on to the widget that accepted the drag's
  // entry.
  QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas_, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas_, &drop);
  QVERIFY(drop.isAccepted());
  const QList<ZnCGSubItem*> items = page_->GetItemList();
  QCOMPARE(items.size(), 1);
  QCOMPARE(items[0]->ItemType(), ZnCG_NS::CSoureType_Image);
  // The drop point (100, 60) doubles to (200, 120) and becomes the layer's top-left corner. The
  // size stays the picture's own 30 x 20, unaffected by the zoom.
  QCOMPARE(items[0]->getNormalRect(), QRectF(200, 120, 30, 20));
  QCOMPARE(page_->SelectedLayer(), items);
  QCOMPARE(stack(page_)->count(), 1);
}

void tst_ZnCGShowWidget::droppedPictureTooLargeIsRefusedWithAMessage_data() {
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<int>("added");
  QTest::newRow("alone") << QStringList{"huge.png"} << 0;
  QTest::newRow("with one that fits") << QStringList{"huge.png", "small.png"} << 1;
}

// The operator is told, as when a project opens; the picture that fits is
// still added, and a drop that adds nothing leaves no step to undo.
void tst_ZnCGShowWidget::droppedPictureTooLargeIsRefusedWithAMessage() {
  QFETCH(QStringList, files);
  QFETCH(int, added);
  QFile huge(dir_.filePath(QStringLiteral("huge.png")));
  QVERIFY(huge.open(QIODevice::WriteOnly));
  huge.write(ZnCGTest::pngDeclaring(QSize(30000, 30000)));
  huge.close();
  QVERIFY(WritePng(dir_.filePath(QStringLiteral("small.png")), QSize(30, 20), 0xFF123456));
  // Selected beforehand, to show that a drop which adds nothing leaves both the layer list and the
  // selection as they were.
  ZnCGSubItem* kept = AddPicture(page_, QRectF(0, 0, 10, 10));
  Select(page_, {kept});
  QList<QUrl> urls;
  for (const QString& name : files)
    urls << QUrl::fromLocalFile(dir_.filePath(name));
  QMimeData mime;
  mime.setUrls(urls);

  // The message box opens while the drop is being handled, so the answer must be arranged before
  // the drop is sent.
  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  const QPoint at(100, 60);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas_, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas_, &drop);
  QVERIFY(script.finished());
  QCOMPARE(script.seen(), QStringList{QStringLiteral("ZnMsgDlg: 图片过大(30000×30000),未载入")});
  const QList<ZnCGSubItem*> items = page_->GetItemList();
  QCOMPARE(items.size(), 1 + added);
  // The number of pictures added serves as the expected number of commands too: none when the
  // large one is alone, one when the small one comes with it.
  QCOMPARE(stack(page_)->count(), added);
  if (!added) {
    QCOMPARE(page_->SelectedLayer(), QList<ZnCGSubItem*>{kept});
    return;
  }
  QCOMPARE(items[0]->getNormalRect(), QRectF(200, 120, 30, 20));
  stack(page_)->undo();
  QCOMPARE(page_->GetItemList(), QList<ZnCGSubItem*>{kept});
}

// A move of the selection carries a grab point: one dropped in from another
// program (no source here) is refused and changes nothing; the canvas's own
// drag still moves the selection.
void tst_ZnCGShowWidget::layerMoveIsTakenOnlyFromTheCanvasOwnDrag() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(100, 100, 80, 60));
  Select(page_, {a});
  const QString before = Describe(page_);
  QByteArray grabbed;
  {
    QDataStream out(&grabbed, QIODevice::WriteOnly);
    // The grab point is in widget pixels. The inner block ends the stream before the bytes are put
    // to use.
    out << QPoint(60, 60);
  }
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("application/x-childinfo"), grabbed);
  const QPoint at(80, 70);

  QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas_, &enter);
  QVERIFY(!enter.isAccepted());
  // Handed to the canvas all the same, as a window system may hand a drop
  // to the widget under the pointer.
  QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  // event() is protected in QWidget but public in QObject, hence the cast. The call goes round
  // QApplication, which would not deliver a drop after a refused entry.
  static_cast<QObject*>(canvas_)->event(&move);
  QDropEvent foreign(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(canvas_)->event(&foreign);
  QVERIFY(!foreign.isAccepted());
  QCOMPARE(Describe(page_), before);
  QCOMPARE(stack(page_)->count(), 0);

  // While the canvas's own drag runs, the same drag comes from it.
  auto* own = new QDrag(canvas_);
  // From here the drag owns the mime data, which is why that was allocated on the heap and is not
  // deleted here.
  own->setMimeData(mime);
  bool entered = false;
  bool dropped = false;
  // Queued before exec(), which blocks in its own event loop. The lambda runs inside that loop,
  // while the drag counts as the source of the events, and the variables it captures are still
  // alive.
  QTimer::singleShot(0, canvas_, [&] {
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas_, &enter);
    entered = enter.isAccepted();
    QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas_, &drop);
    dropped = drop.isAccepted();
    // Ends the drag's loop so that exec() returns; the outcome was already recorded above.
    QDrag::cancel();
  });
  own->exec(Qt::MoveAction);
  QVERIFY(entered);
  QVERIFY(dropped);
  QCOMPARE(stack(page_)->count(), 1);
  // 20 x 10 widget pixels at 0.5 are 40 x 20 page pixels.
  QCOMPARE(a->getNormalRect(), QRectF(140, 120, 80, 60));
  stack(page_)->undo();
  QCOMPARE(Describe(page_), before);
}

void tst_ZnCGShowWidget::contextMenuOnEmptyPlace() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(20, 20, 40, 40));
  bool checked = false;
  QVERIFY(rightClickMenu(canvas_, QPoint(200, 150), [&checked](QMenu* menu) {
    QVERIFY(!actionNamed(menu, QStringLiteral("复制"))->isEnabled());
    QVERIFY(!actionNamed(menu, QStringLiteral("删除"))->isEnabled());
    QVERIFY(actionNamed(menu, QStringLiteral("粘贴"))->isEnabled());
    QVERIFY(!actionNamed(menu, QStringLiteral("替换素材为:"))->isEnabled());
    // A failing QVERIFY leaves just the lambda, not the test. Set after the last of them, this
    // flag shows that they passed.
    checked = true;
    menu->close();
  }));
  QVERIFY(checked);
  // A right click on an unselected layer selects it before the menu opens.
  QList<ZnCGSubItem*> selectedAtMenu;
  QVERIFY(rightClickMenu(canvas_, QPoint(20, 20), [&](QMenu* menu) {
    // Taken while the menu is open, since a look after it closes could not tell when the selection
    // was made.
    selectedAtMenu = page_->SelectedLayer();
    QVERIFY(actionNamed(menu, QStringLiteral("复制"))->isEnabled());
    QVERIFY(actionNamed(menu, QStringLiteral("替换素材为:"))->isEnabled());
    menu->close();
  }));
  QCOMPARE(selectedAtMenu, QList<ZnCGSubItem*>{a});
}

void tst_ZnCGShowWidget::contextMenuRateOfSequences() {
  auto* ten = qobject_cast<ZnCGImageSerise*>(
      AddLayer(page_, ZnCG_NS::CSoureType_Gif, QRectF(20, 20, 40, 40)));
  auto* quick = qobject_cast<ZnCGImageSerise*>(
      AddLayer(page_, ZnCG_NS::CSoureType_Gif, QRectF(100, 20, 40, 40)));
  // The two rates differ, so the menu has no common rate to tick, and the list of ticked entries
  // must stay empty.
  ten->SetFrameRate(10);
  quick->SetFrameRate(25);
  Select(page_, {ten, quick});
  QStringList rates;
  QStringList checkedRates;
  QVERIFY(rightClickMenu(canvas_, QPoint(20, 20), [&](QMenu* menu) {
    QAction* rate = actionNamed(menu, QStringLiteral("修改播放速率（N张每秒）"));
    QVERIFY(rate && rate->menu());
    for (QAction* a : rate->menu()->actions()) {
      rates << a->text();
      if (a->isChecked())
        checkedRates << a->text();
    }
    // The entries start at 1, so index 11 is the rate 12.
    rate->menu()->actions().at(11)->trigger();
    menu->close();
  }));
  QCOMPARE(rates.size(), 40);
  QCOMPARE(rates.first(), QStringLiteral("1"));
  QVERIFY(checkedRates.isEmpty());
  QCOMPARE(ten->GetFrameRate(), 12);
  QCOMPARE(quick->GetFrameRate(), 12);
  // Both sequences get the new rate through one command.
  QCOMPARE(stack(page_)->count(), 1);
  // A still picture in the selection: no rate entry.
  Select(page_, {ten, AddPicture(page_, QRectF(300, 20, 10, 10))});
  // Starts as true, so the final check can pass only if the menu was really searched and the entry
  // was missing.
  bool hasRate = true;
  QVERIFY(rightClickMenu(canvas_, QPoint(20, 20), [&](QMenu* menu) {
    hasRate = actionNamed(menu, QStringLiteral("修改播放速率（N张每秒）")) != nullptr;
    menu->close();
  }));
  QVERIFY(!hasRate);
}

// The selection outline painted by the canvas is in what the canvas's view
// shows over the compositor's picture.
void tst_ZnCGShowWidget::overlayReachesTheCompositor() {
  ZnCGSubItem* a = AddPicture(page_, QRectF(100, 100, 200, 120), 0xFFFF0000);
  Select(page_, {a});
  // The outline runs along widget x = 50 from y = 50 to 110, dashed.
  auto outlineShown = [&] {
    const QImage shown = canvas_->view()->grab().toImage();
    // The pixel positions below hold for this size alone; a grab of another size counts as not
    // ready yet.
    if (shown.size() != QSize(320, 180))
      return false;
    // Rows 56 to 104 keep clear of the corners at 50 and 110. The line is dashed, so 10 green
    // pixels out of 49 are enough.
    int green = 0;
    for (int y = 56; y < 105; ++y)
      green += isGreen(shown.pixel(50, y)) ? 1 : 0;
    // Inside the layer the page's red shows, not the overlay.
    return green >= 10 && qRed(shown.pixel(100, 80)) > 200 && qGreen(shown.pixel(100, 80)) < 60;
  };
  // The outline reaches the view by way of the compositor, so the condition is polled, with far
  // more time than the default five seconds.
  QTRY_VERIFY_WITH_TIMEOUT(outlineShown(), 20000);
}

void tst_ZnCGShowWidget::handlesFollowTheSelection() {
  canvas_->setRatio(1.0);
  ZnCGSubItem* a = AddPicture(page_, QRectF(100, 100, 100, 100));
  ZnCGSubItem* b = AddPicture(page_, QRectF(300, 150, 50, 50));
  Select(page_, {});
  // With nothing selected the handles are parked outside the canvas, where a press on it cannot
  // hit them.
  QCOMPARE(canvas_->handleRect(0).center(), QPointF(-5, -5));
  a->SetAngle(45);
  Select(page_, {a});
  // Handles sit on the corners of the rotated outline.
  const QPolygonF outline = a->getNormalPolygon();
  for (int i = 0; i < 4; ++i)
    QCOMPARE(canvas_->handleRect(i).center(), outline[i]);
  // Indices 0 to 3 are the corners in outline order; 4 is the middle of the side between corners 0
  // and 1.
  QCOMPARE(canvas_->handleRect(4).center(), (outline[0] + outline[1]) / 2);
  // For several layers the handles leave the rotated outline and sit on the upright rectangle
  // around the selection: 2 at its bottom right, 7 halfway down its left side.
  Select(page_, {a, b});
  const QRectF bounds = page_->GetSelectedRect();
  QCOMPARE(canvas_->handleRect(2).center(), bounds.bottomRight());
  QCOMPARE(canvas_->handleRect(7).center(), QPointF(bounds.left(), bounds.center().y()));
}

// The crop dialog of the channel under the pointer, through its companion;
// a picture opens nothing.
void tst_ZnCGShowWidget::doubleClickOpensTheChannelsCropDialog_data() {
  QTest::addColumn<int>("type");
  QTest::newRow("channel") << int(ZnCG_NS::CSoureType_Channel);
  QTest::newRow("picture") << int(ZnCG_NS::CSoureType_Image);
}

void tst_ZnCGShowWidget::doubleClickOpensTheChannelsCropDialog() {
  QFETCH(int, type);
  canvas_->setRatio(1.0);
  // This channel also lies under the clicked point. The dialog must belong to the layer above it,
  // and when that is a picture, the channel beneath must not open one either.
  ZnCGSubItem* below = AddLayer(page_, ZnCG_NS::CSoureType_Channel, QRectF(0, 0, 300, 300));
  ZnCGSubItem* layer =
      AddLayer(page_, ZnCG_NS::CSoureType(type), QRectF(100, 100, 200, 150));
  QVERIFY(below && layer);
  ZnCGChannel* opened = nullptr;
  ModalScript script;
  script.then<ZnScreenClipingDlg>([&opened](ZnScreenClipingDlg* d) {
    opened = d->channelLayer();
    // Rejecting closes the dialog without applying a crop, which the empty undo stack at the end
    // confirms.
    d->reject();
  });
  // The first click of the two, then the double click itself.
  QTest::mouseClick(canvas_, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  QTest::mouseDClick(canvas_, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  if (type == ZnCG_NS::CSoureType_Channel) {
    QVERIFY(script.finished());
    QCOMPARE(static_cast<ZnCGSubItem*>(opened), layer);
  } else {
    // The scripted step is left unused here, so the test looks at what was seen and does not ask
    // whether the script finished.
    QVERIFY(script.seen().isEmpty());
  }
  QCOMPARE(stack(page_)->count(), 0);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Declared after the application, so destroyed before it; the canvas is gone even earlier, as no
  // widget may outlive the QApplication.
  tst_ZnCGShowWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGShowWidget.moc"
