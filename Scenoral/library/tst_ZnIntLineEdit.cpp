/*
 * Types strings key by key into a fresh ZnIntLineEdit and checks which characters stay in its
 * text.
 */
#include "library/ZnIntLineEdit.h"

#include <QtTest>

class tst_ZnIntLineEdit : public QObject {
  Q_OBJECT

 private slots:
  void typing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("lowest") << "-9999"
                            << "-9999";
    QTest::newRow("highest") << "9999"
                             << "9999";
    QTest::newRow("fifth digit refused") << "99999"
                                         << "9999";
    // Keys arrive one at a time: -1000 is already in the field when the last 0 would make it
    // -10000, so only that last key is dropped.
    QTest::newRow("below the range") << "-10000"
                                     << "-1000";
    QTest::newRow("no letters or points") << "1a.5"
                                          << "15";
  }
  void typing() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    ZnIntLineEdit edit;
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), kept);
  }
};

QTEST_MAIN(tst_ZnIntLineEdit)
#include "tst_ZnIntLineEdit.moc"
