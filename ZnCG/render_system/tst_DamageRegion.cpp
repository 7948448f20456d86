/*
 * Checks how a damage region joins rectangles and how it is cut to bounds. One table-driven test
 * adds rectangles one after another and compares what is kept, then checks that nothing added was
 * lost and that no two kept ones intersect; the other test cuts a region and checks its bounds. No
 * application object is needed.
 */
#include "render_system/DamageRegion.h"

#include <QtTest>

using ZnCG_NS::DamageRegion;

class tst_DamageRegion : public QObject {
  Q_OBJECT

 private slots:
  void rectanglesJoinWhenTheyMeet_data();
  void rectanglesJoinWhenTheyMeet();
  void cutToBounds();
};

void tst_DamageRegion::rectanglesJoinWhenTheyMeet_data() {
  QTest::addColumn<QVector<QRect>>("added");
  QTest::addColumn<QVector<QRect>>("kept");
  QTest::newRow("nothing") << QVector<QRect>{} << QVector<QRect>{};
  QTest::newRow("empty rectangles") << QVector<QRect>{QRect(), QRect(5, 5, 0, 3)}
                                    << QVector<QRect>{};
  QTest::newRow("apart") << QVector<QRect>{QRect(0, 0, 10, 10), QRect(20, 0, 10, 10)}
                         << QVector<QRect>{QRect(0, 0, 10, 10), QRect(20, 0, 10, 10)};
  // Joining gives the bounding rectangle: columns 0 to 9 and 5 to 14 become 0 to 14, hence 15
  // wide, corners included that nobody added.
  QTest::newRow("overlapping")
      << QVector<QRect>{QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)}
      << QVector<QRect>{QRect(0, 0, 15, 15)};
  QTest::newRow("touching edges")
      << QVector<QRect>{QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)}
      << QVector<QRect>{QRect(0, 0, 20, 10)};
  // The new one meets only the first; their bounds reach the second.
  QTest::newRow("joined bounds meet another")
      << QVector<QRect>{QRect(0, 0, 10, 10), QRect(15, 10, 5, 5), QRect(9, 0, 10, 2)}
      << QVector<QRect>{QRect(0, 0, 20, 15)};
  QTest::newRow("inside another") << QVector<QRect>{QRect(0, 0, 50, 50), QRect(10, 10, 5, 5)}
                                  << QVector<QRect>{QRect(0, 0, 50, 50)};
  // One rectangle more than the limit, each with a gap of 5 to the next, so just their number can
  // join them. The expected 85 holds for a limit of 8: the last one starts at 80 and is 5 wide.
  QVector<QRect> many;
  for (int i = 0; i <= DamageRegion::kMaxRects; ++i)
    many << QRect(i * 10, i * 10, 5, 5);
  QTest::newRow("too many become one") << many << QVector<QRect>{QRect(0, 0, 85, 85)};
}

void tst_DamageRegion::rectanglesJoinWhenTheyMeet() {
  QFETCH(QVector<QRect>, added);
  QFETCH(QVector<QRect>, kept);
  DamageRegion region;
  for (const QRect& r : added)
    region.Add(r);
  QVector<QRect> got = region.Rects();
  auto order = [](const QRect& a, const QRect& b) {
    return std::make_pair(a.y(), a.x()) < std::make_pair(b.y(), b.x());
  };
  std::sort(got.begin(), got.end(), order);
  std::sort(kept.begin(), kept.end(), order);
  QCOMPARE(got, kept);
  QCOMPARE(region.IsEmpty(), kept.isEmpty());
  // Whatever was added is covered, and the rectangles never meet.
  for (const QRect& r : added) {
    if (!r.isEmpty())
      QVERIFY(region.Contains(r));
  }
  for (int i = 0; i < got.size(); ++i) {
    for (int j = i + 1; j < got.size(); ++j)
      QVERIFY(!got[i].intersects(got[j]));
  }
}

void tst_DamageRegion::cutToBounds() {
  DamageRegion region;
  region.Add(QRect(-10, -10, 20, 20));
  region.Add(QRect(90, 50, 20, 5));
  region.Add(QRect(200, 200, 5, 5));
  // The first covers -10 to 9 and keeps 0 to 9, the second loses columns 100 to 109, and the third
  // lies wholly outside and leaves nothing, not even an empty rectangle. The bounds then reach
  // column 99 and row 54.
  const DamageRegion cut = region.Intersected(QRect(0, 0, 100, 60));
  QVector<QRect> got = cut.Rects();
  QCOMPARE(got.size(), 2);
  QVERIFY(got.contains(QRect(0, 0, 10, 10)));
  QVERIFY(got.contains(QRect(90, 50, 10, 5)));
  QCOMPARE(cut.Bounds(), QRect(0, 0, 100, 55));
}

QTEST_APPLESS_MAIN(tst_DamageRegion)

#include "tst_DamageRegion.moc"
