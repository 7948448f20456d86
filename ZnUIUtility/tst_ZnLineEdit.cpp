/*
 * Checks a line edit whose number changes when the mouse is dragged sideways across it, called
 * scrubbing here. Tests send a press, moves and a release, and compare the text, the clicked
 * signal and the focus widget. One pixel is worth 0.1 and a changed value is written with two
 * decimals. Scrubbing is a static switch shared by all edits, so every test starts by turning it
 * on, and the last one turns it off to see ordinary text selection.
 */
#include <QSignalSpy>
#include <QtTest>

#include "ZnLineEdit.h"

namespace {
const QPoint kPress(50, 10);

// Moves keep the press height, so only x varies. The buttons argument decides whether the edit
// sees a drag or a mere hover.
void moveTo(QWidget* w, int x, Qt::MouseButtons buttons) {
  const QPoint pos(x, kPress.y());
  QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}
}  // namespace

class tst_ZnLineEdit : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls init() before each test function and data row, which undoes the static switch
  // left off by scrubbingOffLeavesTextToQLineEdit().
  void init() { ZnLineEdit::setScrubbingEnabled(true); }
  void scrubbing_data();
  void scrubbing();
  void movesWithoutPressChangeNothing();
  void releaseClicksAndTakesFocus_data();
  void releaseClicksAndTakesFocus();
  void scrubbingOffLeavesTextToQLineEdit();
};

void tst_ZnLineEdit::scrubbing_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<int>>("moves");
  QTest::addColumn<QString>("expected");

  // 53 - 50 = 3 pixels to the right add 0.3, and 12.8 is written as 12.80.
  QTest::newRow("three right") << "12.5" << QList<int>{53} << "12.80";
  QTest::newRow("there and back") << "12.5" << QList<int>{53, 50} << "12.50";
  QTest::newRow("not a number counts as 0") << "abc" << QList<int>{52} << "0.20";
  QTest::newRow("ten left subtracts one") << "3" << QList<int>{40} << "2.00";
  // Three moves of 5 pixels each end 15 pixels from the press: 1 + 1.5 = 2.50. No step may be lost
  // or counted twice.
  QTest::newRow("steps add up") << "1" << QList<int>{55, 60, 65} << "2.50";
  // A press and release alone must not reformat the text, otherwise the third decimal would be
  // lost.
  QTest::newRow("no movement keeps the text") << "7.125" << QList<int>{} << "7.125";
}

void tst_ZnLineEdit::scrubbing() {
  QFETCH(QString, text);
  QFETCH(QList<int>, moves);
  QFETCH(QString, expected);

  ZnLineEdit edit;
  edit.resize(200, 30);
  edit.setText(text);
  QSignalSpy edited(&edit, &QLineEdit::textEdited);
  QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, kPress);
  for (int x : moves)
    moveTo(&edit, x, Qt::LeftButton);
  QCOMPARE(edit.text(), expected);
  // The release comes at the last drag position, so it ends the gesture without any further
  // distance.
  QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier,
                      QPoint(moves.isEmpty() ? kPress.x() : moves.last(), 10));
  QCOMPARE(edit.text(), expected);
  QCOMPARE(edited.count(), 0);  // replaced, not typed
}

void tst_ZnLineEdit::movesWithoutPressChangeNothing() {
  ZnLineEdit edit;
  edit.resize(200, 30);
  edit.setText("4");
  // With tracking on, Qt delivers moves while no button is held, which is the situation the next
  // two moves imitate.
  edit.setMouseTracking(true);
  moveTo(&edit, 80, Qt::NoButton);
  moveTo(&edit, 120, Qt::NoButton);
  QCOMPARE(edit.text(), QString("4"));

  // After a release the drag is over, too.
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, kPress);
  // If the press at x 50 were still remembered, these 40 pixels would turn 4 into 8.00.
  moveTo(&edit, 90, Qt::NoButton);
  QCOMPARE(edit.text(), QString("4"));
}

void tst_ZnLineEdit::releaseClicksAndTakesFocus_data() {
  QTest::addColumn<bool>("strongFocus");
  QTest::addColumn<int>("clicks");
  // Only the clicked signal depends on the strong focus setting; the edit ends up with the focus
  // in both rows.
  QTest::newRow("plain") << false << 0;
  QTest::newRow("strong focus") << true << 1;
}

void tst_ZnLineEdit::releaseClicksAndTakesFocus() {
  QFETCH(bool, strongFocus);
  QFETCH(int, clicks);

  QWidget window;
  auto* other = new QLineEdit(&window);
  auto* edit = new ZnLineEdit(QStringLiteral("custom"), &window);
  edit->setGeometry(0, 40, 200, 30);
  edit->setHasStrongFocus(strongFocus);
  edit->setFocusPolicy(Qt::NoFocus);  // only the release may give it focus
  edit->setText("5");
  // Without a window manager the window may never become active, so focus
  // is read as the window's focus widget.
  other->setFocus();
  QCOMPARE(window.focusWidget(), other);

  QSignalSpy clicked(edit, &ZnLineEdit::clicked);
  QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, kPress);
  QCOMPARE(clicked.count(), clicks);
  // Still "5" and not "5.00": a click without movement does not rewrite the number.
  QCOMPARE(edit->text(), QString("5"));
  QCOMPARE(window.focusWidget(), edit);
  QCOMPARE(edit->objectName(), QString("custom"));
}

void tst_ZnLineEdit::scrubbingOffLeavesTextToQLineEdit() {
  ZnLineEdit::setScrubbingEnabled(false);
  ZnLineEdit edit;
  QCOMPARE(edit.objectName(), QString("ZnLineEdit"));
  edit.resize(200, 30);
  edit.setText("12.5");
  edit.setHasStrongFocus(true);
  QSignalSpy clicked(&edit, &ZnLineEdit::clicked);
  QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, 10));
  // With scrubbing on, these 148 pixels would add 14.8 and give 27.30; here the number must
  // survive.
  moveTo(&edit, 150, Qt::LeftButton);
  QCOMPARE(edit.text(), QString("12.5"));
  QVERIFY(edit.hasSelectedText());  // the drag selected, as in QLineEdit
  QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
  QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(tst_ZnLineEdit)
#include "tst_ZnLineEdit.moc"
