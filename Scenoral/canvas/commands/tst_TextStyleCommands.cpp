/*
 * Tests the undo commands that change text style and timer settings on the selected layers. A
 * table pairs a factory for each style command with a reader for the property it sets, and one
 * test body runs each pair through push and undo on a mixed selection. The remaining tests cover
 * which pushes merge into one undo step, a selection without text, and timers. Commands find their
 * layers through the page, so each test selects before it pushes.
 */
#include "LayerPropertyCommands.h"
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"

#include <ZnCG/SourceItem/ZnCGTimer.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace CanvasFixture;
using ZnCG_NS::CSoureType;

namespace {

using MakeCommand = std::function<QUndoCommand*(ZnCG*)>;
using ReadValue = std::function<QString(ZnCGWord*)>;

// The cast gives null for a layer that is not a ZnCGWord, and callers use the result unchecked, so
// pass only text-bearing layers. Clocks qualify as well as plain text, as the table test relies
// on.
ZnCGWord* wordOf(ZnCGSubItem* layer) {
  return qobject_cast<ZnCGWord*>(layer);
}

// Turns flags into strings so that every property, whatever its type, fits the one QString column
// of expected values.
QString text(bool b) {
  return b ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// A test table keeps its cells by meta type, so both function types have to be declared, and the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(MakeCommand)
Q_DECLARE_METATYPE(ReadValue)

class tst_TextStyleCommands : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(640, 360));
  }
  void cleanup() { ZnCGManager::instance()->removeAll(); }

  // Every text-bearing layer of the selection gets the value, other layers
  // are left alone; undo gives each layer its own earlier value.
  void setsEveryTextLayerAndUndoesEach_data() {
    QTest::addColumn<MakeCommand>("make");
    QTest::addColumn<ReadValue>("read");
    QTest::addColumn<QString>("expected");
    // The parameter types turn each lambda into the exact std::function type of its column.
    // Streaming a bare lambda into the row would not work, because a cell's type must match the
    // column's.
    auto row = [](const char* name, MakeCommand make, ReadValue read, const QString& expected) {
      QTest::newRow(name) << make << read << expected;
    };
    row(
        "bold", [](ZnCG* p) { return new FontBoldLayerCommad(p, true); },
        [](ZnCGWord* w) { return text(w->GetBold()); }, "true");
    row(
        "italic", [](ZnCG* p) { return new FontItalicLayerCommad(p, true); },
        [](ZnCGWord* w) { return text(w->GetItalic()); }, "true");
    row(
        "underline", [](ZnCG* p) { return new FontUnderlineLayerCommad(p, true); },
        [](ZnCGWord* w) { return text(w->GetUnderLine()); }, "true");
    row(
        "size", [](ZnCG* p) { return new FontSizeLayerCommad(p, 37); },
        [](ZnCGWord* w) { return QString::number(w->GetBondSize()); }, "37");
    // QColor::name() writes lower-case #rrggbb, so 0x12, 0x34, 0x56 reads "#123456". It leaves out
    // alpha, which these colour rows therefore do not check.
    row(
        "colour", [](ZnCG* p) { return new FontColorLayerCommad(p, QColor(0x12, 0x34, 0x56)); },
        [](ZnCGWord* w) { return w->GetColor().name(); }, "#123456");
    row(
        "family", [](ZnCG* p) { return new FontNameLayerCommad(p, QStringLiteral("Serif Test")); },
        [](ZnCGWord* w) { return w->GetFontName(); }, "Serif Test");
    // Qt::AlignRight has the value 2, which is what the reader prints after the cast to int.
    row(
        "alignment right", [](ZnCG* p) { return new FontAlignmentLayerCommad(p, Qt::AlignRight); },
        [](ZnCGWord* w) { return QString::number(int(w->GetAlignment())); }, "2");
    row(
        "direction stacked",
        [](ZnCG* p) { return new FontDirectionLayerCommad(p, ZnCG_NS::TextVertical2); },
        [](ZnCGWord* w) { return QString::number(w->GetTextDirection()); }, "2");
    row(
        "letter spacing", [](ZnCG* p) { return new WordLayerLetterSpacingCommad(p, 2.5); },
        [](ZnCGWord* w) { return QString::number(w->GetLetterSpacing()); }, "2.5");
    row(
        "shadow on", [](ZnCG* p) { return new FontEnableShadowLayerCommad(p, true); },
        [](ZnCGWord* w) { return text(w->getShadowEnable()); }, "true");
    row(
        "shadow x", [](ZnCG* p) { return new FontShadowXLayerCommad(p, 4); },
        [](ZnCGWord* w) { return QString::number(w->getShadowX()); }, "4");
    row(
        "shadow y", [](ZnCG* p) { return new FontShadowYLayerCommad(p, -3); },
        [](ZnCGWord* w) { return QString::number(w->getShadowY()); }, "-3");
    row(
        "shadow colour",
        [](ZnCG* p) { return new FontShadowColorLayerCommad(p, QColor(Qt::green)); },
        [](ZnCGWord* w) { return w->getShadowColor().name(); }, "#00ff00");
    row(
        "outline on", [](ZnCG* p) { return new FontEnableOutlineLayerCommad(p, true); },
        [](ZnCGWord* w) { return text(w->getOutLinedEnable()); }, "true");
    // The one flag row that expects false: the outline type is a bool, and false selects the inner
    // outline.
    row(
        "outline inner", [](ZnCG* p) { return new FontOutlineTypeLayerCommad(p, false); },
        [](ZnCGWord* w) { return text(w->getOutLineType()); }, "false");
    row(
        "outline width", [](ZnCG* p) { return new FontOutlineBordLayerCommad(p, 6); },
        [](ZnCGWord* w) { return QString::number(w->getOutLineBord()); }, "6");
    row(
        "outline colour",
        [](ZnCG* p) { return new FontOutlineColorLayerCommad(p, QColor(Qt::blue)); },
        [](ZnCGWord* w) { return w->getOutLineColor().name(); }, "#0000ff");
    row(
        "pasted text", [](ZnCG* p) { return new PasteTextLayerCommad(p, QStringLiteral("abc")); },
        [](ZnCGWord* w) { return w->GetWord(); }, "abc");
  }
  // Runs one table row: the same reader is applied before the push, after it and after undo, so
  // the body needs no knowledge of the property under test.
  void setsEveryTextLayerAndUndoesEach() {
    QFETCH(MakeCommand, make);
    QFETCH(ReadValue, read);
    QFETCH(QString, expected);
    ZnCG* page = AddPage(QStringLiteral("p"));
    ZnCGSubItem* textLayer = AddLayer(page, CSoureType::CSoureType_Text, QRectF(0, 0, 100, 40));
    ZnCGSubItem* picture = AddPicture(page, QRectF(10, 10, 30, 30));
    ZnCGSubItem* clock = AddLayer(page, CSoureType::CSoureType_Clock, QRectF(50, 50, 10, 10));
    // Different starting values, so that undo must give each its own.
    wordOf(textLayer)->SetWord(QStringLiteral("first"), true);
    // The size and shadow offset are set on the text layer alone, so an undo that wrote one shared
    // value to both layers would show up in those rows.
    wordOf(textLayer)->SetBondSize(20);
    wordOf(textLayer)->setShadowX(1);
    Select(page, {textLayer, picture, clock});
    const QString textBefore = read(wordOf(textLayer));
    const QString clockBefore = read(wordOf(clock));
    // section() counts from 0, so this takes the second line of the description, the one for the
    // picture, which was added second.
    const QString pictureBefore = Describe(page).section('\n', 1, 1);

    // The command is made only now because it needs the finished selection. The stack takes
    // ownership of it and applies it at once.
    StackOf(page)->push(make(page));
    QCOMPARE(read(wordOf(textLayer)), expected);
    QCOMPARE(read(wordOf(clock)), expected);
    QCOMPARE(Describe(page).section('\n', 1, 1), pictureBefore);

    StackOf(page)->undo();
    QCOMPARE(read(wordOf(textLayer)), textBefore);
    QCOMPARE(read(wordOf(clock)), clockBefore);
    QCOMPARE(page->SelectedLayer().size(), 3);
  }

  // QUndoStack offers a new command only to the latest one on the stack, and only when both have
  // the same id. Three shadow x pushes leave 1 step, shadow y makes 2, and the two outline widths
  // share the third.
  void slidersMergeIntoOneStepPerProperty() {
    ZnCG* page = AddPage(QStringLiteral("p"));
    auto* word = wordOf(AddLayer(page, CSoureType::CSoureType_Text, QRectF(0, 0, 100, 40)));
    Select(page, {word});
    QUndoStack* stack = StackOf(page);
    for (double x : {1.0, 2.0, 3.0})
      stack->push(new FontShadowXLayerCommad(page, x));
    QCOMPARE(stack->count(), 1);
    stack->push(new FontShadowYLayerCommad(page, 5));
    stack->push(new FontOutlineBordLayerCommad(page, 2));
    stack->push(new FontOutlineBordLayerCommad(page, 4));
    QCOMPARE(stack->count(), 3);
    // One undo must go from 4 straight to the starting 0. Stopping at 2 would mean the merged step
    // had lost the value from before the first push.
    stack->undo();
    QCOMPARE(word->getOutLineBord(), 0.0);
    stack->undo();
    stack->undo();
    QCOMPARE(word->getShadowX(), 0.0);
    // The merged step must redo to the last value pushed, 3, and not to the 1 it was created with.
    stack->redo();
    QCOMPARE(word->getShadowX(), 3.0);
  }

  // Picking a family is a separate choice, not a stream of slider values, so two picks in a row on
  // the same layer must stay two undo steps.
  void familyChoicesNeverMerge() {
    ZnCG* page = AddPage(QStringLiteral("p"));
    Select(page, {AddLayer(page, CSoureType::CSoureType_Text, QRectF(0, 0, 100, 40))});
    StackOf(page)->push(new FontNameLayerCommad(page, QStringLiteral("A")));
    StackOf(page)->push(new FontNameLayerCommad(page, QStringLiteral("B")));
    QCOMPARE(StackOf(page)->count(), 2);
  }

  // A drag on another selection is a step of its own, so undo gives every
  // layer its value back.
  void dragsOnOtherLayersStaySeparate() {
    ZnCG* page = AddPage(QStringLiteral("p"));
    auto* a = wordOf(AddLayer(page, CSoureType::CSoureType_Text, QRectF(0, 0, 100, 40)));
    auto* b = wordOf(AddLayer(page, CSoureType::CSoureType_Text, QRectF(0, 50, 100, 40)));
    Select(page, {a});
    StackOf(page)->push(new FontShadowXLayerCommad(page, 2));
    Select(page, {b});
    // Same property as the step before but another layer, so the merge has to compare layers too.
    // A step that knew only the first layer could not give this one its 0 back.
    StackOf(page)->push(new FontShadowXLayerCommad(page, 7));
    QCOMPARE(StackOf(page)->count(), 2);
    // Takes back only the second drag: b returns to 0 while a keeps its 2 until the next undo.
    StackOf(page)->undo();
    QCOMPARE(b->getShadowX(), 0.0);
    QCOMPARE(a->getShadowX(), 2.0);
    StackOf(page)->undo();
    QCOMPARE(a->getShadowX(), 0.0);
  }

  // The selection holds a picture but no layer that bears text. The command must cope with having
  // nothing to change, and the push still counts as a step.
  void emptySelectionIsStillOneStep() {
    ZnCG* page = AddPage(QStringLiteral("p"));
    Select(page, {AddPicture(page, QRectF(0, 0, 20, 20))});
    const QString before = Describe(page);
    StackOf(page)->push(new PasteTextLayerCommad(page, QStringLiteral("x")));
    QCOMPARE(StackOf(page)->count(), 1);
    QCOMPARE(Describe(page), before);
  }

  // Units go first: the begin value is clamped to what the new units show.
  void timerSettingsTouchTheFirstTimerOnly() {
    ZnCG* page = AddPage(QStringLiteral("p"));
    auto* first = qobject_cast<ZnCGTimer*>(
        AddLayer(page, CSoureType::CSoureType_Timer, QRectF(0, 0, 10, 10)));
    auto* second = qobject_cast<ZnCGTimer*>(
        AddLayer(page, CSoureType::CSoureType_Timer, QRectF(0, 0, 10, 10)));
    // Both timers are selected, and first leads the list; the commands must act on that one alone.
    Select(page, {first, second});
    QUndoStack* stack = StackOf(page);
    ZnCG_NS::TimerConfig config;
    config.displayRole = 30;
    config.beginTick = 2 * 86400000LL;
    // The three commands set different things, so none may merge with the one before: the count is
    // 3, and it takes three undos to get back.
    stack->push(new TimerConfigLayerCommand(page, config));
    stack->push(new TimerIncreaseTypeLayerCommand(page, 1));
    stack->push(new TimerFormatTypeLayerCommand(page, 3));
    QCOMPARE(stack->count(), 3);
    QCOMPARE(int(first->GetDisplayRole()), 30);
    // The begin value must come back whole, as 172800000. QCOMPARE wants the same type on both
    // sides, hence the LL here, the qint64(0) below and the int casts around the display role.
    QCOMPARE(first->GetBeginTick(), 2 * 86400000LL);
    QCOMPARE(first->GetRiseType(), 1);
    QCOMPARE(first->GetTimerFormatType(), 3);
    // The second timer still shows the starting values, 14 and 0, the same ones the first must
    // return to after the undos.
    QCOMPARE(int(second->GetDisplayRole()), 14);
    QCOMPARE(second->GetRiseType(), 0);
    stack->undo();
    stack->undo();
    stack->undo();
    QCOMPARE(int(first->GetDisplayRole()), 14);
    QCOMPARE(first->GetBeginTick(), qint64(0));
    QCOMPARE(first->GetRiseType(), 0);
  }
};

// The application object is created before the test object and outlives the run, so Qt is set up
// before any layer is made.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_TextStyleCommands test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_TextStyleCommands.moc"
