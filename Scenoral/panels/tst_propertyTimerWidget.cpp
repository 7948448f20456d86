/*
 * Drives the timer property panel through its own controls and compares the text of a real timer
 * layer with expected strings. init() builds a page, a panel and a timer anew for each test and
 * data row, and attaches the timer only after its role and start length are set. A setting goes
 * from the control to the page's undo stack and on to the timer, and undo has to bring both the
 * timer and the panel back. Lengths are in milliseconds.
 */
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "panels/ZnTimerFrame.h"
#include "panels/ZnTimerWidgetManager.h"
#include "panels/propertyTimerWidget.h"
#include "panels/testsupport/PanelTyping.h"

#include <ZnCG/SourceItem/ZnCGTimer.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/testsupport/ZnCGTestHelpers.h>
#include <ZnUIUtility/ZnComboBox.h>
#include <ZnUIUtility/ZnGrayButton.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace CanvasFixture;

namespace {

using Act = std::function<void(propertyTimerWidget&)>;
// 3723004 ms, which is 01:02:03 and 4 ms more. The extra 4 ms shows whether a part that no visible
// unit covers survives in the panel.
constexpr qint64 kStart = 3600000 + 2 * 60000 + 3 * 1000 + 4;

// Finds a duration unit by the text of its first label, such as "h" or "ms". Callers use the
// result unchecked, so the title has to match a unit exactly.
ZnTimerFrame* unit(propertyTimerWidget& panel, const QString& title) {
  for (ZnTimerFrame* frame : panel.durationEditor()->units()) {
    if (frame->findChild<QLabel*>()->text() == title)
      return frame;
  }
  return nullptr;
}

void clickTitle(propertyTimerWidget& panel, const QString& title) {
  QLabel* label = unit(panel, title)->findChild<QLabel*>();
  QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
}

// Runs a frame first and reads the word afterwards, so a setting made just before shows up in the
// text.
QString shownText(ZnCGTimer* timer) {
  ZnCGTest::frame(*timer, 0);
  return timer->GetWord();
}

}  // namespace

// addColumn() and QFETCH need the type registered with Qt's meta-type system, and the macro has to
// stand at global scope.
Q_DECLARE_METATYPE(Act)

class tst_propertyTimerWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(1280, 720));
  }
  void init() {
    page_ = AddPage(QStringLiteral("p"));
    panel_.reset(new propertyTimerWidget);
    panel_->setCG(page_);
    timer_ =
        qobject_cast<ZnCGTimer*>(AddLayer(page_, ZnCG_NS::CSoureType_Timer, QRectF(0, 0, 10, 10)));
    timer_->SetDisplayRole(14);
    timer_->SetBeginTick(kStart);
    Select(page_, {timer_});
    panel_->attachModel(timer_);
  }
  // The panel goes first, while the page and the timer it is bound to still exist.
  void cleanup() {
    panel_.reset();
    ZnCGManager::instance()->removeAll();
  }

  // Every setting is one step that changes the text the timer shows; undo
  // gives the timer and the panel their earlier state.
  void settingsMakeTheTimerText_data() {
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("text");
    QTest::newRow("hours typed") << Act([](propertyTimerWidget& p) {
      ZnTest::TypeInto(unit(p, "h")->findChild<QLineEdit*>(), QStringLiteral("5"));
    }) << "05:02:03";
    // Ends in 000 although kStart carries 4 ms, in line with the whole seconds the panel holds.
    QTest::newRow("milliseconds switched on")
        << Act([](propertyTimerWidget& p) { clickTitle(p, "ms"); }) << "01:02:03:000";
    // One hour and two minutes turn into 62 minutes: the length stays and only its split into
    // units changes.
    QTest::newRow("hours switched off keep the length")
        << Act([](propertyTimerWidget& p) { clickTitle(p, "h"); }) << "62:03";
    QTest::newRow("days switched on")
        << Act([](propertyTimerWidget& p) { clickTitle(p, "d"); }) << "00:01:02:03";
    QTest::newRow("padded words") << Act([](propertyTimerWidget& p) {
      p.formatBox()->setCurrentIndex(3);
    }) << "01时02分03秒";
    QTest::newRow("bare colons") << Act([](propertyTimerWidget& p) {
      p.formatBox()->setCurrentIndex(2);
    }) << "1:2:3";
    QTest::newRow("reset") << Act([](propertyTimerWidget& p) {
      QTest::mouseClick(p.resetButton(), Qt::LeftButton);
    }) << "00:00:00";
  }
  void settingsMakeTheTimerText() {
    QFETCH(Act, act);
    QFETCH(QString, text);
    QCOMPARE(shownText(timer_), QStringLiteral("01:02:03"));
    act(*panel_);
    QCOMPARE(StackOf(page_)->count(), 1);
    QCOMPARE(shownText(timer_), text);
    StackOf(page_)->undo();
    QCOMPARE(shownText(timer_), QStringLiteral("01:02:03"));
    QCOMPARE(panel_->durationEditor()->displayRole(), 14);
    // Role 14 shows no milliseconds, so the panel holds 3723000 while the timer was given 3723004.
    QCOMPARE(panel_->durationEditor()->value(), kStart - 4);
    QCOMPARE(panel_->formatBox()->currentIndex(), 0);
    QCOMPARE(StackOf(page_)->count(), 1);  // refreshes pushed nothing
  }

  void countDirection() {
    panel_->directionBox()->setCurrentIndex(1);
    QCOMPARE(timer_->GetRiseType(), 1);
    StackOf(page_)->undo();
    QCOMPARE(timer_->GetRiseType(), 0);
    QCOMPARE(panel_->directionBox()->currentIndex(), 0);
    QCOMPARE(StackOf(page_)->count(), 1);
  }

  // The length is 0 already, so the click changes nothing and must not leave an empty undo step.
  void resetOnZeroPushesNothing() {
    timer_->SetBeginTick(0);
    QTest::mouseClick(panel_->resetButton(), Qt::LeftButton);
    QCOMPARE(StackOf(page_)->count(), 0);
  }

  // Role, format, direction and length all differ from those of the timer that init() attached, so
  // a control left at its old value fails here. The empty stack shows that filling the controls is
  // not taken for an edit.
  void attachingShowsTheTimersOwnValues() {
    auto* other =
        qobject_cast<ZnCGTimer*>(AddLayer(page_, ZnCG_NS::CSoureType_Timer, QRectF(0, 0, 10, 10)));
    other->SetDisplayRole(6);
    other->SetTimerFormatType(1);
    other->SetRiseType(1);
    other->SetBeginTick(5 * 60000);
    panel_->attachModel(other);
    QCOMPARE(panel_->durationEditor()->displayRole(), 6);
    QCOMPARE(panel_->durationEditor()->value(), qint64(5 * 60000));
    QCOMPARE(panel_->formatBox()->currentIndex(), 1);
    QCOMPARE(panel_->directionBox()->currentIndex(), 1);
    QCOMPARE(StackOf(page_)->count(), 0);
  }

 private:
  ZnCG* page_ = nullptr;
  std::unique_ptr<propertyTimerWidget> panel_;
  ZnCGTimer* timer_ = nullptr;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_propertyTimerWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_propertyTimerWidget.moc"
