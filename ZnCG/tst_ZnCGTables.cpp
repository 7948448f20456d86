/*
 * Pins down the contract of the helpers and constant tables that ZnCGTables.h provides: rounding,
 * tolerant comparison, rectangle conversion, and the order and size of the preset and video format
 * tables. The rounding cases are data driven, with roundTo_data filling the rows that roundTo then
 * fetches one at a time. The table tests address rows by index, so reordering a table fails here
 * even if its contents stay the same.
 */
#include "ZnCGTables.h"

#include <QtTest>

class tst_ZnCGTables : public QObject {
  Q_OBJECT

 private slots:
  void roundTo_data();
  void roundTo();
  void roundedDifferenceAndFuzzyEqual();
  void rectConversion();
  void presetTable();
  void videoFormats();
};

void tst_ZnCGTables::roundTo_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("places");
  QTest::addColumn<double>("expected");
  QTest::newRow("half up") << 2.5 << 0 << 3.0;
  QTest::newRow("negative half away from zero") << -2.5 << 0 << -3.0;
  QTest::newRow("minus a half") << -0.5 << 0 << -1.0;
  // An exact half-up rule would give 2.0 here; the row demands that values a hair below the half
  // still go up.
  QTest::newRow("a millionth short of a half") << 2.4999995 << 0 << 3.0;
  QTest::newRow("six places") << 1.23456789 << 6 << 1.234568;
  QTest::newRow("below half") << 2.4 << 0 << 2.0;
  QTest::newRow("two places") << 0.125 << 2 << 0.13;
}

void tst_ZnCGTables::roundTo() {
  QFETCH(double, value);
  QFETCH(int, places);
  QFETCH(double, expected);
  QCOMPARE(RoundTo(value, qint16(places)), expected);
}

void tst_ZnCGTables::roundedDifferenceAndFuzzyEqual() {
  double a = 1.0, b = 1.0000005;
  // QCOMPARE on doubles is relative, so against 0.0 it accepts practically nothing but a true
  // zero.
  QCOMPARE(RoundedDifference(a, b), 0.0);
  double c = 3.0, d = 1.25;
  QCOMPARE(RoundedDifference(c, d), 1.75);
  double zero = 0.0, micro = 0.000001;
  // The tolerance is exclusive: a gap of 0.000001 counts as different, while 0.0000009 counts as
  // equal in either argument order.
  QVERIFY(!FuzzyEqual(zero, micro));
  double near = 0.0000009;
  QVERIFY(FuzzyEqual(zero, near));
  QVERIFY(FuzzyEqual(near, zero));
}

void tst_ZnCGTables::rectConversion() {
  const RECT r = QRectToRECT(QRect(10, 20, 100, 50));
  QCOMPARE(r.left, 10L);
  QCOMPARE(r.top, 20L);
  // Right and bottom follow QRect's inclusive convention: 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69.
  QCOMPARE(r.right, 109L);
  QCOMPARE(r.bottom, 69L);
}

void tst_ZnCGTables::presetTable() {
  QCOMPARE(kAnimationPresetCount, 15);
  QCOMPARE(AnimationPresetTable[0].code, 0);
  QVERIFY(AnimationPresetTable[0].group.isNull());
  QCOMPARE(AnimationPresetTable[0].name, QStringLiteral("静止"));
  QCOMPARE(AnimationPresetTable[10].name, QStringLiteral("淡出"));
  QCOMPARE(AnimationPresetTable[10].code, 110);
  QCOMPARE(AnimationPresetTable[11].code, 114);
  QCOMPARE(AnimationPresetTable[14].group, QStringLiteral("强调动画"));
  for (const AnimationPreset& p : AnimationPresetTable) {
    QVERIFY2(p.code != 112 && p.code != 113, "old straight moves have no row");
  }
}

void tst_ZnCGTables::videoFormats() {
  QCOMPARE(int(sizeof(VideoFormatTable) / sizeof(VideoFormatTable[0])), 9);
  QCOMPARE(VideoFormatTable[0].name, QStringLiteral("720*576_50"));
  QCOMPARE(VideoFormatTable[8].size, QSize(3840, 2160));
  QCOMPARE(VideoFormatTable[8].rate, 60);
}

// Runs without an application object, so no test here may depend on one.
QTEST_APPLESS_MAIN(tst_ZnCGTables)
#include "tst_ZnCGTables.moc"
