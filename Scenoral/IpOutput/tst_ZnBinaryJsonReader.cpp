/*
 * Checks ZnBinaryJsonReader::Read against the bytes that QJsonDocument::toBinaryData() writes, and
 * against damaged or hand-built variants of them. The accepting tests compare the decoded document
 * with its source, while the refusing ones look just at the returned flag. Damage is done by
 * overwriting one little-endian 32-bit word at a fixed offset, so those tests depend on the exact
 * layout of a small sample document.
 */
#include "IpOutput/ZnBinaryJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <QtTest>

Q_DECLARE_METATYPE(QJsonDocument)

namespace {

// Overwrites four bytes in place and never grows the array, so at + 4 must not exceed
// bytes.size().
void setU32(QByteArray& bytes, int at, quint32 value) {
  qToLittleEndian<quint32>(value, reinterpret_cast<uchar*>(bytes.data()) + at);
}

QJsonDocument read(const QByteArray& bytes, bool* ok) {
  QJsonDocument document;
  *ok = ZnBinaryJsonReader::Read(bytes, &document);
  return document;
}

}  // namespace

class tst_ZnBinaryJsonReader : public QObject {
  Q_OBJECT

 private slots:
  void readsWhatQtWrites_data();
  void readsWhatQtWrites();
  void ignoresBytesAfterTheDocument();
  void refusesEveryTruncation();
  void refusesDamagedFields_data();
  void refusesDamagedFields();
  void refusesSharedDataThatWouldMultiply();
  void refusesDeepNesting();
};

