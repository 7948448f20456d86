/*
 * Tests global hot keys against a real X server by typing keys through XTEST and counting the
 * activated signals. One keyboard object types for the whole run, while further ones play another
 * program whose grab succeeds or fails, which shows whether a combination is held. A shortcut
 * takes its combination on construction, so a test creates it and its spy before it types. Where
 * no signal is expected, a later marker hot key bounds the wait.
 */
#include "library/MyGlobalShortCut.h"

#include <platform/hotkey/GlobalHotKeys.h>
#include <platform/testsupport/XTestKeyboard.h>

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ZnPlatform::GlobalHotKeys;
using ZnTest::XTestKeyboard;

namespace {

// What the keyboard sends for a sequence's first key: keysym and modifiers.
struct Typed {
  quint32 keysym;
  quint32 modifiers;
};

// Qt packs the key and its modifiers into one int. The mask covers the Shift, Ctrl, Alt and Meta
// bits: Ctrl+7 is 0x04000037, which splits into key 0x37 and modifier 0x04000000. The keypad bit
// lies outside the mask and would stay with the key.
Typed typedOf(const QKeySequence& sequence) {
  const int combined = sequence[0];
  return {KeysymOf(combined & ~0x1E000000),
          NativeModifiers(Qt::KeyboardModifiers(combined & 0x1E000000))};
}

}  // namespace

class tst_MyGlobalShortCut : public QObject {
  Q_OBJECT

 private slots:
  // When this check fails, QtTest runs none of the tests below.
  void initTestCase() { QVERIFY2(keyboard_.isValid(), "needs an X server with XTEST"); }

  void pressAnywhereActivates_data() {
    QTest::addColumn<QString>("sequence");
    QTest::newRow("ctrl shift F5") << "Ctrl+Shift+F5";
    QTest::newRow("alt letter") << "Alt+B";
    QTest::newRow("ctrl digit") << "Ctrl+7";
    // The first plus separates, the second is the key itself.
    QTest::newRow("keypad plus") << "Ctrl++";
    QTest::newRow("plain F12") << "F12";
  }
  void pressAnywhereActivates() {
    QFETCH(QString, sequence);
    MyGlobalShortCut shortcut(sequence);
    QSignalSpy spy(&shortcut, &MyGlobalShortCut::activated);
    const Typed t = typedOf(QKeySequence(sequence));
    QVERIFY(keyboard_.type(t.keysym, t.modifiers));
    QTRY_COMPARE(spy.count(), 1);
    // The second press shows that the grab outlasts the first activation.
    QVERIFY(keyboard_.type(t.keysym, t.modifiers));
    QTRY_COMPARE(spy.count(), 2);
  }

  // Two combinations that would share an id if ids were made from the keys.
  void eachCombinationReachesOnlyItsOwner() {
    MyGlobalShortCut ctrlA(Qt::CTRL + Qt::Key_A, 0);
    MyGlobalShortCut altB(Qt::ALT + Qt::Key_B, 0);
    QSignalSpy spyA(&ctrlA, &MyGlobalShortCut::activated);
    QSignalSpy spyB(&altB, &MyGlobalShortCut::activated);
    QVERIFY(keyboard_.type(KeysymOf(Qt::Key_B), kAlt));
    QTRY_COMPARE(spyB.count(), 1);
    // B was typed alone, so a signal at the Ctrl+A shortcut would mean that the two were mixed up.
    QCOMPARE(spyA.count(), 0);
    QVERIFY(keyboard_.type(KeysymOf(Qt::Key_A), kControl));
    QTRY_COMPARE(spyA.count(), 1);
    QCOMPARE(spyB.count(), 1);
  }

