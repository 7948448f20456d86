/*
 * Checks which signals a call to the item selector causes and in which order, and that the
 * selector's list and the layers' own chosen flags agree afterwards. Each test gets a fresh
 * selector and three layers. The table-driven tests first bring the selection into a starting
 * state and only then attach a SelectionLog, so that it holds just the events of the call under
 * test. The tables name layers by index from 1, with 0 for a null pointer, and helpers translate
 * both ways.
 */
#include "SourceItem/ZnCGSingleImage.h"
#include "ZnCGItemSelector.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QtTest>

#include <memory>

// Records, in one list, the layers' chosen/unchosen signals and the
// selector's change signal, so that their order can be compared.
class SelectionLog : public QObject {
 public:
  // The lambdas run at the moment a signal is emitted, so the order in events is the order of
  // emission across the selector and the layers. With this as context, the connections end when
  // the log goes out of scope. The class declares no signals or slots and so needs no Q_OBJECT.
  SelectionLog(ZnCGItemSelector* selector, const QList<ZnCGSubItem*>& layers) {
    connect(selector, &ZnCGItemSelector::signalSelectChanged, this,
            [this] { events << QStringLiteral("changed"); });
    for (ZnCGSubItem* layer : layers) {
      connect(layer, &ZnCGSubItem::signalItemChoosed, this,
              [this](int index) { events << QStringLiteral("choose %1").arg(index); });
      connect(layer, &ZnCGSubItem::signalItemUnChoosed, this,
              [this](int index) { events << QStringLiteral("unchoose %1").arg(index); });
    }
  }
  QStringList events;
};

class tst_ZnCGItemSelector : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void selectOne_data();
  void selectOne();
  void replaceSelection_data();
  void replaceSelection();
  void clearSelection();

 private:
  // Selects the layers named by their indexes (1-based) one after the other.
  void preselect(const QList<int>& indexes);
  QList<ZnCGSubItem*> layersOf(const QList<int>& indexes) const;
  QList<int> indexesOf(const QList<ZnCGSubItem*>& layers) const;
  QList<int> chosenIndexes() const;

  // The layers hold a pointer to it. As a member it outlives them, since cleanup deletes them
  // after each test.
  ZnRender::RecordingDevice device_;
  std::unique_ptr<ZnCGItemSelector> selector_;
  QList<ZnCGSubItem*> layers_;  // layer i + 1 at position i
};

void tst_ZnCGItemSelector::initTestCase() {
  ZnTest::PrepareAppDir();
}

// Runs before each test and each of its data rows, so no selection carries over from one to the
// next.
void tst_ZnCGItemSelector::init() {
  selector_ = std::make_unique<ZnCGItemSelector>();
  for (int i = 1; i <= 3; ++i) {
    auto* layer = new ZnCGSingleImage(&device_, nullptr);
    layer->SetLayerIndex(i);
    layers_ << layer;
  }
}

// The selector goes first, while the layers it refers to still exist. The list is emptied so that
// the next init starts at position 0 and no dead pointers remain.
void tst_ZnCGItemSelector::cleanup() {
  selector_.reset();
  qDeleteAll(layers_);
  layers_.clear();
}

// Adds one layer at a time, so the selection has the order of the indexes: {2, 1} puts layer 2
// before layer 1.
void tst_ZnCGItemSelector::preselect(const QList<int>& indexes) {
  for (ZnCGSubItem* layer : layersOf(indexes))
    selector_->setSelectItem(layer, true, ZnCGItemSelector::SelectAdd);
}

// Turns 0 into a null pointer; other numbers must be from 1 to 3, as at() accepts no position
// outside the list.
QList<ZnCGSubItem*> tst_ZnCGItemSelector::layersOf(const QList<int>& indexes) const {
  QList<ZnCGSubItem*> out;
  for (int i : indexes)
    out << (i == 0 ? nullptr : layers_.at(i - 1));
  return out;
}

// The reverse of layersOf, with 0 for a null layer and the order kept.
QList<int> tst_ZnCGItemSelector::indexesOf(const QList<ZnCGSubItem*>& layers) const {
  QList<int> out;
  for (ZnCGSubItem* layer : layers)
    out << (layer ? layer->GetLayerIndex() : 0);
  return out;
}

// Asks the layers themselves, not the selector. It goes through them by position, so the result is
// ascending whatever the order of selection was.
QList<int> tst_ZnCGItemSelector::chosenIndexes() const {
  QList<int> out;
  for (ZnCGSubItem* layer : layers_)
    if (layer->Choose())
      out << layer->GetLayerIndex();
  return out;
}

