/*
 * Checks how a frameless widget reacts to being dragged with the mouse: which cursor it shows, how
 * its rectangle changes, and when startResizeMove is emitted. Each test places an unshown widget
 * at a fixed screen rectangle, sends it a press, then moves the real cursor and sends a move, then
 * a release. The data table covers the eight resize zones and two points just inside them; the
 * other tests cover the right button, a click without movement, and the switched-off state. The
 * steps must keep that order, because a move is judged against the stored left press.
 */
#include <QCursor>
#include <QSignalSpy>
#include <QtTest>

#include "ZnCustomRangeWidget.h"

namespace {
// The expected rectangles in the data rows are worked out by hand from these three values, so a
// change here means recalculating every row. The drag goes up and left, so the left and top zones
// grow the widget while the right and bottom zones shrink it.
const QPoint kOrigin(300, 300);
const QSize kSize(200, 100);
const QPoint kDrag(-30, -20);

// Exposes the protected switch; otherwise the widget as clients see it.
class RangeWidget : public ZnCustomRangeWidget {
 public:
  using ZnCustomRangeWidget::setCanMoveResize;
};

// sendEvent delivers the event synchronously, so the widget has finished handling it when this
// returns and callers can compare state at once. The screen position is derived from where the
// widget is at the time of the call.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  const QPoint global = w->mapToGlobal(pos);
  QMouseEvent event(type, pos, global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// Moves the cursor to the press point's screen position at the start plus
// delta; the widget reads the cursor's screen position while resizing.
void dragBy(QWidget* w, const QPoint& press, const QPoint& delta, Qt::MouseButton button) {
  // Built on kOrigin and not on the widget's present position, because the drag itself moves the
  // widget. For the left edge row this is (300 + 2 - 30, 300 + 50 - 20) = (272, 330). Callers must
  // have put the widget at kOrigin first.
  const QPoint global = kOrigin + press + delta;
  QCursor::setPos(global);
  // A move has no button that caused it, so the held button goes only into the buttons mask. The
  // local position is mapped from the widget's current place, which keeps it consistent with the
  // screen position even after an earlier move shifted the widget.
  QMouseEvent move(QEvent::MouseMove, w->mapFromGlobal(global), global, Qt::NoButton, button,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}
}  // namespace

class tst_ZnCustomRangeWidget : public QObject {
  Q_OBJECT
 private slots:
  void regionByPressPosition_data();
  void regionByPressPosition();
  void rightButtonUsesLastLeftPress();
  void everyReleaseEndsTheGesture();
  void switchedOffIgnoresTheMouse();
};

void tst_ZnCustomRangeWidget::regionByPressPosition_data() {
  QTest::addColumn<QPoint>("press");
  QTest::addColumn<int>("cursor");
  QTest::addColumn<bool>("resizing");
  QTest::addColumn<QRect>("geometry");

  // Widget at (300, 300), 200 x 100; the cursor goes 30 left and 20 up.
  QTest::newRow("left edge") << QPoint(2, 50) << int(Qt::SizeHorCursor) << true
                             << QRect(272, 300, 230, 100);
  // The dragged edges land on the cursor: left 300 + 4 - 30 = 274, top 300 + 5 - 20 = 285. The
  // size grows by the drag, 200 + 30 and 100 + 20. Together with the row at (5, 5), this one pins
  // the corner's limit in x: 4 is a corner, 5 is inside.
  QTest::newRow("top-left corner at y 5")
      << QPoint(4, 5) << int(Qt::SizeFDiagCursor) << true << QRect(274, 285, 230, 120);
  QTest::newRow("top edge") << QPoint(100, 2) << int(Qt::SizeVerCursor) << true
                            << QRect(300, 282, 200, 120);
  // Mixed corner: the top follows the cursor to 300 + 2 - 20 = 282 and the height grows to 120,
  // while the left side stays at 300 and the width shrinks to 170.
  QTest::newRow("top-right corner")
      << QPoint(198, 2) << int(Qt::SizeBDiagCursor) << true << QRect(300, 282, 170, 120);
  QTest::newRow("right edge") << QPoint(195, 50) << int(Qt::SizeHorCursor) << true
                              << QRect(300, 300, 170, 100);
  QTest::newRow("bottom-right corner")
      << QPoint(198, 98) << int(Qt::SizeFDiagCursor) << true << QRect(300, 300, 170, 80);
  QTest::newRow("bottom edge") << QPoint(100, 97) << int(Qt::SizeVerCursor) << true
                               << QRect(300, 300, 200, 80);
  QTest::newRow("bottom-left corner")
      << QPoint(2, 98) << int(Qt::SizeBDiagCursor) << true << QRect(272, 300, 230, 80);
  // An inside press moves the whole widget by the drag, to (300 - 30, 300 - 20), and leaves the
  // size alone.
  QTest::newRow("inside at (5, 5)")
      << QPoint(5, 5) << int(Qt::ArrowCursor) << false << QRect(270, 280, 200, 100);
  // The right band starts at x 195 for a width of 200: the right edge row presses there and
  // resizes, while 194 still moves.
  QTest::newRow("inside next to the right band")
      << QPoint(194, 50) << int(Qt::ArrowCursor) << false << QRect(270, 280, 200, 100);
}

void tst_ZnCustomRangeWidget::regionByPressPosition() {
  QFETCH(QPoint, press);
  QFETCH(int, cursor);
  QFETCH(bool, resizing);
  QFETCH(QRect, geometry);

  RangeWidget w;
  QCOMPARE(w.objectName(), QString("ZnCustomRangeWidget"));
  QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
  w.setGeometry(QRect(kOrigin, kSize));
  QSignalSpy started(&w, &ZnCustomRangeWidget::startResizeMove);

  sendMouse(&w, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
  dragBy(&w, press, kDrag, Qt::LeftButton);
  QCOMPARE(int(w.cursor().shape()), cursor);
  QCOMPARE(w.geometry(), geometry);
  // A resize has announced itself exactly once by now, and a plain move has emitted nothing before
  // its release.
  QCOMPARE(started.count(), resizing ? 1 : 0);
  if (resizing)
    QCOMPARE(started.first().first().toBool(), true);

  // Further moves continue the same gesture from the same press.
  dragBy(&w, press, kDrag, Qt::LeftButton);
  // The second drag goes to the same screen point, so the rectangle must not change again. Adding
  // the drag to the already changed rectangle would shift or resize it twice.
  QCOMPARE(w.geometry(), geometry);

  sendMouse(&w, QEvent::MouseButtonRelease, press + kDrag, Qt::LeftButton, Qt::NoButton);
  // last() is used because a resize has an earlier emission with true; for an inside move this is
  // the only one.
  QCOMPARE(started.last().first().toBool(), false);
  QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
}

void tst_ZnCustomRangeWidget::rightButtonUsesLastLeftPress() {
  RangeWidget w;
  w.setGeometry(QRect(kOrigin, kSize));
  QSignalSpy started(&w, &ZnCustomRangeWidget::startResizeMove);

  // Nothing stored yet: the press position is (0, 0), the top-left corner.
  sendMouse(&w, QEvent::MouseButtonPress, QPoint(100, 50), Qt::RightButton, Qt::RightButton);
  // With no left press so far, a right drag in the middle is judged as the top-left corner: it
  // shows the diagonal cursor and emits true, but the rectangle stays as it was.
  dragBy(&w, QPoint(100, 50), kDrag, Qt::RightButton);
  QCOMPARE(w.cursor().shape(), Qt::SizeFDiagCursor);
  QCOMPARE(w.geometry(), QRect(kOrigin, kSize));
  QCOMPARE(started.count(), 1);
  QCOMPARE(started.last().first().toBool(), true);
  sendMouse(&w, QEvent::MouseButtonRelease, QPoint(100, 50), Qt::RightButton, Qt::NoButton);
  QCOMPARE(started.count(), 2);
  QCOMPARE(started.last().first().toBool(), false);

  // A left press in the right band, then a right drag: cursor, no resize.
  sendMouse(&w, QEvent::MouseButtonPress, QPoint(197, 50), Qt::LeftButton, Qt::LeftButton);
  // The left button is released without any drag, so only its press position at x 197 is left
  // behind for the right drag that follows.
  sendMouse(&w, QEvent::MouseButtonRelease, QPoint(197, 50), Qt::LeftButton, Qt::NoButton);
  sendMouse(&w, QEvent::MouseButtonPress, QPoint(100, 50), Qt::RightButton, Qt::RightButton);
  dragBy(&w, QPoint(100, 50), kDrag, Qt::RightButton);
  QCOMPARE(w.cursor().shape(), Qt::SizeHorCursor);
  QCOMPARE(w.geometry(), QRect(kOrigin, kSize));
}

// A click without movement still emits once, with false, so receivers can get an end that had no
// start before it.
void tst_ZnCustomRangeWidget::everyReleaseEndsTheGesture() {
  RangeWidget w;
  w.setGeometry(QRect(kOrigin, kSize));
  QSignalSpy started(&w, &ZnCustomRangeWidget::startResizeMove);
  sendMouse(&w, QEvent::MouseButtonPress, QPoint(100, 50), Qt::LeftButton, Qt::LeftButton);
  sendMouse(&w, QEvent::MouseButtonRelease, QPoint(100, 50), Qt::LeftButton, Qt::NoButton);
  QCOMPARE(started.count(), 1);
  QCOMPARE(started.last().first().toBool(), false);
  QCOMPARE(w.geometry(), QRect(kOrigin, kSize));
}

void tst_ZnCustomRangeWidget::switchedOffIgnoresTheMouse() {
  RangeWidget w;
  w.setGeometry(QRect(kOrigin, kSize));
  w.setCanMoveResize(false);
  QSignalSpy started(&w, &ZnCustomRangeWidget::startResizeMove);
  // One press in the left band and one in the middle, so that both resizing and moving are shown
  // to be off. Even the release emits nothing here, unlike in the switched-on state.
  for (const QPoint& press : {QPoint(2, 50), QPoint(100, 50)}) {
    sendMouse(&w, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    dragBy(&w, press, kDrag, Qt::LeftButton);
    sendMouse(&w, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
  }
  QCOMPARE(started.count(), 0);
  QCOMPARE(w.geometry(), QRect(kOrigin, kSize));
  QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(tst_ZnCustomRangeWidget)
#include "tst_ZnCustomRangeWidget.moc"