  void combinationHeldElsewhereIsRefused() {
    MyGlobalShortCut first("Ctrl+Shift+F6");
    MyGlobalShortCut second("Ctrl+Shift+F6");
    // The first object already holds the combination, so the second cannot get it even by asking
    // again. The refusal must also leave the first one working, which the key press below checks.
    QCOMPARE(second.registerHotKey(), false);
    QSignalSpy spyFirst(&first, &MyGlobalShortCut::activated);
    QSignalSpy spySecond(&second, &MyGlobalShortCut::activated);
    QVERIFY(keyboard_.type(KeysymOf(Qt::Key_F6), kControl | kShift));
    QTRY_COMPARE(spyFirst.count(), 1);
    QCOMPARE(spySecond.count(), 0);

    // X lets one client at a time grab a combination. This grab comes before the shortcut is
    // built, so the shortcut is the one refused.
    XTestKeyboard otherProgram;
    QVERIFY(otherProgram.grab(KeysymOf(Qt::Key_F7), kAlt));
    MyGlobalShortCut taken("Alt+F7");
    QCOMPARE(taken.registerHotKey(), false);
    QSignalSpy spyTaken(&taken, &MyGlobalShortCut::activated);
    QVERIFY(keyboard_.type(KeysymOf(Qt::Key_F7), kAlt));
    // A count of zero proves nothing while the press may still be on its way, so wait for a later
    // hot key first.
    probe();
    QCOMPARE(spyTaken.count(), 0);
  }

  void keyWithoutKeycodeIsRefused_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("not in the table") << int(Qt::Key_F30 | Qt::CTRL);
    QTest::newRow("keypad modifier") << int(Qt::Key_5 | Qt::KeypadModifier);
    QTest::newRow("empty") << 0;
  }
  void keyWithoutKeycodeIsRefused() {
    QFETCH(int, key);
    MyGlobalShortCut shortcut(key, 0);
    QCOMPARE(shortcut.registerHotKey(), false);
    // Nothing was grabbed: the keyboard stays with the other programs.
    XTestKeyboard otherProgram;
    // X reads keycode 0 in a grab as any key. Had the refused key been grabbed with it, all keys
    // with these modifiers would be held, Q among them, and this grab would fail. For the keypad
    // and empty rows the mask leaves no modifiers, so plain Q is tried.
    QVERIFY(otherProgram.grab(KeysymOf(Qt::Key_Q),
                              NativeModifiers(Qt::KeyboardModifiers(key & 0x1E000000))));
  }

  // Typing is left out here: with no grab the keys would reach whatever
  // window has the focus. Another program's grab tells what is held.
  void releasedCombinationGoesBack() {
    auto shortcut = std::make_unique<MyGlobalShortCut>("Ctrl+F8");
    XTestKeyboard otherProgram;
    QVERIFY(!otherProgram.grab(KeysymOf(Qt::Key_F8), kControl));
    QVERIFY(shortcut->unregisterHotKey());
    // A second release has nothing to give back and reports false.
    QVERIFY(!shortcut->unregisterHotKey());
    QVERIFY(otherProgram.grab(KeysymOf(Qt::Key_F8), kControl));

    auto destroyed = std::make_unique<MyGlobalShortCut>("Ctrl+F10");
    QVERIFY(!otherProgram.grab(KeysymOf(Qt::Key_F10), kControl));
    // Destroying the object must free the combination without a call to unregisterHotKey().
    destroyed.reset();
    QVERIFY(otherProgram.grab(KeysymOf(Qt::Key_F10), kControl));
  }

  void modifiersMapToNativeBits() {
    QCOMPARE(MyGlobalShortCut::nativeModifiers(Qt::ShiftModifier | Qt::ControlModifier),
             kShift | kControl);
    QCOMPARE(MyGlobalShortCut::nativeModifiers(Qt::AltModifier | Qt::MetaModifier), kAlt | kMeta);
    // The keypad modifier has no native bit and is dropped.
    QCOMPARE(MyGlobalShortCut::nativeModifiers(Qt::KeypadModifier), 0u);
    QVERIFY(MyGlobalShortCut::nativeKeycode(Qt::Key_F5) != 0);
    // Zero is the answer for a key without a keycode, so callers must check for it before they
    // grab.
    QCOMPARE(MyGlobalShortCut::nativeKeycode(Qt::Key_F30), 0u);
  }

 private:
  // Key presses arrive in order: once a later hot key has fired, an earlier
  // press has been handled too.
  void probe() {
    // The combination must differ from those the tests hold, or the marker could not be registered
    // and the wait would time out.
    MyGlobalShortCut marker("Ctrl+Shift+F11");
    QSignalSpy spy(&marker, &MyGlobalShortCut::activated);
    QVERIFY(keyboard_.type(KeysymOf(Qt::Key_F11), kControl | kShift));
    QTRY_COMPARE(spy.count(), 1);
  }

  ZnTest::XTestKeyboard keyboard_;
};

QTEST_MAIN(tst_MyGlobalShortCut)
#include "tst_MyGlobalShortCut.moc"