// The mode column is cast to SelectionMode: 0 in the rows that select only one layer, 1 in those
// that add. In the expected events layers are dropped first, then one is chosen, and a single
// change signal closes the call.
void tst_ZnCGItemSelector::selectOne_data() {
  QTest::addColumn<QList<int>>("before");
  QTest::addColumn<int>("layer");  // 0 = null
  QTest::addColumn<bool>("select");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QList<int>>("after");
  QTest::addColumn<QStringList>("events");

  QTest::newRow("only, into empty")
      << QList<int>{} << 1 << true << 0 << QList<int>{1} << QStringList{"choose 1", "changed"};
  QTest::newRow("only, replaces others")
      << QList<int>{1, 2} << 3 << true << 0 << QList<int>{3}
      << QStringList{"unchoose 1", "unchoose 2", "choose 3", "changed"};
  // The layer is dropped and chosen again, although the selection ends as it began.
  QTest::newRow("only, already the only one") << QList<int>{1} << 1 << true << 0 << QList<int>{1}
                                              << QStringList{"unchoose 1", "choose 1", "changed"};
  QTest::newRow("add") << QList<int>{1} << 2 << true << 1 << QList<int>{1, 2}
                       << QStringList{"choose 2", "changed"};
  // No flag changes, yet the change signal is still sent.
  QTest::newRow("add, already selected")
      << QList<int>{1, 2} << 1 << true << 1 << QList<int>{1, 2} << QStringList{"changed"};
  QTest::newRow("deselect") << QList<int>{1, 2} << 1 << false << 0 << QList<int>{2}
                            << QStringList{"unchoose 1", "changed"};
  QTest::newRow("deselect, not selected")
      << QList<int>{2} << 1 << false << 0 << QList<int>{2} << QStringList{"changed"};
  QTest::newRow("null empties") << QList<int>{1, 2} << 0 << true << 0 << QList<int>{}
                                << QStringList{"unchoose 1", "unchoose 2", "changed"};
}

void tst_ZnCGItemSelector::selectOne() {
  QFETCH(QList<int>, before);
  QFETCH(int, layer);
  QFETCH(bool, select);
  QFETCH(int, mode);
  QFETCH(QList<int>, after);
  QFETCH(QStringList, events);
  preselect(before);
  SelectionLog log(selector_.get(), layers_);
  selector_->setSelectItem(layer ? layers_.at(layer - 1) : nullptr, select,
                           ZnCGItemSelector::SelectionMode(mode));
  QCOMPARE(log.events, events);
  QCOMPARE(indexesOf(selector_->getSelected()), after);
  // The selector lists layers in the order of selection and chosenIndexes in ascending order, so
  // the expectation is sorted before it is compared with the flags.
  QList<int> sortedAfter = after;
  std::sort(sortedAfter.begin(), sortedAfter.end());
  QCOMPARE(chosenIndexes(), sortedAfter);
}

// The overload that takes a list signals only for layers that leave or join. Going from {1, 2} to
// {2, 3} drops 1 and chooses 3, while 2 stays chosen without a signal.
void tst_ZnCGItemSelector::replaceSelection_data() {
  QTest::addColumn<QList<int>>("before");
  QTest::addColumn<QList<int>>("replacement");
  QTest::addColumn<QStringList>("events");
  // Unlike the call for a single layer, a replacement by the same list in the same order sends
  // nothing at all.
  QTest::newRow("same order: nothing") << QList<int>{1, 2} << QList<int>{1, 2} << QStringList{};
  // Order is part of the selection, so a mere reordering sends the change signal though no flag
  // moves.
  QTest::newRow("other order keeps flags")
      << QList<int>{1, 2} << QList<int>{2, 1} << QStringList{"changed"};
  QTest::newRow("swap one") << QList<int>{1, 2} << QList<int>{2, 3}
                            << QStringList{"unchoose 1", "choose 3", "changed"};
  QTest::newRow("to empty") << QList<int>{3} << QList<int>{}
                            << QStringList{"unchoose 3", "changed"};
  QTest::newRow("from empty") << QList<int>{} << QList<int>{3, 1}
                              << QStringList{"choose 3", "choose 1", "changed"};
}

void tst_ZnCGItemSelector::replaceSelection() {
  QFETCH(QList<int>, before);
  QFETCH(QList<int>, replacement);
  QFETCH(QStringList, events);
  preselect(before);
  SelectionLog log(selector_.get(), layers_);
  selector_->setSelectItem(layersOf(replacement));
  QCOMPARE(log.events, events);
  QCOMPARE(indexesOf(selector_->getSelected()), replacement);
  // Sorted only now, because the comparison with getSelected above needs the order as given.
  std::sort(replacement.begin(), replacement.end());
  QCOMPARE(chosenIndexes(), replacement);
}

// The argument decides whether a change signal follows the unchosen ones. An empty selection sends
// nothing even with true.
void tst_ZnCGItemSelector::clearSelection() {
  SelectionLog log(selector_.get(), layers_);
  selector_->clearSelected(true);
  QVERIFY(log.events.isEmpty());

  preselect({2, 1});
  log.events.clear();
  selector_->clearSelected(false);
  // Layers are dropped in the order they were selected, not by index.
  QCOMPARE(log.events, (QStringList{"unchoose 2", "unchoose 1"}));
  QVERIFY(chosenIndexes().isEmpty());

  preselect({3});
  log.events.clear();
  selector_->clearSelected(true);
  QCOMPARE(log.events, (QStringList{"unchoose 3", "changed"}));
}

// Runs with a plain QCoreApplication, so nothing in these tests may need a GUI application.
QTEST_GUILESS_MAIN(tst_ZnCGItemSelector)
#include "tst_ZnCGItemSelector.moc"
