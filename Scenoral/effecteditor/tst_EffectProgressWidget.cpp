/*
 * Checks the anchor bar on its own: where anchors go when added, dragged, deleted or set from
 * shares, and which one is current. Each test makes a bar 200 wide, so a share of 0.25 is 50
 * pixels and positions can be worked out by hand. Mouse input is sent to the widget without
 * showing it, and results are read back as positions, shares and the index that was signalled.
 */
#include "EffectProgressWidget.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

QVector<double> anchorXs(const EffectProgressWidget& bar) {
  QVector<double> xs;
  for (int i = 0; i < bar.anchorCount(); ++i)
    xs << bar.anchorX(i);
  return xs;
}

// Height 10 lies inside the 28-high bar; a fraction in x is cut off.
void press(EffectProgressWidget& bar, double x) {
  QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(int(x), 10));
}

// Sent to the bar itself, as the pointer held down over it would be.
void moveTo(EffectProgressWidget& bar, int x) {
  // Built by hand so that it reports the left button as held, which a drag needs.
  QMouseEvent move(QEvent::MouseMove, QPointF(x, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&bar, &move);
}

}  // namespace

class tst_EffectProgressWidget : public QObject {
  Q_OBJECT

 private slots:
  void newBarIsOneWholeSegment();
  void addsUntilFull_data();
  void addsUntilFull();
  void marginOutsideRangeIgnored();
  void pressSelectsAndDragsInnerAnchors();
  void dragBoundsWhenNeighboursAreClose();
  void deleteMergesIntoFollowingSegment();
  void sharesRoundTrip();
};

void tst_EffectProgressWidget::newBarIsOneWholeSegment() {
  EffectProgressWidget bar(200, 28);
  QCOMPARE(bar.size(), QSize(200, 28));
  // The two ends are always there, which makes one stretch with share 1.
  QCOMPARE(anchorXs(bar), (QVector<double>{0, 200}));
  QCOMPARE(bar.GetCurrentIndex(), 1);
  QCOMPARE(bar.GetPercents(), QVector<double>{1.0});
}

void tst_EffectProgressWidget::addsUntilFull_data() {
  QTest::addColumn<int>("margin");
  QTest::addColumn<int>("adds");
  QTest::addColumn<double>("secondX");
  QTest::addColumn<double>("thirdX");
  // Anchors end up one margin apart from the right; anchor 0 never moves.
  QTest::newRow("margin 10") << 10 << 19 << 10.0 << 20.0;
  // 200 - 32 * 6 = 8 for the second anchor. One more add would put it at 2, less than a margin
  // from anchor 0. With margin 10 the limit is 200 - 19 * 10 = 10.
  QTest::newRow("default margin 6") << 6 << 32 << 8.0 << 14.0;
}

void tst_EffectProgressWidget::addsUntilFull() {
  QFETCH(int, margin);
  QFETCH(int, adds);
  QFETCH(double, secondX);
  QFETCH(double, thirdX);
  EffectProgressWidget bar(200, 28);
  bar.SetMargin(margin);
  QVERIFY(bar.AddAnchor());
  // The first add lands one margin left of the end.
  QCOMPARE(anchorXs(bar), (QVector<double>{0, 200.0 - margin, 200}));
  for (int i = 1; i < adds; ++i)
    QVERIFY(bar.AddAnchor());
  const QVector<double> full = anchorXs(bar);
  QCOMPARE(full.size(), adds + 2);
  QCOMPARE(full[1], secondX);
  QCOMPARE(full[2], thirdX);
  QCOMPARE(full.last() - full[full.size() - 2], double(margin));
  // A refused add must change neither the positions nor the selection.
  QVERIFY(!bar.AddAnchor());
  QCOMPARE(anchorXs(bar), full);
  QCOMPARE(bar.GetCurrentIndex(), 1);
}

void tst_EffectProgressWidget::marginOutsideRangeIgnored() {
  EffectProgressWidget bar(200, 28);
  // 5 is just below the accepted range and 201 exceeds the width.
  bar.SetMargin(5);
  bar.SetMargin(201);
  QVERIFY(bar.AddAnchor());
  QCOMPARE(bar.anchorX(1), 194.0);  // still the default 6
}

