/*
 * Checks how subtitle bytes become lines of text, first with Decode() on bytes in memory, then
 * with Read() on files in a temporary directory. One table lists encodings and line breaks that
 * must give Ok and exact lines, the other lists bytes that must give an error code. Both
 * table-driven tests pass in a list that already holds an entry, so anything left over from before
 * the call would show.
 */
#include "ZnWidget/ZnSubtitleFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

QByteArray gbk(const QString& text) {
  return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

QByteArray utf16WithMark(const QString& text) {
  // The mark FF FE announces little-endian text, while utf16() gives the host's byte order, so the
  // two agree on a little-endian machine. size() counts 16-bit units, hence two bytes for each.
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return bytes;
}

}  // namespace

class tst_ZnSubtitleFile : public QObject {
  Q_OBJECT

 private slots:
  void decodesLinesOfEveryAcceptedForm_data();
  void decodesLinesOfEveryAcceptedForm();
  void refusesWhatIsNotASubtitleText_data();
  void refusesWhatIsNotASubtitleText();
  void readsFilesAndRefusesHugeOnes();
};

void tst_ZnSubtitleFile::decodesLinesOfEveryAcceptedForm_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("lines");

  const QString first = QStringLiteral("第一行字幕");
  const QString second = QStringLiteral("第二行");
  QTest::newRow("utf-8") << (first + "\n" + second + "\n").toUtf8() << QStringList{first, second};
  QTest::newRow("utf-8 with mark")
      << QByteArray("\xEF\xBB\xBF") + first.toUtf8() << QStringList{first};
  QTest::newRow("gbk") << gbk(first + "\r\n" + second) << QStringList{first, second};
  QTest::newRow("utf-16 with mark")
      << utf16WithMark(first + "\n" + second) << QStringList{first, second};
  // Three breaks after "a" leave two empty lines, while the break after "b" only ends that line:
  // four entries, not five.
  QTest::newRow("blank lines inside kept")
      << QByteArray("a\n\n\nb\n") << QStringList{"a", "", "", "b"};
  QTest::newRow("last line without break") << QByteArray("a\r\nb") << QStringList{"a", "b"};
  QTest::newRow("empty file") << QByteArray() << QStringList();
  QTest::newRow("one empty line") << QByteArray("\n") << QStringList{""};
}

void tst_ZnSubtitleFile::decodesLinesOfEveryAcceptedForm() {
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, lines);
  QStringList read{QStringLiteral("stale")};
  QCOMPARE(ZnSubtitleFile::Decode(bytes, &read), ZnSubtitleFile::Ok);
  QCOMPARE(read, lines);
}

void tst_ZnSubtitleFile::refusesWhatIsNotASubtitleText_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("result");

  // The length is passed because the bytes hold NULs; without it the array would stop after the
  // first 8 of the 16.
  QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  QTest::newRow("picture") << png << int(ZnSubtitleFile::NotText);
  QTest::newRow("nul inside text") << QByteArray("abc\0def", 7) << int(ZnSubtitleFile::NotText);
  QTest::newRow("control bytes") << QByteArray("ab\x01\x02") << int(ZnSubtitleFile::NotText);
  // Neither valid UTF-8 nor GBK: a lead byte followed by a blank, and a
  // byte GBK leaves unassigned.
  QTest::newRow("broken pair") << QByteArray("\x81\x20\x81\x20")
                               << int(ZnSubtitleFile::UnknownEncoding);
  QTest::newRow("unassigned byte")
      << QByteArray("\xFF\xFF") << int(ZnSubtitleFile::UnknownEncoding);
}

void tst_ZnSubtitleFile::refusesWhatIsNotASubtitleText() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, result);
  QStringList read{QStringLiteral("stale")};
  QCOMPARE(int(ZnSubtitleFile::Decode(bytes, &read)), result);
  // A refusal must also empty the list, and the error code needs a text that can be shown.
  QVERIFY(read.isEmpty());
  QVERIFY(!ZnSubtitleFile::ErrorText(ZnSubtitleFile::Result(result)).isEmpty());
}

void tst_ZnSubtitleFile::readsFilesAndRefusesHugeOnes() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString small = dir.filePath(QStringLiteral("small.txt"));
  QFile file(small);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(gbk(QStringLiteral("新闻\n天气\n")));
  // Closing flushes the buffered bytes, so Read() finds the whole file.
  file.close();
  QStringList lines;
  QCOMPARE(ZnSubtitleFile::Read(small, &lines), ZnSubtitleFile::Ok);
  QCOMPARE(lines, (QStringList{QStringLiteral("新闻"), QStringLiteral("天气")}));

  const QString huge = dir.filePath(QStringLiteral("huge.txt"));
  QFile big(huge);
  QVERIFY(big.open(QIODevice::WriteOnly));
  // One byte past the limit, reached by resizing so that no content has to be written.
  QVERIFY(big.resize(ZnSubtitleFile::kMaxBytes + 1));
  big.close();
  // lines still holds the two entries of the small file, so finding it empty shows that the failed
  // read cleared it.
  QCOMPARE(ZnSubtitleFile::Read(huge, &lines), ZnSubtitleFile::TooLarge);
  QVERIFY(lines.isEmpty());

  QCOMPARE(ZnSubtitleFile::Read(dir.filePath(QStringLiteral("missing.txt")), &lines),
           ZnSubtitleFile::CannotOpen);
}

QTEST_APPLESS_MAIN(tst_ZnSubtitleFile)
#include "tst_ZnSubtitleFile.moc"
