/*
 * Runs both title bars inside a real dialog and checks their start texts and buttons, closing and
 * minimizing, and dragging. Framed puts the bar under test along the top edge of a ZnCGBaseDlg of
 * known geometry, and sendToBar feeds it mouse events at chosen global points, so the expected
 * window position follows from the cursor's travel. Window states that may settle late are awaited
 * with the QTRY macros before the next step relies on them.
 */
#include "ZnCGBaseDlg.h"
#include "ZnSimpleTitlebar.h"
#include "ZnTitlebar.h"

#include <ZnButton.h>
#include <ZnLabel.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A dialog laid out as the editor's dialogs lay out a title bar.
template <typename Bar>
struct Framed {
  // Zero margins keep the bar flush with the dialog's top edge. With the dialog at (100, 100), the
  // global point (300, 110) used by the drag tests lies at (200, 10) in the bar, inside its 30
  // pixels of height.
  Framed() {
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    bar = new Bar(&dialog);
    bar->setFixedHeight(30);
    layout->addWidget(bar);
    layout->addStretch();
    dialog.setGeometry(100, 100, 600, 300);
  }
  ZnCGBaseDlg dialog;
  Bar* bar = nullptr;
};

// A Qt move event names no button of its own and reports the pressed ones through held, while a
// release passes held without the button just let go. The local point is mapped anew for each
// event because the window may have moved since the last one.
void sendToBar(QWidget* bar, QEvent::Type type, const QPoint& global, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, bar->mapFromGlobal(global), global, button, held, Qt::NoModifier);
  QApplication::sendEvent(bar, &event);
}

}  // namespace

class tst_ZnTitlebar : public QObject {
  Q_OBJECT

 private slots:
  void startState() {
    ZnTitlebar bar;
    QCOMPARE(bar.objectName(), QStringLiteral("ZnTitlebar"));
    QCOMPARE(bar.titleLabel()->text(), QStringLiteral("数据源信息"));
    QCOMPARE(bar.closeButton()->objectName(), QStringLiteral("close"));
    QVERIFY(!bar.maximizeButton()->isEnabled());
    bar.setTitle(QStringLiteral("字体设置"));
    QCOMPARE(bar.titleLabel()->text(), QStringLiteral("字体设置"));
    ZnSimpleTitlebar simple;
    QCOMPARE(simple.objectName(), QStringLiteral("ZnSimpleTitlebar"));
    QVERIFY(simple.titleLabel()->text().isEmpty());
  }

  void closeAndMinimize() {
    Framed<ZnTitlebar> framed;
    framed.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&framed.dialog));
    QTest::mouseClick(framed.bar->minimizeButton(), Qt::LeftButton);
    QTRY_VERIFY(!framed.dialog.isVisible());
    // Minimizing here means hiding the dialog, so it must not report the minimized state.
    QVERIFY(!framed.dialog.isMinimized());

    framed.dialog.show();
    // In this mode the click emits closeWidget and leaves the dialog open.
    framed.bar->setEmitCloseSignal(true);
    QSignalSpy closeSignal(framed.bar, &ZnTitlebar::closeWidget);
    QTest::mouseClick(framed.bar->closeButton(), Qt::LeftButton);
    QCOMPARE(closeSignal.count(), 1);
    QVERIFY(framed.dialog.isVisible());

    framed.bar->setEmitCloseSignal(false);
    QTest::mouseClick(framed.bar->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!framed.dialog.isVisible());

    Framed<ZnSimpleTitlebar> simple;
    simple.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&simple.dialog));
    QTest::mouseClick(simple.bar->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!simple.dialog.isVisible());
  }

  void dragMovesTheWindow() {
    Framed<ZnSimpleTitlebar> framed;
    framed.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&framed.dialog));
    QTRY_COMPARE(framed.dialog.pos(), QPoint(100, 100));
    sendToBar(framed.bar, QEvent::MouseButtonPress, QPoint(300, 110), Qt::LeftButton);
    sendToBar(framed.bar, QEvent::MouseMove, QPoint(340, 160), Qt::LeftButton);
    sendToBar(framed.bar, QEvent::MouseButtonRelease, QPoint(340, 160), Qt::NoButton);
    // The cursor travelled (40, 50), which takes the window from (100, 100) to (140, 150).
    QTRY_COMPARE(framed.dialog.pos(), QPoint(140, 150));
  }

  // Dragging a maximized window restores it on the first move and puts the
  // cursor at the same share of the restored width on the second.
  void dragOfAMaximizedWindow() {
    Framed<ZnTitlebar> framed;
    framed.dialog.setGeometry(0, 0, 1920, 300);
    framed.dialog.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&framed.dialog));
    QTRY_COMPARE(framed.bar->width(), 1920);
    const QPoint barOrigin = framed.bar->mapToGlobal(QPoint(0, 0));
    sendToBar(framed.bar, QEvent::MouseButtonPress, barOrigin + QPoint(960, 12), Qt::LeftButton);
    sendToBar(framed.bar, QEvent::MouseMove, barOrigin + QPoint(960, 12), Qt::LeftButton);
    QVERIFY(!framed.dialog.isMaximized());
    // What the window system restores to.
    framed.dialog.setGeometry(500, 500, 800, 300);
    QTRY_COMPARE(framed.dialog.width(), 800);
    sendToBar(framed.bar, QEvent::MouseMove, QPoint(1000, 400), Qt::LeftButton);
    sendToBar(framed.bar, QEvent::MouseButtonRelease, QPoint(1000, 400), Qt::NoButton);
    // The press at 960 of 1920 is half the width, so the cursor must sit 400 into the restored
    // 800, still 12 below the top.
    QTRY_COMPARE(framed.dialog.pos(), QPoint(1000 - 400, 400 - 12));
  }

  void unmovableBarLeavesTheDragToTheHelper() {
    Framed<ZnTitlebar> framed;
    framed.bar->setMovable(false);
    framed.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&framed.dialog));
    QTRY_COMPARE(framed.dialog.pos(), QPoint(100, 100));
    sendToBar(framed.bar, QEvent::MouseButtonPress, QPoint(300, 110), Qt::LeftButton);
    sendToBar(framed.bar, QEvent::MouseMove, QPoint(320, 130), Qt::LeftButton);
    sendToBar(framed.bar, QEvent::MouseButtonRelease, QPoint(320, 130), Qt::NoButton);
    // The window still follows the cursor's travel of (20, 20).
    QTRY_COMPARE(framed.dialog.pos(), QPoint(120, 120));
  }
};

QTEST_MAIN(tst_ZnTitlebar)
#include "tst_ZnTitlebar.moc"
