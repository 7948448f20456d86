/*
 * Checks the panel that shows and edits the geometry, transparency, angle and timing of one or
 * several layers. Each test builds layers on a fresh page, hands them to the panel with setLayers
 * and reads the fields; tests that edit also select the layers on the page first. Typed values
 * have to reach every layer as one undo command, and undo has to refresh the fields without
 * another setLayers. Values that differ between layers show as empty fields, dashes or unchecked
 * boxes.
 */
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "library/ZnIntLineEdit.h"
#include "panels/propertyBaseWidget.h"
#include "panels/testsupport/PanelTyping.h"
#include "panels/time_display_widget.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QCheckBox>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace CanvasFixture;
using ZnCG_NS::CSoureType;
using ZnTest::CellsOf;
using ZnTest::TypeInto;
using ZnTest::TypeIntoCell;

namespace {

using FieldOf = std::function<QLineEdit*(propertyBaseWidget&)>;
using ReadLayer = std::function<QString(ZnCGSubItem*)>;

// Formats QRectF(10, 20, 100, 50) as "10,20 100x50". As text, rectangles fit the same before and
// after columns as the plain numbers of the alpha and angle rows.
QString rectText(const QRectF& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

// Test columns are stored as QVariant, which needs these function types declared as metatypes. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FieldOf)
Q_DECLARE_METATYPE(ReadLayer)

class tst_propertyBaseWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(1280, 720));
  }
  // Each test and each data row gets a new panel, bound to the page before any layers are set.
  void init() {
    page_ = AddPage(QStringLiteral("p"));
    panel_.reset(new propertyBaseWidget);
    panel_->setCG(page_);
  }
  // The panel is destroyed before the page it is bound to.
  void cleanup() {
    panel_.reset();
    ZnCGManager::instance()->removeAll();
  }

  // One command per edit with the layer's old and new value; undo brings
  // both the layer and the field back.
  void fieldEditIsOneUndoStep_data() {
    // The column holds a function from panel to field, not a field pointer, because Qt Test builds
    // the rows before init creates the panel they run on.
    QTest::addColumn<FieldOf>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ReadLayer>("read");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    auto rect = [](ZnCGSubItem* l) { return rectText(l->getNormalRect()); };
    QTest::newRow("x moves") << FieldOf([](propertyBaseWidget& p) { return p.xField(); }) << "50"
                             << ReadLayer(rect) << "10,20 100x50"
                             << "50,20 100x50";
    // A negative position is valid: the layer may start above the page.
    QTest::newRow("y moves") << FieldOf([](propertyBaseWidget& p) { return p.yField(); }) << "-30"
                             << ReadLayer(rect) << "10,20 100x50"
                             << "10,-30 100x50";
    // Only the right edge moves: x stays 10 while the width goes from 100 to 240.
    QTest::newRow("width keeps the top left")
        << FieldOf([](propertyBaseWidget& p) { return p.widthField(); }) << "240" << ReadLayer(rect)
        << "10,20 100x50"
        << "10,20 240x50";
    QTest::newRow("height") << FieldOf([](propertyBaseWidget& p) { return p.heightField(); })
                            << "80" << ReadLayer(rect) << "10,20 100x50"
                            << "10,20 100x80";
    // The typed number is stored as the layer's transparency unchanged, so 70 reads back as 70.
    QTest::newRow("alpha") << FieldOf([](propertyBaseWidget& p) {
      return p.alphaField();
    }) << "70" << ReadLayer([](ZnCGSubItem* l) { return QString::number(l->GetTransparency()); })
                           << "0"
                           << "70";
    QTest::newRow("angle") << FieldOf([](propertyBaseWidget& p) {
      return p.angleField();
    }) << "45" << ReadLayer([](ZnCGSubItem* l) { return QString::number(l->GetAngle()); })
                           << "0"
                           << "45";
  }
  void fieldEditIsOneUndoStep() {
    QFETCH(FieldOf, field);
    QFETCH(QString, typed);
    QFETCH(ReadLayer, read);
    QFETCH(QString, before);
    QFETCH(QString, after);
    ZnCGSubItem* layer = AddPicture(page_, QRectF(10, 20, 100, 50));
    Select(page_, {layer});
    panel_->setLayers({layer});
    QLineEdit* edit = field(*panel_);
    // Taken from the field itself, since the rows list only the layer's values and not how the
    // panel shows them.
    const QString shownBefore = edit->text();
    QCOMPARE(read(layer), before);

    TypeInto(edit, typed);
    QCOMPARE(StackOf(page_)->count(), 1);
    QCOMPARE(read(layer), after);
    QCOMPARE(edit->text(), typed);

    // Nothing calls setLayers after the undo, so the panel has to notice the change itself.
    StackOf(page_)->undo();
    QCOMPARE(read(layer), before);
    QCOMPARE(edit->text(), shownBefore);
  }

  // The fields show the union of the layers: from 10 to 300 gives a width of 290. Typing 580
  // scales by 580 / 290 = 2, so the first layer grows from 100 to 200 and keeps its left edge at
  // 10.
  void severalLayersShowTheirBoundsAndResizeTogether() {
    ZnCGSubItem* a = AddPicture(page_, QRectF(10, 20, 100, 50));
    ZnCGSubItem* b = AddPicture(page_, QRectF(200, 20, 100, 50));
    Select(page_, {a, b});
    panel_->setLayers({a, b});
    QCOMPARE(panel_->xField()->text(), QStringLiteral("10"));
    QCOMPARE(panel_->yField()->text(), QStringLiteral("20"));
    QCOMPARE(panel_->widthField()->text(), QStringLiteral("290"));
    QCOMPARE(panel_->heightField()->text(), QStringLiteral("50"));
    TypeInto(panel_->widthField(), QStringLiteral("580"));
    QCOMPARE(StackOf(page_)->count(), 1);
    QCOMPARE(rectText(a->getNormalRect()), QStringLiteral("10,20 200x50"));
    QCOMPARE(panel_->widthField()->text(), QStringLiteral("580"));
  }

  // The width is the layer's own, not that of its rotated outline, which at 45 degrees would be
  // about 212 for 200 by 100.
  void rotatedLayerShowsItsOwnRectangle() {
    ZnCGSubItem* layer = AddPicture(page_, QRectF(100, 100, 200, 100));
    layer->SetAngle(45);
    panel_->setLayers({layer});
    QCOMPARE(panel_->widthField()->text(), QStringLiteral("200"));
    QCOMPARE(panel_->angleField()->text(), QStringLiteral("45"));
  }

  void mixedValuesShowEmptyAndAnEditAppliesToAll() {
    ZnCGSubItem* a = AddPicture(page_, QRectF(0, 0, 50, 50));
    ZnCGSubItem* b = AddPicture(page_, QRectF(60, 0, 50, 50));
    a->SetTransparency(50);
    b->SetTransparency(60);
    Select(page_, {a, b});
    panel_->setLayers({a, b});
    QVERIFY(panel_->alphaField()->text().isEmpty());
    // Emitted by hand to imitate leaving the field. The empty text stands for differing values and
    // must not be written to the layers.
    emit panel_->alphaField()->editingFinished();  // left without typing
    QCOMPARE(StackOf(page_)->count(), 0);
    // A typed value replaces both 50 and 60 in a single command.
    TypeInto(panel_->alphaField(), QStringLiteral("70"));
    QCOMPARE(StackOf(page_)->count(), 1);
    QCOMPARE(a->GetTransparency(), 70.0);
    QCOMPARE(b->GetTransparency(), 70.0);
    QCOMPARE(panel_->alphaField()->text(), QStringLiteral("70"));
  }

  // A single clock or timer cannot be resized, so its size fields are disabled. Several layers
  // together can be, even when all of them are clocks.
  void sizeFieldsFollowWhatCanBeResized_data() {
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("one clock") << QList<int>{CSoureType::CSoureType_Clock} << false;
    QTest::newRow("one timer") << QList<int>{CSoureType::CSoureType_Timer} << false;
    QTest::newRow("clock and text")
        << QList<int>{CSoureType::CSoureType_Clock, CSoureType::CSoureType_Text} << true;
    QTest::newRow("two clocks") << QList<int>{CSoureType::CSoureType_Clock,
                                              CSoureType::CSoureType_Clock}
                                << true;
  }
  void sizeFieldsFollowWhatCanBeResized() {
    QFETCH(QList<int>, types);
    QFETCH(bool, enabled);
    QList<ZnCGSubItem*> layers;
    // The types travel through the test table as int, which needs no metatype declaration, and are
    // cast back here.
    for (int type : types)
      layers << AddLayer(page_, CSoureType(type), QRectF(10, 10, 100, 40));
    panel_->setLayers(layers);
    QCOMPARE(panel_->widthField()->isEnabled(), enabled);
    QCOMPARE(panel_->heightField()->isEnabled(), enabled);
  }

  // Both layers start at 0, so the in point is shown. The lengths of 5 s and 8 s differ, so
  // duration and out point are disabled and the duration shows dashes.
  void timesAcrossLayers() {
    ZnCGSubItem* a = AddPicture(page_, QRectF(0, 0, 50, 50));
    ZnCGSubItem* b = AddPicture(page_, QRectF(60, 0, 50, 50));
    a->SetDurationTime(5000);
    b->SetDurationTime(8000);
    panel_->setLayers({a, b});
    QCOMPARE(CellsOf(panel_->inPointField()), QStringLiteral("0:0:0:0"));
    QCOMPARE(CellsOf(panel_->durationField()), QStringLiteral("--:--:--:--"));
    QVERIFY(!panel_->durationField()->isEnabled());
    QVERIFY(!panel_->outPointField()->isEnabled());
  }

  // The out point is typed as a time on the page; the layer gets the length.
  void outPointAndDurationEdits_data() {
    // Cell 2 holds the seconds. The layer starts at 2 s and lasts 3 s, so an out point of 6 s
    // gives 6000 - 2000 = 4000 ms. An out point of 1 s would give -1000 ms and is raised to 40 ms,
    // one frame at 25 a second, as is a duration of 0.
    QTest::addColumn<bool>("outPoint");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("duration");
    QTest::newRow("out point 6 s") << true << 2 << "6" << qint64(4000);
    QTest::newRow("duration 7 s") << false << 2 << "7" << qint64(7000);
    QTest::newRow("duration 0 becomes one frame") << false << 2 << "0" << qint64(40);
    QTest::newRow("out point before the in point becomes one frame")
        << true << 2 << "1" << qint64(40);
  }
  void outPointAndDurationEdits() {
    QFETCH(bool, outPoint);
    QFETCH(int, cell);
    QFETCH(QString, typed);
    QFETCH(qint64, duration);
    ZnCGSubItem* layer = AddPicture(page_, QRectF(0, 0, 50, 50));
    layer->SetDelayTime(2000);
    layer->SetDurationTime(3000);
    Select(page_, {layer});
    panel_->setLayers({layer});
    // In point plus duration: 2000 + 3000 ms is shown as 5 s.
    QCOMPARE(CellsOf(panel_->outPointField()), QStringLiteral("0:0:5:0"));
    TypeIntoCell(outPoint ? panel_->outPointField() : panel_->durationField(), cell, typed);
    QCOMPARE(StackOf(page_)->count(), 1);
    QCOMPARE(layer->GetDurationTime(), duration);
    StackOf(page_)->undo();
    QCOMPARE(layer->GetDurationTime(), qint64(3000));
    QCOMPARE(CellsOf(panel_->durationField()), QStringLiteral("0:0:3:0"));
  }

  // Changing the in point moves the layer without changing its length: a start of 2 s and the kept
  // 3 s put the out point at 5 s.
  void inPointEdit() {
    ZnCGSubItem* layer = AddPicture(page_, QRectF(0, 0, 50, 50));
    layer->SetDurationTime(3000);
    Select(page_, {layer});
    panel_->setLayers({layer});
    TypeIntoCell(panel_->inPointField(), 2, QStringLiteral("2"));
    QCOMPARE(layer->GetDelayTime(), qint64(2000));
    QCOMPARE(CellsOf(panel_->outPointField()), QStringLiteral("0:0:5:0"));
  }

  // Endless layers have no end to show, so a looping layer or one that keeps its last frame gets
  // dashes. Keeping the last frame is offered only to layers that play once.
  void loopingAndKeepingTheLastFrame() {
    ZnCGSubItem* looping = AddLayer(page_, CSoureType::CSoureType_Text, QRectF(0, 0, 50, 50));
    looping->SetLoop(true);
    ZnCGSubItem* keeper = AddPicture(page_, QRectF(0, 0, 50, 50));
    keeper->SetLoop(false);
    keeper->SetKeepLast(true);
    ZnCGSubItem* plain = AddPicture(page_, QRectF(0, 0, 50, 50));
    plain->SetLoop(false);

    panel_->setLayers({looping});
    QVERIFY(panel_->loopBox()->isChecked());
    // The panel is never shown in these tests, so isVisible would be false either way. isHidden
    // reports only whether the box itself was hidden.
    QVERIFY(panel_->keepLastBox()->isHidden());
    QCOMPARE(CellsOf(panel_->durationField()), QStringLiteral("--:--:--:--"));

    panel_->setLayers({keeper});
    QVERIFY(panel_->onceBox()->isChecked());
    QVERIFY(!panel_->keepLastBox()->isHidden());
    QVERIFY(panel_->keepLastBox()->isChecked());
    QCOMPARE(CellsOf(panel_->outPointField()), QStringLiteral("--:--:--:--"));

    panel_->setLayers({plain});
    QVERIFY(!panel_->keepLastBox()->isChecked());
    // Filling the boxes from a layer must not count as the user clicking them, or merely selecting
    // a layer would push commands.
    QCOMPARE(StackOf(page_)->count(), 0);

    // One layer loops and the other does not, so neither choice may appear checked.
    panel_->setLayers({looping, plain});
    QVERIFY(!panel_->loopBox()->isChecked());
    QVERIFY(!panel_->onceBox()->isChecked());
  }

  // One click writes to both layers in one command, although the second already plays once.
  void playingOnceEndsEndlessLayers() {
    ZnCGSubItem* looping = AddLayer(page_, CSoureType::CSoureType_Text, QRectF(0, 0, 50, 50));
    ZnCGSubItem* other = AddLayer(page_, CSoureType::CSoureType_Text, QRectF(0, 0, 50, 50));
    looping->SetLoop(true);
    other->SetLoop(false);
    Select(page_, {looping, other});
    panel_->setLayers({looping, other});
    QTest::mouseClick(panel_->onceBox(), Qt::LeftButton);
    QCOMPARE(StackOf(page_)->count(), 1);
    QVERIFY(!looping->IsLoop());
    QVERIFY(!other->IsLoop());
    panel_->setLayers({looping});
    // Once looping ends, the layer has a finite length again, here 10 s, and the keep-last box
    // becomes available.
    QCOMPARE(CellsOf(panel_->durationField()), QStringLiteral("0:0:10:0"));
    QVERIFY(!panel_->keepLastBox()->isHidden());
    QTest::mouseClick(panel_->keepLastBox(), Qt::LeftButton);
    QCOMPARE(StackOf(page_)->count(), 2);
    QVERIFY(looping->IsKeepLast());
  }

  // The panel gets no call of its own here. It has to drop the page and its layers when the
  // manager removes them, or it would be left with dangling pointers.
  void closedPageLeavesThePanel() {
    ZnCGSubItem* a = AddPicture(page_, QRectF(0, 0, 50, 50));
    ZnCGSubItem* b = AddPicture(page_, QRectF(60, 0, 50, 50));
    panel_->setLayers({a, b});
    ZnCGManager::instance()->removeAll();
    QVERIFY(!panel_->page());
    QVERIFY(panel_->layers().isEmpty());
  }

 private:
  // Set by init and not owned; the manager removes the page in cleanup.
  ZnCG* page_ = nullptr;
  std::unique_ptr<propertyBaseWidget> panel_;
};

// The QApplication must exist before init creates the first widget. The exit code is the result of
// qExec, which is 0 when all tests pass.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_propertyBaseWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_propertyBaseWidget.moc"
