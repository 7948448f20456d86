/*
 * Exercises the data table panel with two registered sources, "first" with 5 rows and "second"
 * with 9, and a layer that shows "first". init() registers the sources before the layer names one
 * and before the panel is built, and cleanup() goes the other way round: panel, pages, sources.
 * Edits run from a control through the undo stack to the layer; a typed start row is also kept in
 * the source record, so it outlives a change of table.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "ZnWidget/ZnDataSourceSetWidget.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "panels/propertyXDataWidget.h"
#include "panels/testsupport/PanelTyping.h"
#include "testsupport/XDataTestSupport.h"

#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnUIUtility/ZnComboBox.h>
#include <ZnUIUtility/ZnComboBoxListView.h>
#include <ZnUIUtility/ZnLineEdit.h>
#include <platform/testsupport/TestAppDir.h>

#include <QAbstractButton>
#include <QApplication>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace CanvasFixture;
using ZnTest::TypeInto;

namespace {

using Act = std::function<void(propertyXDataWidget&)>;

void chooseTable(propertyXDataWidget& panel, const QString& name) {
  ZnComboBoxListView* tables = panel.sourceWidget()->tableChoice();
  tables->setCurrentIndex(tables->findText(name));
}

// A click as the button reports it, wherever its label lies.
void clickButton(QButtonGroup* group, int id) {
  group->button(id)->click();
}

// Registers a source with two columns, given as key, title and type. The second has type 1, the
// value that columnTypes() expects for a picture.
STRU_XDATA_WIDGET_INFO* addSource(const QString& name, int rows) {
  STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource(name, QStringLiteral("/tmp/") + name, 1);
  record->rowCount = rows;
  record->columns = {STRU_XDATA_COLUMN_INFO{QStringLiteral("a"), QStringLiteral("名称"), 0},
                     STRU_XDATA_COLUMN_INFO{QStringLiteral("b"), QStringLiteral("图片"), 1}};
  return record;
}

}  // namespace

// Lets the row's action be stored in the test data table and fetched again by QFETCH.
Q_DECLARE_METATYPE(Act)

class tst_propertyXDataWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(1280, 720));
  }
  void init() {
    first_ = addSource(QStringLiteral("first"), 5);
    second_ = addSource(QStringLiteral("second"), 9);
    page_ = AddPage(QStringLiteral("p"));
    layer_ =
        qobject_cast<ZnXData*>(AddLayer(page_, ZnCG_NS::CSoureType_XData, QRectF(0, 0, 300, 100)));
    layer_->SetTable(QStringLiteral("first"));
    Select(page_, {layer_});
    panel_.reset(new propertyXDataWidget);
    panel_->setCG(page_);
    panel_->attachModel(layer_);
  }
  void cleanup() {
    panel_.reset();
    ZnCGManager::instance()->removeAll();
    ZnTest::RemoveAllSources();
  }

  void showsTheLayer() {
    QCOMPARE(panel_->sourceWidget()->currentTableText(), QStringLiteral("first"));
    QCOMPARE(panel_->speedEdit()->text(), QString::number(layer_->GetSpeed()));
    QCOMPARE(StackOf(page_)->count(), 0);
  }

  // Each setting is one step; undo gives the layer its earlier value and the
  // control follows.
  void settingsAreOneStep_data() {
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("after");
    QTest::newRow("marquee") << Act([](propertyXDataWidget& p) {
      p.changeTypeBox()->setCurrentIndex(1);
    }) << "type 1";
    QTest::newRow("speed") << Act([](propertyXDataWidget& p) {
      TypeInto(p.speedEdit(), QStringLiteral("1500"));
    }) << "speed 1500";
    QTest::newRow("endless") << Act([](propertyXDataWidget& p) {
      clickButton(p.loopTypeGroup(), 2);
    }) << "loop 1";
    QTest::newRow("from the bottom")
        << Act([](propertyXDataWidget& p) { clickButton(p.loopDirectionGroup(), 2); })
        << "direction 1";
  }
  // Compares the whole state before and after undo, so a step that also changed a second setting
  // and failed to restore it would be noticed.
  void settingsAreOneStep() {
    QFETCH(Act, act);
    QFETCH(QString, after);
    auto state = [this] {
      return QStringLiteral("type %1|speed %2|loop %3|direction %4")
          .arg(layer_->GetType())
          .arg(layer_->GetSpeed())
          .arg(layer_->GetCheckLoop())
          .arg(layer_->getLoopDirection());
    };
    // Starts from a layer that does not loop, so that the "endless" row is a real change, and does
    // so before the state is recorded.
    layer_->SetCheckLoop(false);
    const QString before = state();
    act(*panel_);
    QCOMPARE(StackOf(page_)->count(), 1);
    // Splitting at the bars compares whole entries: "speed 1500" would otherwise also be found
    // inside "speed 15000".
    QVERIFY2(state().split('|').contains(after), qPrintable(state()));
    StackOf(page_)->undo();
    QCOMPARE(state(), before);
    QCOMPARE(panel_->changeTypeBox()->currentIndex(), layer_->GetType());
  }

  // The button ids run one ahead of the layer's value: id 3 gives direction 2 and id 1 gives 0.
  // Only id 3 opens the row fields, and each click is a step of its own.
  void customRegionEnablesTheRows() {
    clickButton(panel_->loopDirectionGroup(), 3);
    QVERIFY(panel_->startRowEdit()->isEnabled());
    QCOMPARE(layer_->getLoopDirection(), 2);
    clickButton(panel_->loopDirectionGroup(), 1);
    QVERIFY(!panel_->startRowEdit()->isEnabled());
    QCOMPARE(layer_->getLoopDirection(), 0);
    QCOMPARE(StackOf(page_)->count(), 2);
  }

  // The new table brings its full range, 1 to its 9 rows, within the same step as the table
  // itself.
  void anotherTableTakesItsRows() {
    chooseTable(*panel_, QStringLiteral("second"));
    QCOMPARE(StackOf(page_)->count(), 1);
    QCOMPARE(layer_->GetTable(), QStringLiteral("second"));
    QCOMPARE(layer_->GetBeginLoopPos(), 1);
    QCOMPARE(layer_->GetEndLoopPos(), 9);
    QCOMPARE(panel_->endRowEdit()->text(), QStringLiteral("9"));
    StackOf(page_)->undo();
    QCOMPARE(layer_->GetTable(), QStringLiteral("first"));
  }

  // The typed 3 goes to the layer and to the record of "first". Choosing "second" and then "first"
  // again reads it back from there, while the end row, which was never typed, falls back to the
  // row count of 5.
  void typedRowsAreKeptWithTheTable() {
    clickButton(panel_->loopDirectionGroup(), 3);
    TypeInto(panel_->startRowEdit(), QStringLiteral("3"));
    QCOMPARE(layer_->GetBeginLoopPos(), 3);
    QVERIFY(first_->loopBeginSet);
    QCOMPARE(first_->loopBeginRow, 3);
    chooseTable(*panel_, QStringLiteral("second"));
    chooseTable(*panel_, QStringLiteral("first"));
    QCOMPARE(panel_->startRowEdit()->text(), QStringLiteral("3"));
    QCOMPARE(layer_->GetBeginLoopPos(), 3);
    QCOMPARE(layer_->GetEndLoopPos(), 5);
  }

  // The lookup goes by title only. The key "b" belongs to the type 1 column but yields 0, just as
  // an unknown title does, so 0 means either text or not found.
  void columnTypes_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("type");
    QTest::newRow("picture") << "图片" << 1;
    QTest::newRow("text") << "名称" << 0;
    QTest::newRow("key is not a title") << "b" << 0;
    QTest::newRow("missing") << "x" << 0;
  }
  void columnTypes() {
    QFETCH(QString, title);
    QFETCH(int, type);
    QCOMPARE(getXDataFieldType(*first_, title), type);
  }

 private:
  // Borrowed records, made anew by init(); nothing in this class deletes them.
  STRU_XDATA_WIDGET_INFO* first_ = nullptr;
  STRU_XDATA_WIDGET_INFO* second_ = nullptr;
  ZnCG* page_ = nullptr;
  ZnXData* layer_ = nullptr;
  std::unique_ptr<propertyXDataWidget> panel_;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_propertyXDataWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_propertyXDataWidget.moc"
