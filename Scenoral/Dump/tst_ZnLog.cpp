/*
 * Checks the formatter's limits, the decoding of UTF-8 literals and that logging accepts text
 * longer than its buffer. The formatting slot runs once per row of formatting_data, which supplies
 * the buffer size, the format to use and the expected text.
 */
#include "Dump/ZnLog.h"

#include <QtTest>

#include <cstring>

class tst_ZnLog : public QObject {
  Q_OBJECT

 private slots:
  void formatting_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("which");
    // "which" picks the format below so the arguments stay typed.
    QTest::newRow("plain") << 64 << QByteArray("open 3 of 7") << QByteArray("ints");
    QTest::newRow("positional") << 64 << QByteArray("7 before 3") << QByteArray("positional");
    // "open 3 of 7" has 11 characters, so 12 bytes just hold it with its terminator; the 11 bytes
    // of the next row do not, and an empty string is expected.
    QTest::newRow("exact fit") << 12 << QByteArray("open 3 of 7") << QByteArray("ints");
    QTest::newRow("one byte short") << 11 << QByteArray() << QByteArray("ints");
    QTest::newRow("longer than the buffer")
        << int(kLogLineBytes) << QByteArray() << QByteArray("long");
  }

  void formatting() {
    QFETCH(int, size);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, which);
    QByteArray buffer(size, 'Z');  // garbage that must not survive
    const QByteArray longText(int(kLogLineBytes) + 10, 'x');
    if (which == "ints")
      FormatLogString(buffer.data(), size_t(size), "open %d of %d", 3, 7);
    if (which == "positional")
      FormatLogString(buffer.data(), size_t(size), "%2$d before %1$d", 3, 7);
    if (which == "long")
      FormatLogString(buffer.data(), size_t(size), "line: %s", longText.constData());
    // strnlen stops at size, so a missing terminator shows as a wrong text instead of a read past
    // the buffer.
    QCOMPARE(QByteArray(buffer.constData(), int(strnlen(buffer.constData(), size_t(size)))),
             expected);
  }

  void zeroSizeOrNullBufferIsLeftAlone() {
    char one = 'Q';
    // With size 0 not even a terminator may be written.
    FormatLogString(&one, 0, "text");
    QCOMPARE(one, 'Q');
    FormatLogString(nullptr, 16, "text");  // must not crash
  }

  void chineseLiteralsDecode() {
    QCOMPARE(LocalToUnicode("加载完成!"), QStringLiteral("加载完成!"));
    QCOMPARE(LocalToUnicode(""), QString());
  }

  void writeLogLineTakesOverlongTextWithoutCrash() {
    const QByteArray longText(int(kLogLineBytes) * 2, 'y');
    ZN_LOG("%s", longText.constData());
    ZN_LOG("value %d", 42);
  }
};

QTEST_GUILESS_MAIN(tst_ZnLog)
#include "tst_ZnLog.moc"
