/*
 * Checks how a length in milliseconds is spread over a row of unit fields that can be switched on
 * and off. The tests set a role, whose bits say which units are on, then a value, and compare the
 * cells, role and value that result. Clicks and keys go to the child widgets, found by type and
 * title text, so each unit's first label must be its title.
 */
#include "panels/ZnTimerFrame.h"
#include "panels/ZnTimerWidgetManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr qint64 kHour = 3600000;
constexpr qint64 kMinute = 60000;
constexpr qint64 kSecond = 1000;

// The callers use the result unchecked, so the title asked for has to be one the editor shows.
ZnTimerFrame* unitTitled(const ZnTimerWidgetManager& editor, const QString& title) {
  for (ZnTimerFrame* unit : editor.units()) {
    if (unit->findChild<QLabel*>()->text() == title)
      return unit;
  }
  return nullptr;
}

void clickTitle(ZnTimerFrame* unit) {
  QLabel* title = unit->findChild<QLabel*>();
  QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
}

// Joins the units in the order units() gives them, with a dash for one that is off, so a single
// string checks both the digits and which units are on.
QString shown(const ZnTimerWidgetManager& editor) {
  QStringList texts;
  for (ZnTimerFrame* unit : editor.units())
    texts << (unit->isChecked() ? unit->findChild<QLineEdit*>()->text() : QStringLiteral("-"));
  return texts.join(' ');
}

}  // namespace

class tst_ZnTimerWidgetManager : public QObject {
  Q_OBJECT

 private slots:
  void splitsOverTheUnitsThatAreOn_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<qint64>("kept");
    // Role 14 is 8 + 4 + 2: hours, minutes and seconds. The 4 ms have no cell, so value() gives
    // 3723000 instead of 3723004.
    QTest::newRow("milliseconds off drop the rest")
        << 14 << (kHour + 2 * kMinute + 3 * kSecond + 4) << "- 01 02 03 -"
        << (kHour + 2 * kMinute + 3 * kSecond);
    // Without an hours cell, 2 h 5 min becomes 125 minutes. The cell stops at 99, and value()
    // follows the cells, giving 5943000 ms.
    QTest::newRow("leftmost unit clamped at 99") << 6 << (2 * kHour + 5 * kMinute + 3 * kSecond)
                                                 << "- - 99 03 -" << (99 * kMinute + 3 * kSecond);
    QTest::newRow("all units") << 31 << (86400000 + kHour + 7) << "01 01 00 00 007"
                               << (86400000 + kHour + 7);
  }
  void splitsOverTheUnitsThatAreOn() {
    QFETCH(int, role);
    QFETCH(qint64, value);
    QFETCH(QString, cells);
    QFETCH(qint64, kept);
    ZnTimerWidgetManager editor;
    editor.setDisplayRole(role);
    editor.setValue(value);
    QCOMPARE(shown(editor), cells);
    QCOMPARE(editor.value(), kept);
    QCOMPARE(editor.displayRole(), role);
  }

  // Units stay one run, at least one stays on, and the length is kept.
  void clickingTitles_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("newRole");
    QTest::addColumn<qint64>("newValue");
    const qint64 hms = kHour + 2 * kMinute + 3 * kSecond;
    // The hour moves into the minutes, which then hold 62. That is below the limit of 99, so the
    // length survives.
    QTest::newRow("leftmost off") << 14 << hms << "h" << 6 << hms;
    // Switching minutes off would leave hours and seconds apart, so seconds go off as well. Only
    // the hours cell is left, and the value falls from 3723000 to 3600000.
    QTest::newRow("inside the run cuts it") << 14 << hms << "min" << 8 << kHour;
    QTest::newRow("the only unit stays on") << 8 << 2 * kHour << "h" << 8 << 2 * kHour;
    // Milliseconds add bit 1, and minutes and seconds (4 and 2) come on to close the gap: 8
    // becomes 15.
    QTest::newRow("right of the run fills the gap") << 8 << 2 * kHour << "ms" << 15 << 2 * kHour;
    // Days add 16, with hours and minutes (8 and 4) filling in: 2 becomes 30. The 75 seconds keep
    // their length, now as 1 min 15 s.
    QTest::newRow("left of the run fills the gap")
        << 2 << 75 * kSecond << "d" << 30 << 75 * kSecond;
  }
  void clickingTitles() {
    QFETCH(int, role);
    QFETCH(qint64, value);
    QFETCH(QString, clicked);
    QFETCH(int, newRole);
    QFETCH(qint64, newValue);
    ZnTimerWidgetManager editor;
    editor.setDisplayRole(role);
    editor.setValue(value);
    QSignalSpy pressed(&editor, &ZnTimerWidgetManager::SignalPressed);
    clickTitle(unitTitled(editor, clicked));
    // The signal is expected once in each row, even where the click is refused and the role stays
    // 8.
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(editor.displayRole(), newRole);
    QCOMPARE(editor.value(), newValue);
  }

  void pressBelowTheTitleDoesNotToggle() {
    ZnTimerWidgetManager editor;
    editor.setDisplayRole(14);
    // The editor is shown so that its layout has placed the field before its geometry is read for
    // the click position.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    ZnTimerFrame* hours = unitTitled(editor, "h");
    QSignalSpy pressed(&editor, &ZnTimerWidgetManager::SignalPressed);
    const QPoint onTheField = hours->findChild<QLineEdit*>()->geometry().center();
    // The click is sent to the unit frame itself at the field's position, not to the field, so it
    // is the frame's own handling of the position that is tested.
    QTest::mouseClick(hours, Qt::LeftButton, {}, onTheField);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(editor.displayRole(), 14);
  }

  void typedNumbers() {
    ZnTimerWidgetManager editor;
    editor.setDisplayRole(14);
    QSignalSpy finished(&editor, &ZnTimerWidgetManager::finishEdit);
    auto* hours = unitTitled(editor, "h")->findChild<QLineEdit*>();
    // Selecting the old text first makes the typed digits replace it instead of joining it.
    hours->selectAll();
    QTest::keyClicks(hours, "-150");
    QCOMPARE(hours->text(), QStringLiteral("150"));  // no negative lengths
    QTest::keyClick(hours, Qt::Key_Return);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(editor.value(), 150 * kHour);  // not clamped until the next setValue
    // Clearing reports a finished edit too, so the count goes from 1, left by the Return key, to
    // 2.
    editor.clearValue();
    QCOMPARE(finished.count(), 2);
    QCOMPARE(editor.value(), qint64(0));
  }
};

QTEST_MAIN(tst_ZnTimerWidgetManager)
#include "tst_ZnTimerWidgetManager.moc"