void tst_ZnBinaryJsonReader::readsWhatQtWrites_data() {
  QTest::addColumn<QJsonDocument>("document");
  QTest::newRow("empty inner containers")
      << QJsonDocument(QJsonObject{{"a", QJsonArray()}, {"o", QJsonObject()}});
  QTest::newRow("login reply") << QJsonDocument(QJsonObject{{"cmd", "login"},
                                                            {"msg", "ok"},
                                                            {"code", 0},
                                                            {"width", 1920},
                                                            {"height", 1080},
                                                            {"keepaliveInterval", 5}});
  // 67108863 and -67108864 are the ends of a signed 27-bit field (2^26 - 1 and -2^26), the room a
  // value word has for an integer. The neighbours one step outside need a separate 8-byte double,
  // as do the fractions and huge exponents.
  QTest::newRow("numbers") << QJsonDocument(QJsonArray{
      0, 1, -1, 67108863, -67108864, 67108864, -67108865, 2147483648.0, 0.5, -1e300, 1e-300});
  // Latin-1 text is stored with one byte per character, other text as UTF-16. The last entry mixes
  // a Latin-1 letter with a character that takes two UTF-16 units, so its length in units differs
  // from its length in characters.
  QTest::newRow("strings") << QJsonDocument(
      QJsonObject{{"latin", "abc"},
                  {"empty", ""},
                  {"chinese", "发布失败"},
                  {"键", "值"},
                  {"mixed", QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x8e\xac")}});
  QTest::newRow("other values") << QJsonDocument(QJsonArray{true, false, QJsonValue(), "x"});
  QTest::newRow("nested") << QJsonDocument(QJsonObject{
      {"cmd", "cgstatus"},
      {"data",
       QJsonArray{QJsonObject{{"uuid", "{6f1c2f0e-7a43-4b7e-9d55-2b3c1e0f9a10}"}, {"status", 1}},
                  QJsonObject{{"uuid", "x"}, {"status", -1}}, QJsonArray{QJsonArray{}}}},
      {"value", QJsonObject{{"kickType", 3}}}});
}

void tst_ZnBinaryJsonReader::readsWhatQtWrites() {
  QFETCH(QJsonDocument, document);
  bool ok = false;
  QCOMPARE(read(document.toBinaryData(), &ok), document);
  QVERIFY(ok);
}

void tst_ZnBinaryJsonReader::ignoresBytesAfterTheDocument() {
  const QJsonDocument document(QJsonObject{{"cmd", "resourceAdd"}, {"resource_size", 3}});
  bool ok = false;
  // The root container's size field ends the document, so the three extra bytes lie outside it and
  // must not matter.
  QCOMPARE(read(document.toBinaryData() + "abc", &ok), document);
  QVERIFY(ok);
}

void tst_ZnBinaryJsonReader::refusesEveryTruncation() {
  const QByteArray whole =
      QJsonDocument(QJsonObject{{"cmd", "cgstatus"},
                                {"data", QJsonArray{QJsonObject{{"uuid", "{a}"}, {"status", 2}}}},
                                {"ratio", 0.25}})
          .toBinaryData();
  // Starts at 0, so empty input is covered, and stops one byte short of the whole document.
  for (int n = 0; n < whole.size(); ++n) {
    bool ok = true;
    read(whole.left(n), &ok);
    QVERIFY2(!ok, qPrintable(QString::number(n)));
  }
}

void tst_ZnBinaryJsonReader::refusesDamagedFields_data() {
  QTest::addColumn<int>("at");
  QTest::addColumn<quint32>("value");
  // Offsets into {"cmd": "heartBeat"}: header 0 to 7, root container from 8.
  QTest::newRow("tag") << 0 << quint32(0x736a6272);
  // The tag row above turns the first byte from q into r; this one leaves the tag right and
  // changes the version from 1 to 2.
  QTest::newRow("version") << 4 << 2u;
  QTest::newRow("root size that wraps") << 8 << 0xFFFFFFFFu;
  // A container header alone takes 12 bytes, so a size of 4 cannot be true.
  QTest::newRow("root size too small") << 8 << 4u;
  // The low bit marks an object and the rest is the count: 1000 entries claimed in a root of 40
  // bytes.
  QTest::newRow("element count") << 12 << (1000u << 1 | 1u);
  QTest::newRow("table offset") << 16 << 0xFFFFFFF0u;
  QTest::newRow("entry offset") << 44 << 0x7FFFFFFFu;
  QTest::newRow("value word: unknown type") << 20 << 6u;
  // Type 3 is a string and bit 3 marks it as Latin-1; the offset in the upper 27 bits is 4194303,
  // far past the 40-byte root.
  QTest::newRow("value word: string beyond the end") << 20 << ((0x3FFFFFu << 5) | 8u | 3u);
}

void tst_ZnBinaryJsonReader::refusesDamagedFields() {
  QFETCH(int, at);
  QFETCH(quint32, value);
  QByteArray bytes = QJsonDocument(QJsonObject{{"cmd", "heartBeat"}}).toBinaryData();
  // The offsets in the rows hold just for this layout: 8 header bytes, 12 for the root header, 4
  // for the value word, 8 for the padded key, 12 for the padded string and 4 for the table.
  // Reading the intact bytes first shows that a later refusal comes from the changed word.
  QCOMPARE(bytes.size(), 48);
  bool ok = false;
  read(bytes, &ok);
  QVERIFY(ok);
  setU32(bytes, at, value);
  read(bytes, &ok);
  QVERIFY(!ok);
}

void tst_ZnBinaryJsonReader::refusesSharedDataThatWouldMultiply() {
  // An array of 4 whose table entries all point at one inner array of 4,
  // and so on: each level multiplies what a naive reader builds.
  QByteArray bytes("qbjs\x01\x00\x00\x00", 8);
  const int levels = 12;
  const int containerBytes = 12 + 4 * 4;
  QByteArray root(levels * containerBytes, 0);
  for (int level = 0; level < levels; ++level) {
    const int base = level * containerBytes;
    // A container's size takes in all deeper ones, so each level is in bounds for its parent: 336
    // bytes at level 0, 28 at level 11. The data is refused for what it expands to, 4^12 =
    // 16777216 leaves from 344 bytes.
    const int size = (levels - level) * containerBytes;
    setU32(root, base, quint32(size));
    setU32(root, base + 4, 4u << 1);
    setU32(root, base + 8, 12);
    // Type 4 is an array, and offset 28 from this container's start is the next one. The innermost
    // words are 1, the boolean false.
    const quint32 word = level + 1 < levels ? (quint32(containerBytes) << 5) | 4u : 1u;
    for (int i = 0; i < 4; ++i)
      setU32(root, base + 12 + 4 * i, word);
  }
  bool ok = true;
  read(bytes + root, &ok);
  QVERIFY(!ok);
}

void tst_ZnBinaryJsonReader::refusesDeepNesting() {
  QJsonArray nested;
  for (int i = 0; i < ZnBinaryJsonReader::kMaxDepth + 2; ++i)
    nested = QJsonArray{nested};
  bool ok = true;
  read(QJsonDocument(nested).toBinaryData(), &ok);
  QVERIFY(!ok);
  QJsonArray shallow;
  // The empty array to start with is a level too, so kMaxDepth - 1 turns give exactly kMaxDepth
  // levels, which must still be read. The loop above ends at kMaxDepth + 3.
  for (int i = 0; i < ZnBinaryJsonReader::kMaxDepth - 1; ++i)
    shallow = QJsonArray{shallow};
  QCOMPARE(read(QJsonDocument(shallow).toBinaryData(), &ok), QJsonDocument(shallow));
  QVERIFY(ok);
}

QTEST_GUILESS_MAIN(tst_ZnBinaryJsonReader)
#include "tst_ZnBinaryJsonReader.moc"
