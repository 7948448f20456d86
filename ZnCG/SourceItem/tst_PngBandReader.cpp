/*
 * Compares PngBandReader with Qt's own PNG decoder on a table of files built in memory. Each row
 * carries the file's bytes and whether the reader should take them. The test joins the bands into
 * one picture and holds it against QImage::fromData. For cut or damaged files no column states the
 * outcome: Qt's answer decides whether a full picture may come back.
 */
#include "SourceItem/PngBandReader.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

namespace {

QByteArray encoded(const QImage& image, const char* format = "PNG") {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Works for 32-bit formats only, since each row is written as QRgb values. The fixed seed gives
// the same pixels in each run, and for RGB32 the top byte is forced to 0xFF so that the unused
// alpha is opaque.
QImage varied(const QSize& size, QImage::Format format) {
  QImage image(size, format);
  QRandomGenerator random(7);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x)
      row[x] = random.generate() | (format == QImage::Format_RGB32 ? 0xFF000000u : 0u);
  }
  return image;
}

// The whole picture read band by band; null when the reader does not take
// the file or a band fails.
QImage readInBands(const QByteArray& file, int bandRows) {
  PngBandReader reader(file);
  if (!reader.Taken())
    return QImage();
  // Its pixels start out uninitialised, which is why it is handed back only when top has reached
  // the full height.
  QImage whole(reader.Size(), reader.Format());
  QImage band(reader.Size().width(), bandRows, reader.Format());
  int top = 0;
  for (;;) {
    // A positive result is the number of rows now in the band, 0 is the end and a negative value a
    // failure. With 70 rows and a band of 64 the calls give 64, then 6, then 0.
    const int rows = reader.ReadRows(&band);
    if (rows < 0)
      return QImage();
    if (rows == 0)
      break;
    // Both images share width and format, so a line has the same number of bytes in each and can
    // be copied whole.
    for (int row = 0; row < rows; ++row)
      std::memcpy(whole.scanLine(top + row), band.constScanLine(row), size_t(band.bytesPerLine()));
    top += rows;
  }
  return top == whole.height() ? whole : QImage();
}

}  // namespace

class tst_PngBandReader : public QObject {
  Q_OBJECT

 private slots:
  void readsWhatQtReads_data();
  void readsWhatQtReads();
};

void tst_PngBandReader::readsWhatQtReads_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<bool>("taken");
  const QByteArray photo = encoded(varied(QSize(37, 70), QImage::Format_RGB32));
  QTest::newRow("opaque, a band and a bit") << photo << true;
  QTest::newRow("straight alpha") << encoded(varied(QSize(20, 9), QImage::Format_ARGB32)) << true;
  QTest::newRow("one pixel") << encoded(varied(QSize(1, 1), QImage::Format_ARGB32)) << true;
  QImage grey(5, 5, QImage::Format_Grayscale8);
  grey.fill(90);
  QTest::newRow("grey") << encoded(grey) << false;
  QTest::newRow("palette")
      << encoded(varied(QSize(6, 6), QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8))
      << false;
  QTest::newRow("16 bits a channel")
      << encoded(varied(QSize(4, 4), QImage::Format_ARGB32).convertToFormat(QImage::Format_RGBA64))
      << false;
  QTest::newRow("transparency key")
      << QByteArray::fromHex(
             "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a730000000674524e5300"
             "ff00000000a4c2c01d0000001149444154789c63f8cfc0c0f01f8c8018001df003fdd3d07d2600000000"
             "49454e44ae426082")
      << false;
  QTest::newRow("interlaced")
      << QByteArray::fromHex(
             "89504e470d0a1a0a0000000d49484452000000020000000208020000018ad3aae50000000f4944415478"
             "9c63f8cf00041002080020ee05fbf52be9ca0000000049454e44ae426082")
      << false;
  QTest::newRow("a JPEG") << encoded(varied(QSize(8, 8), QImage::Format_RGB32), "JPG") << false;
  // The start of the file is intact, so the reader still takes it and the failure shows only while
  // rows are read.
  QTest::newRow("cut in the pixels") << photo.left(photo.size() / 2) << true;
  // The closing IEND chunk is 12 bytes, so this cut leaves the pixel data whole and ends inside
  // that last chunk.
  QTest::newRow("cut before its end") << photo.left(photo.size() - 6) << true;
  QByteArray flipped = photo;
  // Inverts one byte in the middle and leaves the length as it was.
  flipped[photo.size() / 2] = char(~flipped[photo.size() / 2]);
  QTest::newRow("damaged pixels") << flipped << true;
}

// Whatever the reader reads in full is what Qt's reader makes of the file,
// and a file Qt's reader refuses is never read in full.
void tst_PngBandReader::readsWhatQtReads() {
  QFETCH(QByteArray, file);
  QFETCH(bool, taken);
  QCOMPARE(PngBandReader(file).Taken(), taken);
  const QImage qt = QImage::fromData(file);
  for (int bandRows : {1, 64}) {
    const QImage ours = readInBands(file, bandRows);
    // Checked before the taken column: where Qt gives no picture, the bands must fail too, even
    // for a file the reader took.
    if (qt.isNull()) {
      QVERIFY(ours.isNull());
      continue;
    }
    if (!taken)
      continue;
    QVERIFY(!ours.isNull());
    QCOMPARE(ours.format(), qt.format());
    QCOMPARE(ours, qt);
  }
}

QTEST_GUILESS_MAIN(tst_PngBandReader)
#include "tst_PngBandReader.moc"
