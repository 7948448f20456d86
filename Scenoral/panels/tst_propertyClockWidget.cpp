/*
 * Checks that the two combo boxes of the clock panel and the attached clock follow each other.
 * Attaching loads the clock's zone and format without touching the undo stack; choosing an entry
 * writes its index to the clock as one command, and undo selects the previous entry again.
 */
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "panels/propertyClockWidget.h"

#include <ZnCG/SourceItem/ZnCGClock.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnUIUtility/ZnComboBox.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QUndoStack>
#include <QtTest>

using namespace CanvasFixture;

class tst_propertyClockWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(1280, 720));
  }
  // The panel is a local of the test function, so it is already gone when the pages are removed.
  void cleanup() { ZnCGManager::instance()->removeAll(); }

  // The index is both the entry's position and the stored value, not an offset from UTC: London is
  // 0 and New York is 17.
  void choicesAreOneStepAndUndoSelectsTheOldEntry_data() {
    QTest::addColumn<bool>("zone");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::newRow("time only") << false << 2 << "时:分:秒";
    QTest::newRow("date only") << false << 1 << "年-月-日";
    QTest::newRow("New York") << true << 17 << "纽约(UTC-5)";
    QTest::newRow("London") << true << 0 << "伦敦(UTC)";
  }
  void choicesAreOneStepAndUndoSelectsTheOldEntry() {
    QFETCH(bool, zone);
    QFETCH(int, index);
    QFETCH(QString, shown);
    ZnCG* page = AddPage(QStringLiteral("p"));
    propertyClockWidget panel;
    // Before a clock is attached the zone box shows Beijing.
    QCOMPARE(panel.zoneBox()->currentText(), QStringLiteral("北京(UTC+8)"));
    panel.setCG(page);
    auto* clock =
        qobject_cast<ZnCGClock*>(AddLayer(page, ZnCG_NS::CSoureType_Clock, QRectF(0, 0, 10, 10)));
    // Differs from that default, so the Moscow entry below can come only from the attached clock.
    clock->SetTimeZone(ZnCG_NS::CGTimeZone(3));
    clock->SetType(ZnCG_NS::CGTimeType(0));
    Select(page, {clock});
    panel.attachModel(clock);
    QCOMPARE(panel.zoneBox()->currentText(), QStringLiteral("莫斯科(UTC+3)"));
    QCOMPARE(StackOf(page)->count(), 0);

    ZnComboBox* box = zone ? panel.zoneBox() : panel.formatBox();
    const QString before = box->currentText();
    box->setCurrentIndex(index);
    QCOMPARE(box->currentText(), shown);
    QCOMPARE(StackOf(page)->count(), 1);
    QCOMPARE(zone ? int(clock->GetTimeZone()) : int(clock->GetType()), index);
    // Choosing the current entry again changes nothing, so no second command may appear.
    box->setCurrentIndex(index);  // the same entry again
    QCOMPARE(StackOf(page)->count(), 1);
    StackOf(page)->undo();
    QCOMPARE(box->currentText(), before);
    // An undone command stays on the stack for redo, so the count remains 1.
    QCOMPARE(StackOf(page)->count(), 1);
  }
};

// Creates the QApplication first, since the test builds a widget.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_propertyClockWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_propertyClockWidget.moc"
