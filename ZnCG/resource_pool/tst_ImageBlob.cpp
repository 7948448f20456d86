/*
 * Checks the image blob's layout byte for byte, its round trip, the sharing of picture bytes by
 * the piecewise encoder, and the refusal of damaged blobs. A blob is a little-endian count, then
 * for each picture a length-prefixed UTF-8 name, a length-prefixed format, a zero word and the
 * length-prefixed picture bytes.
 */
#include "resource_pool/ImageBlob.h"

#include <QtEndian>
#include <QtTest>

using ZnCG_NS::CGImgInfo;
using ZnCG_NS::ImageBlob;

namespace {

QByteArray le32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}

CGImgInfo image(const QString& name, const QByteArray& bytes, const QString& format) {
  CGImgInfo info;
  info.name = name;
  info.bytes = bytes;
  info.format = format;
  return info;
}

}  // namespace

class tst_ImageBlob : public QObject {
  Q_OBJECT

 private slots:
  void encodesOnePicture();
  void roundTripsSeveral();
  void piecesShareTheFiles();
  void damaged_data();
  void damaged();
};

void tst_ImageBlob::encodesOnePicture() {
  // The name takes 9 bytes: 3 for "/p/" and 3 for each of the two Chinese characters. The format
  // goes in as "PNG" and comes out in lower case.
  const QByteArray expected = QByteArray::fromHex(
                                  "01000000"     // count
                                  "09000000") +  // name bytes
                              QStringLiteral("/p/台标").toUtf8() +
                              QByteArray::fromHex("03000000") + "png" +
                              QByteArray::fromHex(
                                  "00000000"
                                  "02000000") +
                              "\x89P";
  QCOMPARE(ImageBlob::Encode({image(QStringLiteral("/p/台标"), "\x89P", QStringLiteral("PNG"))}),
           expected);
  QCOMPARE(ImageBlob::Encode({}), le32(0));
}

void tst_ImageBlob::roundTripsSeveral() {
  // The middle picture is empty in all three fields, so zero lengths must not shift the record
  // after it.
  const QList<CGImgInfo> in = {image("a.jpg", "JPEGDATA", "jpg"), image("", "", ""),
                               image("帧2.png", "P", "png")};
  QList<CGImgInfo> out;
  QVERIFY(ImageBlob::Decode(ImageBlob::Encode(in), &out));
  QCOMPARE(out.size(), 3);
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(out[i].name, in[i].name);
    QCOMPARE(out[i].bytes, in[i].bytes);
    QCOMPARE(out[i].format, in[i].format);
  }
}

// Pieces carry the files themselves, so saving a picture copies none.
void tst_ImageBlob::piecesShareTheFiles() {
  const QList<CGImgInfo> in = {image("a.jpg", "JPEGDATA", "jpg"), image("b.png", "PNGDATA", "png")};
  const QList<QByteArray> pieces = ImageBlob::EncodePieces(in);
  // Two pieces a picture: the fields before the file, then the file, which puts the files at
  // indexes 1 and 3.
  QCOMPARE(pieces.size(), 4);
  QVERIFY(pieces[1].constData() == in[0].bytes.constData());
  QVERIFY(pieces[3].constData() == in[1].bytes.constData());
}

void tst_ImageBlob::damaged_data() {
  QTest::addColumn<QByteArray>("blob");
  const QByteArray one = ImageBlob::Encode({image("n", "DATA", "png")});
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("count larger than the records") << le32(2) + one.mid(4);
  QTest::newRow("count huge") << le32(0xFFFFFFFF) + one.mid(4);
  QTest::newRow("name past the end") << le32(1) + le32(500) + "n";
  QTest::newRow("data past the end") << one.left(one.size() - 1);
  // The last 8 bytes are the data length and "DATA", so the cut keeps everything up to the length
  // field.
  QTest::newRow("data length huge") << one.left(one.size() - 8) + le32(0xFFFFFFF0) + "DATA";
}

void tst_ImageBlob::damaged() {
  QFETCH(QByteArray, blob);
  // The entry already in the list shows that a failed decode leaves the output as it was.
  QList<CGImgInfo> out = {image("kept", "K", "png")};
  QVERIFY(!ImageBlob::Decode(blob, &out));
  QCOMPARE(out.size(), 1);
  QCOMPARE(out[0].name, QStringLiteral("kept"));
}

QTEST_GUILESS_MAIN(tst_ImageBlob)
#include "tst_ImageBlob.moc"
