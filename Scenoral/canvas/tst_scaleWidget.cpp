/*
 * Checks the ruler's arithmetic through its accessors: labels, large ticks, width and pointer
 * marker. The first constructor argument picks the direction, 0 for horizontal and 1 for vertical.
 * Large ticks start at the origin and stand 100 screen pixels apart, while their labels count in
 * page pixels.
 */
#include "scaleWidget.h"

#include <QApplication>
#include <QtTest>

using ZnScenoral::scaleWidget;

class tst_scaleWidget : public QObject {
  Q_OBJECT

 private slots:
  void labelsFollowTheZoom();
  void growingContinuesTheTicks();
  void shrunkRulerKeepsItsSize();
  void markerFollowsThePointer();
  void verticalStyleProperty();
};

void tst_scaleWidget::labelsFollowTheZoom() {
  QWidget holder;
  holder.resize(1000, 15);
  scaleWidget ruler(0, 1.0, &holder);
  holder.show();
  QVERIFY(QTest::qWaitForWindowExposed(&holder));
  ruler.setCGSize(QSize(1920, 1080));
  ruler.setShowSize(QSize(960, 540));
  // 1920 page pixels shown on 960 give 2 per screen pixel, so ticks 100 apart are labelled 200
  // apart.
  QCOMPARE(ruler.ratio(), 2.0);
  ruler.setOrigin(QPoint(0, 0));
  QCOMPARE(ruler.labelAt(0), QStringLiteral("0"));
  QCOMPARE(ruler.labelAt(1), QStringLiteral("200"));
  QCOMPARE(ruler.labelAt(2), QStringLiteral("400"));
  QTRY_VERIFY(!ruler.largeTicks().isEmpty());
  QCOMPARE(ruler.largeTicks().first(), QLine(0, 0, 0, 15));
  QCOMPARE(ruler.largeTicks().at(1).x1(), 100);
}

void tst_scaleWidget::growingContinuesTheTicks() {
  QWidget holder;
  holder.resize(300, 15);
  scaleWidget ruler(0, 1.0, &holder);
  ruler.resize(300, 15);
  holder.show();
  QVERIFY(QTest::qWaitForWindowExposed(&holder));
  ruler.setOrigin(QPoint(20, 0));
  QCOMPARE(ruler.largeTicks().size(), 3);  // 20, 120, 220
  QCOMPARE(ruler.largeTicks().last().x1(), 220);
  // A wider holder: the ruler grows and the ticks go on from the last one.
  holder.resize(650, 15);
  QTRY_COMPARE(ruler.width(), 650);
  // Ticks from 20 to 620 make seven, as 720 would be past the width of 650. The waiting compares
  // allow for the resize arriving through the event loop.
  QTRY_COMPARE(ruler.largeTicks().size(), 7);
  QCOMPARE(ruler.largeTicks().at(3).x1(), 320);
  QCOMPARE(ruler.largeTicks().last().x1(), 620);
}

void tst_scaleWidget::shrunkRulerKeepsItsSize() {
  scaleWidget ruler(0, 1.0);
  ruler.setCGSize(QSize(1920, 1080));
  ruler.resize(800, 15);
  ruler.setShowSize(QSize(960, 540));
  // A ruler already narrower than the shown page is left alone; below, one of 1920 is brought down
  // to 970, which is the shown 960 plus 10.
  QCOMPARE(ruler.width(), 800);
  ruler.resize(1920, 15);
  ruler.setShowSize(QSize(960, 540));
  QCOMPARE(ruler.width(), 970);
}

void tst_scaleWidget::markerFollowsThePointer() {
  scaleWidget horizontal(0, 1.0);
  scaleWidget vertical(1, 1.0);
  horizontal.setOrigin(QPoint(30, 40));
  vertical.setOrigin(QPoint(30, 40));
  horizontal.slotUpdatePos(QPoint(5, 6));
  vertical.slotUpdatePos(QPoint(5, 6));
  // The marker is the origin plus the pointer on the ruler's own axis, 30 + 5 = 35 across and 40 +
  // 6 = 46 down, drawn over the full thickness of 15.
  QCOMPARE(horizontal.marker(), QLine(35, 0, 35, 15));
  QCOMPARE(vertical.marker(), QLine(0, 46, 15, 46));
}

void tst_scaleWidget::verticalStyleProperty() {
  scaleWidget vertical(1, 1.0);
  scaleWidget horizontal(0, 1.0);
  QCOMPARE(vertical.objectName(), QStringLiteral("scaleWidget"));
  QCOMPARE(vertical.property("type").toString(), QStringLiteral("vertical"));
  QCOMPARE(horizontal.property("type").toString(), QStringLiteral("horizontal"));
}

QTEST_MAIN(tst_scaleWidget)
#include "tst_scaleWidget.moc"
