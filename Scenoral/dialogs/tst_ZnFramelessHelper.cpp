/*
 * Exercises moving and resizing of frameless windows by sending mouse events straight to the
 * widget, without a real pointer. A gesture is press(), moveHeld() and release(), in that order
 * and in screen positions; the place of the press decides what the later events do. Without a
 * rubber band the window itself follows the drag; with one, the band moves and the widget changes
 * on release. Other tests cover edge detection, cursor shapes, modes, the title height and letting
 * go of a widget.
 */
#include "ZnCGBaseDlg.h"
#include "ZnFramelessHelper.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QtTest>

namespace {

// Counts the presses that the helper lets through to the window.
struct ProbeDialog : ZnCGBaseDlg {
  void mousePressEvent(QMouseEvent* e) override {
    ++presses;
    ZnCGBaseDlg::mousePressEvent(e);
  }
  int presses = 0;
};

// Sends a mouse event to the window as Qt delivers it there.

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  // The local position is worked out anew for each event, so it stays right when the window has
  // moved since the last one.
  QMouseEvent event(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// As in Qt's own events, a press names its button in both arguments, a move names no button as its
// cause, and a release leaves its button out of those still held.
void press(QWidget* w, const QPoint& global, Qt::MouseButton button = Qt::LeftButton) {
  sendMouse(w, QEvent::MouseButtonPress, global, button, button);
}
void moveHeld(QWidget* w, const QPoint& global) {
  sendMouse(w, QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton);
}
void release(QWidget* w, const QPoint& global) {
  sendMouse(w, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

class tst_ZnFramelessHelper : public QObject {
  Q_OBJECT

 private slots:
  void edgeBands_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("edges");
    // Frame from (100, 100), 400 x 300.
    QTest::newRow("left border") << QPoint(100, 250) << "left";
    // A band of 5 covers x from 100 to 105 with both ends included, so 105 counts and 106 does
    // not.
    QTest::newRow("left band end") << QPoint(105, 250) << "left";
    QTest::newRow("past the left band") << QPoint(106, 250) << "";
    QTest::newRow("before the right band") << QPoint(494, 250) << "";
    QTest::newRow("right band") << QPoint(495, 250) << "right";
    // The far side is measured at x + width = 500, not at QRect::right() = 499, so its band runs
    // from 495 to 500.
    QTest::newRow("one past the frame") << QPoint(500, 250) << "right";
    QTest::newRow("outside") << QPoint(501, 250) << "";
    QTest::newRow("top-left corner") << QPoint(103, 102) << "left top topLeft";
    QTest::newRow("bottom-right corner") << QPoint(499, 399) << "right bottom bottomRight";
    QTest::newRow("top-right corner") << QPoint(497, 100) << "right top topRight";
    QTest::newRow("bottom band") << QPoint(300, 400) << "bottom";
  }
  void edgeBands() {
    QFETCH(QPoint, point);
    QFETCH(QString, edges);
    ZnEdgeSet set;
    set.update(point, QRect(100, 100, 400, 300), 5);
    QStringList seen;
    // This order fixes the order of the words in the expected strings: sides first, then corners,
    // as in "left top topLeft".
    const std::pair<bool, const char*> flags[] = {{set.left, "left"},
                                                  {set.right, "right"},
                                                  {set.top, "top"},
                                                  {set.bottom, "bottom"},
                                                  {set.topLeft, "topLeft"},
                                                  {set.topRight, "topRight"},
                                                  {set.bottomLeft, "bottomLeft"},
                                                  {set.bottomRight, "bottomRight"}};
    for (const auto& flag : flags) {
      if (flag.first)
        seen << QString::fromLatin1(flag.second);
    }
    QCOMPARE(seen.join(' '), edges);
    QCOMPARE(set.onEdges, !edges.isEmpty());
  }

  void dragFromBorderResizes_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("geometry");
    // Window at (200, 200), 400 x 300, minimum width 300.
    QTest::newRow("top-left corner moves both edges")
        << QPoint(201, 201) << QPoint(181, 171) << QRect(QPoint(181, 171), QPoint(599, 499));
    // The dragged edge goes to the pointer itself: the right side ends at 650, whereas adding the
    // distance of 50 to the old 599 would give 649.
    QTest::newRow("right edge") << QPoint(600, 350) << QPoint(650, 350)
                                << QRect(QPoint(200, 200), QPoint(650, 499));
    // A left side at 350 would leave 599 - 350 + 1 = 250 pixels, less than 300. The step is
    // dropped whole: the width stays 400 and is not cut down to 300.
    QTest::newRow("left edge stops at the minimum width")
        << QPoint(200, 350) << QPoint(350, 350) << QRect(200, 200, 400, 300);
    QTest::newRow("left edge past the right edge")
        << QPoint(200, 350) << QPoint(700, 350) << QRect(200, 200, 400, 300);
  }
  void dragFromBorderResizes() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, geometry);
    ZnCGBaseDlg dialog;
    dialog.setMinimumWidth(300);
    dialog.setGeometry(200, 200, 400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The points are fixed screen positions, so the window must really be at (200, 200) before the
    // press, or they would miss its border.
    QTRY_COMPARE(dialog.frameGeometry(), QRect(200, 200, 400, 300));
    press(&dialog, from);
    moveHeld(&dialog, to);
    release(&dialog, to);
    QTRY_COMPARE(dialog.geometry(), geometry);
  }

  void pressesReachingTheWindow() {
    ProbeDialog dialog;
    dialog.setGeometry(200, 200, 400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The helper keeps a right press to itself, so the dialog's handler does not see it.
    press(&dialog, QPoint(300, 300), Qt::RightButton);
    QCOMPARE(dialog.presses, 0);
    press(&dialog, QPoint(300, 210));  // title band, no rubber band
    QCOMPARE(dialog.presses, 1);
    // ... yet the moves that follow drag the window.
    moveHeld(&dialog, QPoint(350, 260));
    release(&dialog, QPoint(350, 260));
    // The drag by (50, 50) takes the window from (200, 200) to (250, 250), although the dialog's
    // own handler got the press as well.
    QTRY_COMPARE(dialog.pos(), QPoint(250, 250));
  }

  void modes() {
    ZnCGBaseDlg dialog;
    ZnFramelessHelper* helper = dialog.framelessHelper();
    // The state before any call of setFramelessMode(): both gestures are on and no band exists.
    QVERIFY(helper->widgetMovable() && helper->widgetResizable());
    QVERIFY(!helper->rubberBandOfWidget(&dialog));
    dialog.setFramelessMode(0);
    QVERIFY(!helper->widgetMovable() && !helper->widgetResizable());
    dialog.setFramelessMode(1);  // leaves resizable as it was
    QVERIFY(helper->widgetMovable() && !helper->widgetResizable());
    QVERIFY(helper->rubberBandOnMove() && !helper->rubberBandOnResize());
    dialog.setFramelessMode(2);
    QVERIFY(helper->widgetResizable() && helper->rubberBandOnResize());
    QVERIFY(helper->rubberBandOfWidget(&dialog));
    // What mode 1 gives depends on the mode before it: not resizable after 0, resizable after 2.
    dialog.setFramelessMode(1);
    QVERIFY(helper->widgetResizable());
    dialog.setFramelessMode(0);
    QVERIFY(!helper->rubberBandOfWidget(&dialog));
    QCOMPARE(dialog.framelessMode(), 0);
  }

  void rubberBandMoveLandsOnRelease() {
    ZnCGBaseDlg dialog;
    dialog.setGeometry(200, 200, 400, 300);
    dialog.setFramelessMode(2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Fetched after the mode is set, since a new dialog has no band.
    QRubberBand* band = dialog.framelessHelper()->rubberBandOfWidget(&dialog);
    press(&dialog, QPoint(300, 210));
    QVERIFY(band->isVisible());
    moveHeld(&dialog, QPoint(400, 260));
    QCOMPARE(dialog.pos(), QPoint(200, 200));  // only the band moved
    release(&dialog, QPoint(400, 260));
    QVERIFY(!band->isVisible());
    // The offset (100, 50) between press and release is added to the old position; the size stays.
    QTRY_COMPARE(dialog.geometry(), QRect(300, 250, 400, 300));
  }

  void cursorOverTheBorder() {
    ZnCGBaseDlg dialog;
    dialog.setGeometry(200, 200, 400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    sendMouse(&dialog, QEvent::MouseMove, QPoint(202, 202), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.cursor().shape(), Qt::SizeFDiagCursor);
    sendMouse(&dialog, QEvent::MouseMove, QPoint(400, 498), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.cursor().shape(), Qt::SizeVerCursor);
    sendMouse(&dialog, QEvent::MouseMove, QPoint(400, 350), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
    // Returns to the corner first, so that the cursor has a resize shape which the maximized
    // window must take back.
    sendMouse(&dialog, QEvent::MouseMove, QPoint(202, 202), Qt::NoButton, Qt::NoButton);
    dialog.showMaximized();
    // One pixel inside the corner would mean a resize cursor in a normal window; a maximized one
    // offers no resizing.
    sendMouse(&dialog, QEvent::MouseMove, dialog.frameGeometry().topLeft() + QPoint(1, 1),
              Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
  }

  void titleHeightFromTheBar() {
    ZnCGBaseDlg dialog;
    // Both bars are declared after the dialog and so destroyed before it; each leaves its parent
    // in time, and the dialog does not delete a stack object.
    QWidget flat(&dialog);
    flat.setFixedHeight(0);
    QWidget bar(&dialog);
    bar.setFixedHeight(32);
    // The height is static and belongs to no single dialog, so the old value is read and not
    // assumed. A bar of height 0 must leave it alone.
    const int before = ZnFramelessHelper::titleHeight();
    dialog.setTitleBar(&flat);
    QCOMPARE(ZnFramelessHelper::titleHeight(), before);
    dialog.setTitleBar(&bar);
    QCOMPARE(ZnFramelessHelper::titleHeight(), 32);
    QCOMPARE(dialog.titleBar(), &bar);
  }

  // A box inside a window, resizable by its edges only, with a rubber band:
  // the band shows where the edge is dragged to, and the box lands there in
  // its parent's coordinates.
  void childResizedByItsEdge() {
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    auto* box = new QWidget(&window);
    box->setGeometry(50, 60, 200, 100);
    ZnFramelessHelper helper;
    helper.activate(box);
    helper.setMovable(false);
    helper.setRubberBandOnResize(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // x = 199 is the last column of a box 200 wide; dragging it 40 to the right makes the width
    // 240.
    const QPoint rightEdge = box->mapToGlobal(QPoint(199, 80));
    press(box, rightEdge);
    QVERIFY(helper.rubberBandOfWidget(box)->isVisible());
    // The band is placed in screen coordinates, while the box's geometry() is relative to its
    // parent.
    QCOMPARE(helper.rubberBandOfWidget(box)->geometry().topLeft(), box->mapToGlobal(QPoint()));
    moveHeld(box, rightEdge + QPoint(40, 0));
    QCOMPARE(box->geometry(), QRect(50, 60, 200, 100));
    release(box, rightEdge + QPoint(40, 0));
    QCOMPARE(box->geometry(), QRect(50, 60, 240, 100));
    // Not movable: a press inside the box and a drag leave it where it is.
    const QPoint inside = box->mapToGlobal(QPoint(100, 10));
    press(box, inside);
    moveHeld(box, inside + QPoint(30, 30));
    release(box, inside + QPoint(30, 30));
    QCOMPARE(box->geometry(), QRect(50, 60, 240, 100));
  }

  void letGoGivesTheWidgetBack() {
    QWidget plain;
    plain.setWindowFlags(Qt::Window);
    ZnFramelessHelper helper;
    helper.activate(&plain);
    // Watching a widget twice counts as once: the single removeFrom() below has to be enough.
    helper.activate(&plain);
    QVERIFY(plain.hasMouseTracking());
    QVERIFY(plain.testAttribute(Qt::WA_Hover));
    helper.removeFrom(&plain);
    QVERIFY(!plain.hasMouseTracking());
    QVERIFY(!plain.testAttribute(Qt::WA_Hover));
    QVERIFY(!helper.isWatching(&plain));
    // A watched widget that dies first leaves nothing behind.
    auto* doomed = new QWidget;
    helper.activate(doomed);
    delete doomed;
    QVERIFY(!helper.isWatching(doomed));
  }
};

QTEST_MAIN(tst_ZnFramelessHelper)
#include "tst_ZnFramelessHelper.moc"
