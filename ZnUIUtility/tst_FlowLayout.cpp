/*
 * Tests how a flow layout places fixed-size widgets in rows, wraps them, and handles insertion,
 * removal and bad indexes. A Fixture builds a container with the layout and its widgets; the tests
 * then call setGeometry() directly and read the positions, so no window has to be shown. The
 * table-driven test uses a spacing of 10 both ways, which explains the gaps in its expected
 * numbers.
 */
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include "FlowLayout.h"

// Needed to use QMargins as a test column. The list columns need no declaration, because Qt
// registers a QList of a known element type itself.
Q_DECLARE_METATYPE(QMargins)

namespace {
const QPoint kSkip(-1, -1);  // a position not checked (hidden widgets are not placed)

// The container owns the layout and the widgets and deletes them; the pointers here are borrowed.
struct Fixture {
  QWidget container;
  FlowLayout* layout;
  QList<QWidget*> widgets;

  Fixture(int hSpacing, int vSpacing, const QMargins& margins, const QList<QSize>& sizes,
          const QList<int>& hidden = {}) {
    layout = new FlowLayout(&container, 0, hSpacing, vSpacing);
    layout->setContentsMargins(margins);
    for (int i = 0; i < sizes.size(); ++i) {
      auto* w = new QWidget(&container);
      w->setFixedSize(sizes.at(i));
      // Children of a container that was never shown do not count as hidden, so an explicit hide()
      // is what takes a widget out of the layout.
      if (hidden.contains(i))
        w->hide();
      layout->addWidget(w);
      widgets.append(w);
    }
  }
};
}  // namespace

class tst_FlowLayout : public QObject {
  Q_OBJECT
 private slots:
  void placesAndWraps_data();
  void placesAndWraps();
  void outOfRangeIndexesGiveNull();
  void clearDeletesWidgets();
  void insertAtFrontComesFirst();
  void minimumSizeUsesCommonMargin();
};

void tst_FlowLayout::placesAndWraps_data() {
  QTest::addColumn<QMargins>("margins");
  QTest::addColumn<int>("width");
  QTest::addColumn<QList<QSize>>("sizes");
  QTest::addColumn<QList<int>>("hidden");
  QTest::addColumn<QList<QPoint>>("positions");
  QTest::addColumn<int>("heightForWidth");

  const QSize box(40, 20);
  // The boxes start at 0 and 50; a third would span 100 to 140, so it wraps to y = 20 + 10 = 30,
  // and the height is 30 + 20 = 50.
  QTest::newRow("three in two rows")
      << QMargins() << 100 << QList<QSize>{box, box, box} << QList<int>{}
      << QList<QPoint>{{0, 0}, {50, 0}, {0, 30}} << 50;
  // At width 91 the last column is 90, equal to 50 + 40, so the second box stays. At 90 the last
  // column is 89 and it wraps.
  QTest::newRow("right side exactly on the last column fits")
      << QMargins() << 91 << QList<QSize>{box, box} << QList<int>{}
      << QList<QPoint>{{0, 0}, {50, 0}} << 20;
  QTest::newRow("one pixel short wraps") << QMargins() << 90 << QList<QSize>{box, box}
                                         << QList<int>{} << QList<QPoint>{{0, 0}, {0, 30}} << 50;
  QTest::newRow("too wide item stays alone")
      << QMargins() << 100 << QList<QSize>{{150, 20}, box} << QList<int>{}
      << QList<QPoint>{{0, 0}, {0, 30}} << 50;
  // The second item ends at 130 and the third at 180, both past 100, but a row of height 0 is not
  // broken.
  QTest::newRow("no wrap while the row has no height")
      << QMargins() << 100 << QList<QSize>{{60, 0}, {60, 0}, box} << QList<int>{}
      << QList<QPoint>{{0, 0}, {70, 0}, {140, 0}} << 20;
  // The hidden item takes no width but still adds 10, so the third box lands at 40 + 10 + 10 = 60.
  QTest::newRow("hidden widget keeps its spacing")
      << QMargins() << 200 << QList<QSize>{box, box, box} << QList<int>{1}
      << QList<QPoint>{{0, 0}, kSkip, {60, 0}} << 20;
  // Columns 10 to 89 remain. The second box would end at 60 + 40 = 100, so it wraps to y = 20 + 20
  // + 10 = 50.
  QTest::newRow("margins shrink the rows")
      << QMargins(10, 20, 10, 0) << 100 << QList<QSize>{box, box} << QList<int>{}
      << QList<QPoint>{{10, 20}, {10, 50}} << 70;
  QTest::newRow("row as high as its tallest item")
      << QMargins() << 100 << QList<QSize>{{40, 35}, box, box} << QList<int>{}
      << QList<QPoint>{{0, 0}, {50, 0}, {0, 45}} << 65;
}

