/*
 * Drives a page's storyboard through clicks, keys, drops and direct engine calls, then checks the
 * page, the list and the timeline against each other. Tests about order compare the layer names,
 * list rows and timeline rows with one expected list, top first. Tests about undo note the stack's
 * count just before the action and compare it afterwards. The private helpers turn row numbers
 * into click and drop points and read the widgets back as names or row numbers.
 */
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "library/ZnCGLineEditLabel.h"
#include "timeline/testsupport/TimelineFixture.h"
#include "timeline/StoryBoardItem.h"
#include "timeline/StoryBoardListWidget.h"
#include "timeline/StoryBoardTitle.h"
#include "timeline/Storyboard.h"
#include "timeline/TimelineWidget.h"
#include "timeline/ZnCGUi.h"
#include "timeline/ZnSubItemChunk.h"
#include "timeline/ZnTimeLineDrawWidget.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

using namespace TimelineFixture;

namespace {

// The list's drop handler called as the drag would, for the rule itself;
// the main window's list tests drag rows with the real pointer.
struct DropAccess : StoryBoardListWidget {
  using StoryBoardListWidget::dropEvent;
};

}  // namespace

// Qt Test takes a function's table from the slot of the same name ending in _data, and runs init
// and cleanup around each row of that table.
class tst_Storyboard : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first test, so the page size is set before init adds a page.
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(64, 36));
  }

  // The four pointers are fetched anew for each run, because cleanup removes the pages they belong
  // to.
  void init() {
    page_ = CanvasFixture::AddPage(QStringLiteral("S"));
    QVERIFY(page_);
    stack_ = CanvasFixture::StackOf(page_);
    storyboard_ = ZnCGManager::instance()->GetCGUi(page_)->getStoryboard();
    storyboard_->resize(900, 400);
    // The panel must be shown: under a hidden parent isVisible is false, and the tests click at
    // the item rectangles of a laid-out list.
    storyboard_->show();
    list_ = storyboard_->listWidget();
  }

  void cleanup() { ZnCGManager::instance()->removeAll(); }

  // Rows of the list and of the timeline follow the page's layers: each
  // step is an engine operation on layers named by one letter.
  void rowsFollowThePage_data() {
    // A step is a verb and its arguments: "add A", "take B", "insert B 1" with the target index,
    // "rename A Z", or "move 0,2 2,3" with source and target indexes.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("added on top") << QStringList{"add A", "add B", "add C"}
                                  << QStringList{"C", "B", "A"};
    QTest::newRow("removed") << QStringList{"add A", "add B", "add C", "take B"}
                             << QStringList{"C", "A"};
    QTest::newRow("put back in the middle")
        << QStringList{"add A", "add B", "add C", "take B", "insert B 1"}
        << QStringList{"C", "B", "A"};
    QTest::newRow("top moved to the bottom")
        << QStringList{"add A", "add B", "add C", "move 0 2"} << QStringList{"B", "A", "C"};
    // From D, C, B, A the layers at 0 and 2 go to 2 and 3, which leaves C and A on top of them.
    QTest::newRow("two moved as a block")
        << QStringList{"add A", "add B", "add C", "add D", "move 0,2 2,3"}
        << QStringList{"C", "A", "D", "B"};
    QTest::newRow("renamed") << QStringList{"add A", "add B", "rename A Z"}
                             << QStringList{"B", "Z"};
  }
  void rowsFollowThePage() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rows);
    // Layers taken off the page are held here; those not inserted again are deleted at the end.
    QList<ZnCGSubItem*> taken;
    for (const QString& step : steps) {
      const QStringList w = step.split(' ');
      if (w[0] == "add") {
        AddNamed(page_, w[1]);
      } else if (w[0] == "take") {
        taken << FindNamed(page_, w[1]);
        page_->takeCGItem(taken.last());
      } else if (w[0] == "insert") {
        // Puts back the layer taken last; the name in the step is not read.
        ZnCGSubItem* layer = taken.takeLast();
        page_->insertCGItem(w[2].toInt(), layer);
      } else if (w[0] == "move") {
        page_->MoveLayer(ints(w[1]), ints(w[2]));
      } else if (w[0] == "rename") {
        FindNamed(page_, w[1])->SetLayerName(w[2]);
      }
    }
    QCOMPARE(LayerNames(page_), rows);
    QCOMPARE(rowNames(), rows);
    QCOMPARE(timelineRowNames(), rows);
    qDeleteAll(taken);
  }

  // Selecting rows selects their layers on the page, and back.
  void selectionBothWays() {
    const QList<ZnCGSubItem*> layers = addLayers("ABCD");  // D on top
    // The rows read D, C, B, A, so row 1 is C and row 3, added with Ctrl, is A.
    clickRow(1);
    QCOMPARE(SelectedNames(page_), QStringList{"C"});
    clickRow(3, Qt::ControlModifier);
    QCOMPARE(SelectedNames(page_), (QStringList{"C", "A"}));

    // These are B and D, shown in rows 2 and 0; selectedRows sorts them to 0, 2.
    CanvasFixture::Select(page_, {layers[1], layers[3]});
    QCOMPARE(selectedRows(), (QList<int>{0, 2}));
    QVERIFY(storyboard_->rowOf(layers[1])->deleteButton()->isVisibleTo(list_));
    QVERIFY(!storyboard_->rowOf(layers[0])->deleteButton()->isVisibleTo(list_));
    CanvasFixture::Select(page_, {});
    QVERIFY(selectedRows().isEmpty());
  }

  // Rows dropped on the list move as one block where the drop points, as
  // one undo step; undo gives the old order back with the moved rows
  // selected.
  void dropReorders_data() {
    QTest::addColumn<QList<int>>("dragged");  // rows, top first
    QTest::addColumn<int>("onRow");           // -1: below the last row
    QTest::addColumn<bool>("lowerHalf");
    QTest::addColumn<QStringList>("order");

    // Rows 1 and 3 of A to E, that is B and D, which are not adjacent and must come together as a
    // block.
    const QList<int> bd{1, 3};
    QTest::newRow("lower half of E") << bd << 4 << true << QStringList{"A", "C", "E", "B", "D"};
    QTest::newRow("upper half of A") << bd << 0 << false << QStringList{"B", "D", "A", "C", "E"};
    // The target row is itself dragged: the block lands where D was, between C and E.
    QTest::newRow("upper half of D") << bd << 3 << false << QStringList{"A", "C", "B", "D", "E"};
    QTest::newRow("below the last row")
        << bd << -1 << false << QStringList{"A", "C", "E", "B", "D"};
    QTest::newRow("one row on itself")
        << QList<int>{2} << 2 << false << QStringList{"A", "B", "C", "D", "E"};
  }
  void dropReorders() {
    QFETCH(QList<int>, dragged);
    QFETCH(int, onRow);
    QFETCH(bool, lowerHalf);
    QFETCH(QStringList, order);
    // Added in reverse, because the last layer added ends on top.
    addLayers("EDCBA");
    const QStringList before = LayerNames(page_);
    QCOMPARE(before, (QStringList{"A", "B", "C", "D", "E"}));
    clickRow(dragged.first());
    for (int row : dragged.mid(1))
      clickRow(row, Qt::ControlModifier);
    // Counted after the clicks, so that only the drop's own step is measured.
    const int steps = stack_->count();

    drop(dropPoint(onRow, lowerHalf));
    QCOMPARE(LayerNames(page_), order);
    QCOMPARE(rowNames(), order);
    QCOMPARE(timelineRowNames(), order);
    // This holds for the row dropped on itself too: its order stays the same, yet one step is
    // expected.
    QCOMPARE(stack_->count(), steps + 1);

    stack_->undo();
    QCOMPARE(LayerNames(page_), before);
    QCOMPARE(rowNames(), before);
    // The dragged rows are listed in ascending order in the table, so they compare directly with
    // the sorted result.
    QCOMPARE(selectedRows(), dragged);
    stack_->redo();
    QCOMPARE(rowNames(), order);
  }

  // Without selected rows a drop moves nothing and makes no undo step.
  void dropWithoutSelection() {
    addLayers("CBA");
    // Cleared explicitly, so the result does not depend on what adding layers selects.
    CanvasFixture::Select(page_, {});
    const int steps = stack_->count();
    drop(dropPoint(2, true));
    QCOMPARE(rowNames(), (QStringList{"A", "B", "C"}));
    QCOMPARE(stack_->count(), steps);
  }

  // The delete button of a selected row, and Delete in the list, delete
  // every selected layer as one undo step.
  void deleteTheSelection_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("button") << false;
    QTest::newRow("Delete key") << true;
  }
  void deleteTheSelection() {
    QFETCH(bool, byKey);
    addLayers("CBA");
    clickRow(0);
    clickRow(2, Qt::ControlModifier);
    const int steps = stack_->count();
    if (byKey) {
      QTest::keyClick(list_, Qt::Key_Delete);
    } else {
      // Row 0 is one of the two selected rows; its button must remove A and C alike, leaving B.
      StoryBoardItem* row = list_->rowAt(0);
      QVERIFY(row->deleteButton()->isVisibleTo(list_));
      QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    }
    QCOMPARE(rowNames(), QStringList{"B"});
    QCOMPARE(LayerNames(page_), QStringList{"B"});
    QCOMPARE(stack_->count(), steps + 1);
    stack_->undo();
    QCOMPARE(rowNames(), (QStringList{"A", "B", "C"}));
  }

  // The eye hides and shows the layer at once, without an undo step.
  void eyeHidesTheLayer() {
    ZnCGSubItem* layer = AddNamed(page_, "A");
    StoryBoardItem* row = storyboard_->rowOf(layer);
    const int steps = stack_->count();
    QTest::mouseClick(row->eyeButton(), Qt::LeftButton);
    QCOMPARE(layer->GetShowModel(), ZnCG_NS::SubItemHide);
    QTest::mouseClick(row->eyeButton(), Qt::LeftButton);
    QCOMPARE(layer->GetShowModel(), ZnCG_NS::SubItemShow);
    // Set on the layer itself this time: the button must follow the engine, and checked means
    // hidden.
    layer->SetShowModel(ZnCG_NS::SubItemHide);
    QVERIFY(row->eyeButton()->isChecked());
    QCOMPARE(stack_->count(), steps);
  }

  // Typed names reach the layer unless empty or unchanged.
  void rename_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("new name") << "Logo"
                              << "Logo";
    QTest::newRow("empty") << ""
                           << "A";
    QTest::newRow("unchanged") << "A"
                               << "A";
  }
  void rename() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    ZnCGSubItem* layer = AddNamed(page_, "A");
    ZnCGLineEditLabel* label = storyboard_->rowOf(layer)->nameLabel();
    // Counts the layer's change signals, to tell a name that was written again from one that was
    // never written.
    QSignalSpy changes(layer, &ZnCGSubItem::signalDataChanged);
    QTest::mouseDClick(label, Qt::LeftButton);
    // QTRY_VERIFY keeps processing events until the editor shows, so the test does not rely on it
    // opening within the double click.
    QTRY_VERIFY(label->editor()->isVisible());
    label->editor()->clear();
    QTest::keyClicks(label->editor(), typed);
    QTest::keyClick(label->editor(), Qt::Key_Return);
    QCOMPARE(layer->GetLayerName(), name);
    QCOMPARE(label->text(), name);
    // Empty and unchanged input must emit nothing, while a new name must emit at least one change.
    QCOMPARE(changes.isEmpty(), name == "A");
  }

  // The first animation opens the layer's animation line; a later one
  // leaves a closed line closed.
  void firstAnimationOpensTheLine() {
    ZnCGSubItem* layer = AddNamed(page_, "A");
    StoryBoardItem* row = storyboard_->rowOf(layer);
    layer->AddCartoon();
    QVERIFY(row->cartoonButton()->isChecked());
    QVERIFY(row->getTreeItem()->isExpanded());
    QCOMPARE(row->getTreeItem()->child(0)->text(0), QStringLiteral("            └──── 动画设置"));
    // Closes the line by hand, so that the second animation meets a line the user has closed.
    QTest::mouseClick(row->cartoonButton(), Qt::LeftButton);
    QVERIFY(!layer->GetCartoonVisible());
    QVERIFY(!row->getTreeItem()->isExpanded());
    layer->AddCartoon();
    QVERIFY(!layer->GetCartoonVisible());
    QVERIFY(!row->cartoonButton()->isChecked());
  }

  // The type label carries the layer's type for the style sheet.
  void typeLabel_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("picture") << int(ZnCG_NS::CSoureType_Image);
    QTest::newRow("picture sequence") << int(ZnCG_NS::CSoureType_ImageSerise);
    QTest::newRow("text") << int(ZnCG_NS::CSoureType_Text);
  }
  void typeLabel() {
    QFETCH(int, type);
    ZnCGSubItem* layer =
        CanvasFixture::AddLayer(page_, ZnCG_NS::CSoureType(type), QRectF(0, 0, 20, 20));
    QVERIFY(layer);
    // The property holds the type's number as text, the form in which a style sheet selector can
    // match it.
    QCOMPARE(storyboard_->rowOf(layer)->typeLabel()->property("label_type").toString(),
             QString::number(type));
  }

  // Collapsing hides the list and marks the panel for the style sheet.
  void collapse() {
    QTest::mouseClick(storyboard_->titleWidget()->expandButton(), Qt::LeftButton);
    QVERIFY(!list_->isVisible());
    QCOMPARE(storyboard_->property("type").toString(), QStringLiteral("collapse"));
    QTest::mouseClick(storyboard_->titleWidget()->expandButton(), Qt::LeftButton);
    QVERIFY(list_->isVisible());
    QCOMPARE(storyboard_->property("type").toString(), QStringLiteral("expanded"));
  }

 private:
  // Splits a comma list into indexes: "0,2" gives 0 and 2.
  static QVector<int> ints(const QString& text) {
    QVector<int> values;
    for (const QString& part : text.split(','))
      values << part.toInt();
    return values;
  }

  // Layers named by the letters, added in order (the last ends on top).
  QList<ZnCGSubItem*> addLayers(const QString& names) {
    QList<ZnCGSubItem*> layers;
    for (QChar name : names)
      layers << AddNamed(page_, name);
    return layers;
  }

  QStringList rowNames() const {
    QStringList names;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
      StoryBoardItem* row = list_->rowAt(i);
      // A row without its StoryBoardItem yields "?", so the comparison fails with a readable list
      // instead of a null dereference.
      names << (row ? row->nameLabel()->text() : QStringLiteral("?"));
    }
    return names;
  }

  QStringList timelineRowNames() const {
    QStringList names;
    for (const ZnSubItemChunk* row : storyboard_->getTimelineWidget()->rowsView()->rows())
      names << row->getName();
    return names;
  }

  QList<int> selectedRows() const {
    QList<int> rows;
    for (QTreeWidgetItem* item : list_->selectedItems())
      rows << list_->indexOfTopLevelItem(item);
    // selectedItems promises no row order, so the rows are sorted before tests compare them.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect r = list_->visualItemRect(list_->topLevelItem(row));
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, modifiers, r.center());
  }

  // The point lies 2 px inside the row's top or bottom edge, clearly in one half; a negative row
  // gives a point 10 px below the last row.
  QPoint dropPoint(int row, bool lowerHalf) const {
    if (row < 0) {
      const QRect last = list_->visualItemRect(list_->topLevelItem(list_->topLevelItemCount() - 1));
      return QPoint(last.center().x(), last.bottom() + 10);
    }
    const QRect r = list_->visualItemRect(list_->topLevelItem(row));
    return QPoint(r.center().x(), lowerHalf ? r.bottom() - 2 : r.top() + 2);
  }

  void drop(const QPoint& at) {
    // The mime data stays empty, so the handler must find the dragged rows from the list's
    // selection.
    QMimeData data;
    QDropEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The using declaration makes the handler reachable, but its pointer still has the base class
    // type, so it can be called on list_, which is not a DropAccess.
    void (StoryBoardListWidget::*handler)(QDropEvent*) = &DropAccess::dropEvent;
    (list_->*handler)(&event);
  }

  ZnCG* page_ = nullptr;
  QUndoStack* stack_ = nullptr;
  ZnScenoral::Storyboard* storyboard_ = nullptr;
  StoryBoardListWidget* list_ = nullptr;
};

// Supplies a main with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_Storyboard)
#include "tst_Storyboard.moc"
