/*
 * Checks a field that shows a length in milliseconds as hours, minutes, seconds and frames in four
 * line edits. One table covers the way from value to cells, with rounding and carry, the other the
 * way from a typed cell to the emitted value. The field only reports an edit and leaves its own
 * value alone, so the two directions are tested apart. Each test makes its own widget.
 */
#include "panels/testsupport/PanelTyping.h"
#include "panels/time_display_widget.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Cells are counted from 0 for hours to 3 for frames. An index beyond that gives null.
QLineEdit* cell(const time_display_widget& field, int i) {
  return field.findChildren<QLineEdit*>(QStringLiteral("time_cell_edit")).value(i);
}

}  // namespace

class tst_time_display_widget : public QObject {
  Q_OBJECT

 private slots:
  void shows_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("cells");
    QTest::newRow("one frame at 25") << qint64(3723040) << 25 << "1:2:3:1";
    // 999 ms are 24.975 frames, which round to 25; that is a full second, so the cells read 6
    // seconds and 0 frames.
    QTest::newRow("last ms of a second carries at 25") << qint64(5999) << 25 << "0:0:6:0";
    // 979 ms are 24.475 frames and round down to 24, so nothing is carried.
    QTest::newRow("half a frame short stays at 25") << qint64(5979) << 25 << "0:0:5:24";
    QTest::newRow("whole second at 30") << qint64(1000) << 30 << "0:0:1:0";
    QTest::newRow("rounds up to frame 15 at 30") << qint64(1499) << 30 << "0:0:1:15";
    QTest::newRow("carry into the next minute at 30") << qint64(59999) << 30 << "0:1:0:0";
    // 995 ms are 49.75 frames, rounded to 50, and the carry runs through seconds and minutes up to
    // the hour.
    QTest::newRow("carry into the next hour at 50") << qint64(3599995) << 50 << "1:0:0:0";
    QTest::newRow("frame 49 at 50") << qint64(1980) << 50 << "0:0:1:49";
    QTest::newRow("beyond 32 bits") << qint64(3000000000LL) << 25 << "833:20:0:0";
    // -1 stands for no time at all: the cells show dashes and the field is disabled.
    QTest::newRow("none") << qint64(-1) << 25 << "--:--:--:--";
  }
  void shows() {
    QFETCH(qint64, ms);
    QFETCH(int, fps);
    QFETCH(QString, cells);
    time_display_widget field;
    field.setFrameRate(fps);
    field.setValue(ms);
    QCOMPARE(ZnTest::CellsOf(&field), cells);
    QCOMPARE(field.isEnabled(), ms != -1);
  }

  void typing_data() {
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("cellIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("emitted");  // -1: nothing
    // 7 frames at 30 are 233.33 ms. The fraction is cut off, giving 1000 + 233.
    QTest::newRow("frames at 30 truncate") << qint64(1000) << 30 << 3 << "7" << qint64(1233);
    // 1499 ms already shows as frame 15, but 15 typed frames are exactly 500 ms, so the value
    // moves to 1500 and is reported.
    QTest::newRow("retyped rounded frame at 30") << qint64(1499) << 30 << 3 << "15" << qint64(1500);
    QTest::newRow("seconds at 25") << qint64(0) << 25 << 2 << "2" << qint64(2000);
    // The 90 minutes count as they are, 90 * 60000, without being refused or limited to 59.
    QTest::newRow("minutes are not normalised") << qint64(0) << 50 << 1 << "90" << qint64(5400000);
    QTest::newRow("frames at 50") << qint64(0) << 50 << 3 << "49" << qint64(980);
    QTest::newRow("same time emits nothing") << qint64(2000) << 25 << 2 << "2" << qint64(-1);
  }
  void typing() {
    QFETCH(qint64, start);
    QFETCH(int, fps);
    QFETCH(int, cellIndex);
    QFETCH(QString, typed);
    QFETCH(qint64, emitted);
    time_display_widget field;
    field.setFrameRate(fps);
    field.setValue(start);
    QSignalSpy spy(&field, &time_display_widget::SignalEditChanged);
    QLineEdit* edit = cell(field, cellIndex);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    if (emitted < 0) {
      QCOMPARE(spy.count(), 0);
      return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toLongLong(), emitted);
    // The field keeps showing the old value until the owner confirms.
    QCOMPARE(field.value(), start);
  }

  // 1234 ms shows as frame 6, which alone would read back as 1240. Leaving a cell without typing
  // must therefore not recompute the value, or it would shift by itself.
  void untouchedCellEmitsNothing() {
    time_display_widget field;
    field.setValue(1234);
    QSignalSpy spy(&field, &time_display_widget::SignalEditChanged);
    emit cell(field, 0)->editingFinished();
    QCOMPARE(spy.count(), 0);
  }

  // Rates of 0 and below leave the default of 25 in place. Setting the value the field already has
  // must not rewrite the cells, or a refresh would wipe out what the user is typing.
  void refusesBadRatesAndKeepsTypedTextOnSameValue() {
    time_display_widget field;
    field.setValue(1000);
    field.setFrameRate(0);
    field.setFrameRate(-5);
    QCOMPARE(field.frameRate(), 25);
    QLineEdit* frames = cell(field, 3);
    frames->selectAll();
    QTest::keyClicks(frames, "9");
    field.setValue(1000);
    QCOMPARE(frames->text(), QStringLiteral("9"));
  }

  void refusesNegativeCells() {
    time_display_widget field;
    field.setValue(0);
    QLineEdit* seconds = cell(field, 2);
    seconds->selectAll();
    // The minus key is dropped and the digit accepted, so the cell ends up with 3.
    QTest::keyClicks(seconds, "-3");
    QCOMPARE(seconds->text(), QStringLiteral("3"));
  }
};

QTEST_MAIN(tst_time_display_widget)
#include "tst_time_display_widget.moc"
