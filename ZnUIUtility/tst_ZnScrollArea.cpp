/*
 * Checks a scroll area that never shows its scroll bars but still scrolls with the wheel, and the
 * object names it carries. The scrolling test needs a shown window with content larger than the
 * viewport, since the bars have no range before that.
 */
#include <QScrollBar>
#include <QtTest>

#include "ZnScrollArea.h"

class tst_ZnScrollArea : public QObject {
  Q_OBJECT
 private slots:
  void namesAndReportedClass();
  void barsStayHiddenButScroll();
};

void tst_ZnScrollArea::namesAndReportedClass() {
  ZnScrollArea plain;
  QCOMPARE(plain.objectName(), QString("ZnScrollArea"));
  // No meta-object of its own: style sheets select it by object name.
  QCOMPARE(QString(plain.metaObject()->className()), QString("QScrollArea"));
  ZnScrollArea named(QStringLiteral("cards"));
  QCOMPARE(named.objectName(), QString("cards"));
  named.resetDefaultObjectName();
  QCOMPARE(named.objectName(), QString("ZnScrollArea"));
}

void tst_ZnScrollArea::barsStayHiddenButScroll() {
  ZnScrollArea area;
  QCOMPARE(area.frameShape(), QFrame::NoFrame);
  QCOMPARE(area.sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContents);
  QVERIFY(area.widgetResizable());
  auto* content = new QWidget;
  // Larger than the 100 x 100 area in both directions, so ordinary bars would appear on both
  // sides.
  content->setMinimumSize(400, 1000);
  area.setWidget(content);
  area.resize(100, 100);
  area.show();
  QVERIFY(QTest::qWaitForWindowExposed(&area));
  QVERIFY(!area.verticalScrollBar()->isVisible());
  QVERIFY(!area.horizontalScrollBar()->isVisible());

  QVERIFY(area.verticalScrollBar()->maximum() > 0);
  // An angle delta of -120 is one wheel notch towards the user, which scrolls down. The event goes
  // to the viewport, where a scroll area receives its wheel input.
  QWheelEvent wheel(QPointF(50, 50), QPointF(area.mapToGlobal(QPoint(50, 50))), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(area.viewport(), &wheel);
  QVERIFY(area.verticalScrollBar()->value() > 0);
  // The content itself has moved up, so the hidden bar's value really drives the view.
  QVERIFY(content->y() < 0);
}

QTEST_MAIN(tst_ZnScrollArea)
#include "tst_ZnScrollArea.moc"