void tst_FlowLayout::placesAndWraps() {
  QFETCH(QMargins, margins);
  QFETCH(int, width);
  QFETCH(QList<QSize>, sizes);
  QFETCH(QList<int>, hidden);
  QFETCH(QList<QPoint>, positions);
  QFETCH(int, heightForWidth);

  Fixture f(10, 10, margins, sizes, hidden);
  QVERIFY(f.layout->hasHeightForWidth());
  QCOMPARE(f.layout->heightForWidth(width), heightForWidth);
  f.layout->setGeometry(QRect(0, 0, width, 500));
  for (int i = 0; i < positions.size(); ++i) {
    if (positions.at(i) == kSkip)
      continue;
    QCOMPARE(f.widgets.at(i)->pos(), positions.at(i));
    QCOMPARE(f.widgets.at(i)->size(), sizes.at(i));  // never stretched
  }
}

void tst_FlowLayout::outOfRangeIndexesGiveNull() {
  Fixture empty(10, 10, QMargins(), {});
  QVERIFY(!empty.layout->takeAt(0));
  QVERIFY(!empty.layout->itemAt(0));

  Fixture f(10, 10, QMargins(), {{10, 10}, {10, 10}});
  // The indexes just outside both ends of a two-item layout; a failed takeAt() must leave the
  // count unchanged.
  for (int index : {-1, 2}) {
    QVERIFY(!f.layout->itemAt(index));
    QVERIFY(!f.layout->takeAt(index));
  }
  QCOMPARE(f.layout->count(), 2);
}

void tst_FlowLayout::clearDeletesWidgets() {
  Fixture empty(10, 10, QMargins(), {});
  empty.layout->clear();
  QCOMPARE(empty.layout->count(), 0);

  Fixture f(10, 10, QMargins(), {{10, 10}, {10, 10}, {10, 10}});
  // QPointer turns null when its widget is destroyed. No event loop runs before the check, so
  // clear() has to delete at once.
  QList<QPointer<QWidget>> watched;
  for (QWidget* w : f.widgets)
    watched.append(w);
  f.layout->clear();
  QCOMPARE(f.layout->count(), 0);
  for (const auto& w : watched)
    QVERIFY(w.isNull());
}

void tst_FlowLayout::insertAtFrontComesFirst() {
  Fixture f(10, 10, QMargins(), {{40, 20}, {40, 20}, {40, 20}});
  auto* first = new QWidget;
  first->setFixedSize(30, 20);
  f.layout->push_front(first);
  QCOMPARE(first->parentWidget(), &f.container);
  QCOMPARE(f.layout->itemAt(0)->widget(), first);
  f.layout->setGeometry(QRect(0, 0, 100, 500));
  QCOMPARE(first->pos(), QPoint(0, 0));
  // The new 30 pixel widget pushes the old first one to 30 + 10 = 40; the next would end at 130
  // and wraps.
  QCOMPARE(f.widgets.at(0)->pos(), QPoint(40, 0));
  QCOMPARE(f.widgets.at(1)->pos(), QPoint(0, 30));
}

void tst_FlowLayout::minimumSizeUsesCommonMargin() {
  Fixture equal(10, 10, QMargins(5, 5, 5, 5), {{40, 20}, {30, 35}});
  // Largest width and largest height, 40 x 35, plus the margin of 5 on both sides.
  QCOMPARE(equal.layout->minimumSize(), QSize(50, 45));
  QCOMPARE(equal.layout->sizeHint(), equal.layout->minimumSize());

  // Unequal margins have no common value: -1 takes 2 off each side.
  Fixture unequal(10, 10, QMargins(10, 20, 10, 0), {{40, 20}, {30, 35}});
  QCOMPARE(unequal.layout->minimumSize(), QSize(38, 33));
}

QTEST_MAIN(tst_FlowLayout)
#include "tst_FlowLayout.moc"
