/*
 * Runs one test over a horizontal and a vertical box layout and checks that neither adds spacing
 * or margins. Two 50 x 50 widgets must touch, and the parent must be exactly as large as both
 * together.
 */
#include <QtTest>

#include "HNsNmLayout.h"
#include "VNsNmLayout.h"

class tst_HNsNmLayout : public QObject {
  Q_OBJECT
 private slots:
  void childrenSitEdgeToEdge_data();
  void childrenSitEdgeToEdge();
};

void tst_HNsNmLayout::childrenSitEdgeToEdge_data() {
  QTest::addColumn<bool>("horizontal");
  QTest::newRow("HNsNmLayout") << true;
  QTest::newRow("VNsNmLayout") << false;
}

void tst_HNsNmLayout::childrenSitEdgeToEdge() {
  QFETCH(bool, horizontal);
  QWidget parent;
  // The casts give both branches of the conditional a common type.
  QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new HNsNmLayout(nullptr))
                                  : static_cast<QBoxLayout*>(new VNsNmLayout(nullptr));
  QCOMPARE(layout->spacing(), 0);
  QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
  auto* first = new QWidget;
  auto* second = new QWidget;
  first->setFixedSize(50, 50);
  second->setFixedSize(50, 50);
  layout->addWidget(first);
  layout->addWidget(second);
  parent.setLayout(layout);
  // Resizing to the size hint leaves no spare room that the layout could spread between the
  // widgets.
  parent.resize(layout->sizeHint());
  parent.show();
  // Positions are final only once the window has been shown and laid out.
  QVERIFY(QTest::qWaitForWindowExposed(&parent));
  QCOMPARE(first->pos(), QPoint(0, 0));
  QCOMPARE(second->pos(), horizontal ? QPoint(50, 0) : QPoint(0, 50));
  QCOMPARE(parent.size(), horizontal ? QSize(100, 50) : QSize(50, 100));
}

QTEST_MAIN(tst_HNsNmLayout)
#include "tst_HNsNmLayout.moc"