void tst_EffectProgressWidget::pressSelectsAndDragsInnerAnchors() {
  EffectProgressWidget bar(200, 28);
  bar.SetMargin(10);
  bar.SetPercents({0.25, 0.25, 0.5});  // 0, 50, 100, 200
  QSignalSpy clicked(&bar, &EffectProgressWidget::anchorClickd);

  press(bar, 2);  // anchor 0 is never selected
  QCOMPARE(clicked.size(), 0);
  // Setting shares makes the last anchor current, and the press near anchor 0 leaves it so.
  QCOMPARE(bar.GetCurrentIndex(), 3);

  press(bar, 52);
  QCOMPARE(clicked.takeFirst().at(0).toInt(), 1);
  moveTo(bar, 80);
  QCOMPARE(bar.anchorX(1), 80.0);
  // The next anchor is at 100, so 100 - 10 = 90 is the limit; on the left it is 0 + 10.
  moveTo(bar, 150);  // stops one margin before the next anchor
  QCOMPARE(bar.anchorX(1), 90.0);
  moveTo(bar, -30);
  QCOMPARE(bar.anchorX(1), 10.0);
  QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // The release has ended the drag, so this move does nothing.
  moveTo(bar, 60);
  QCOMPARE(bar.anchorX(1), 10.0);

  // The last anchor can be selected but not dragged.
  press(bar, 199);
  QCOMPARE(clicked.takeFirst().at(0).toInt(), 3);
  moveTo(bar, 150);
  QCOMPARE(bar.anchorX(3), 200.0);
}

void tst_EffectProgressWidget::dragBoundsWhenNeighboursAreClose() {
  EffectProgressWidget bar(200, 28);
  bar.SetMargin(10);
  bar.SetPercents({0.5, 0.025, 0.025, 0.45});  // 0, 100, 105, 110, 200
  press(bar, 105);
  QCOMPARE(bar.GetCurrentIndex(), 2);
  // Lower bound 110 exceeds upper bound 100.
  moveTo(bar, 50);
  QCOMPARE(bar.anchorX(2), 110.0);
  moveTo(bar, 130);
  QCOMPARE(bar.anchorX(2), 100.0);
}

void tst_EffectProgressWidget::deleteMergesIntoFollowingSegment() {
  EffectProgressWidget bar(200, 28);
  bar.SetPercents({0.25, 0.25, 0.5});
  // Both ends are refused, and so is an index past the last anchor.
  QVERIFY(!bar.DeleteAnchor(0));
  QVERIFY(!bar.DeleteAnchor(3));
  QVERIFY(!bar.DeleteAnchor(7));
  press(bar, 50);
  QVERIFY(bar.DeleteAnchor(1));
  QCOMPARE(anchorXs(bar), (QVector<double>{0, 100, 200}));
  // The first stretch joins the second: 0.25 + 0.25 = 0.5.
  QCOMPARE(bar.GetPercents(), (QVector<double>{0.5, 0.5}));
  QCOMPARE(bar.GetCurrentIndex(), 1);  // now the anchor that followed
}

void tst_EffectProgressWidget::sharesRoundTrip() {
  EffectProgressWidget bar(200, 28);
  bar.SetPercents({});
  // An empty list of shares gives the same bar as a new one.
  QCOMPARE(anchorXs(bar), (QVector<double>{0, 200}));
  bar.SetPercents({0.5, 0.5});
  QCOMPARE(anchorXs(bar), (QVector<double>{0, 100, 200}));
  QCOMPARE(bar.GetCurrentIndex(), 2);
  // A zero share puts two anchors at one place: one share fewer comes back.
  bar.SetPercents({0.5, 0.0, 0.5});
  QCOMPARE(bar.anchorCount(), 4);
  QCOMPARE(bar.GetPercents(), (QVector<double>{0.5, 0.5}));
}

// The tests create widgets, so the application object has to exist first.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_EffectProgressWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_EffectProgressWidget.moc"
