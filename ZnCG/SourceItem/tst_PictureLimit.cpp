/*
 * Checks that pictures are refused by their declared size, through three decoding routes and then
 * through the limit's arithmetic alone. Each table row carries a file and the verdicts expected
 * for it, and one test body sends the same bytes to PictureLimit::Decode,
 * ZnCGSingleImage::DecodeInto and ZnCGImageReadThread::DecodeFile. The first two share the still
 * verdict, while the third has its own because it counts frames. The budget table then asks Fits
 * directly, with values on and just past each edge, so no picture is needed there.
 */
#include "SourceItem/PictureLimit.h"
#include "SourceItem/ZnCGImageReadThread.h"
#include "SourceItem/ZnCGSingleImage.h"
#include "testsupport/PictureHeaders.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

using ZnCG_NS::MediaStatus;
using ZnCGTest::encoded;

namespace {

// The fixed seed gives the same pixels on each run. Random pixels hardly compress, so the PNG made
// from them is mostly pixel data and a cut at 70 percent of its length lands there, behind an
// intact header.
QImage noise(const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  QRandomGenerator random(11);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x)
      row[x] = random.generate() | 0xFF000000u;
  }
  return image;
}

}  // namespace

class tst_PictureLimit : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs a _data slot first to fill the table, then calls the slot of the same name once
  // for each row.
  void everyDecoderChecksTheHeaderFirst_data();
  void everyDecoderChecksTheHeaderFirst();
  void budgetEdges_data();
  void budgetEdges();
};

void tst_PictureLimit::everyDecoderChecksTheHeaderFirst_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QByteArray>("format");
  QTest::addColumn<int>("maxSide");
  // A still picture's verdict, and an animation's (all its frames count).
  QTest::addColumn<MediaStatus>("still");
  QTest::addColumn<MediaStatus>("animation");
  QTest::addColumn<QSize>("declared");
  const int side = PictureLimit::kDefaultMaxSide;
  const QByteArray png = encoded(noise(QSize(64, 48)), "PNG");
  const MediaStatus ok = ZnCG_NS::MediaOk;
  const MediaStatus large = ZnCG_NS::MediaTooLarge;
  const MediaStatus damaged = ZnCG_NS::MediaDamaged;

  QTest::newRow("png that fits") << png << QByteArray("png") << side << ok << ok << QSize(64, 48);
  QTest::newRow("png declaring 30000x30000")
      << ZnCGTest::pngDeclaring(QSize(30000, 30000)) << QByteArray("png") << side << large << large
      << QSize(30000, 30000);
  // Both sides are below 16384, but 16000 x 16000 is 256,000,000 pixels, above the 67,108,864
  // (8192 x 8192) allowed for a single frame.
  QTest::newRow("png within the sides, beyond the pixels")
      << ZnCGTest::pngDeclaring(QSize(16000, 16000)) << QByteArray("png") << side << large << large
      << QSize(16000, 16000);
  // The same file as in the first row: 64 exceeds the side of 32, so the verdict depends on the
  // limit passed in as well as on the file.
  QTest::newRow("png beyond this device's side")
      << png << QByteArray("png") << 32 << large << large << QSize(64, 48);
  // Only 200,000 pixels, so the width alone has to cause the refusal.
  QTest::newRow("jpeg declaring 20000x10")
      << ZnCGTest::jpegDeclaring(QSize(20000, 10)) << QByteArray("jpg") << side << large << large
      << QSize(20000, 10);
  // The format name is only a hint: the bytes decide, and a wrong name must not make a good file
  // fail.
  QTest::newRow("png named as jpeg") << png << QByteArray("jpg") << side << ok << ok
                                     << QSize(64, 48);
  // Every frame is decoded at the logical screen's size, which the reader
  // itself reports as the first frame's (1x1) here.
  QTest::newRow("gif screen beyond the side")
      << ZnCGTest::gifDeclaring(QSize(20000, 20000), 1) << QByteArray("gif") << side << large
      << large << QSize(20000, 20000);
  // One frame has 4,194,304 pixels and passes as a still. 65 frames make 272,629,760, over the
  // animation total of 268,435,456 that 64 frames would meet exactly.
  QTest::newRow("gif frames beyond the animation's pixels")
      << ZnCGTest::gifDeclaring(QSize(2048, 2048), 65) << QByteArray("gif") << side << ok << large
      << QSize(2048, 2048);
  QTest::newRow("gif that fits") << ZnCGTest::gifDeclaring(QSize(64, 48), 3) << QByteArray("gif")
                                 << side << ok << ok << QSize(64, 48);
  QTest::newRow("not a picture") << QByteArray("just some text") << QByteArray("png") << side
                                 << damaged << damaged << QSize();
  // The header still gives 64 x 48, so the size check passes and the fault shows only while the
  // pixels are read.
  QTest::newRow("png cut inside its pixels")
      << png.left(png.size() * 7 / 10) << QByteArray("png") << side << damaged << damaged
      << QSize(64, 48);
}

// The same verdict from every place a picture from a file is decoded, and
// nothing decoded when it is refused.
void tst_PictureLimit::everyDecoderChecksTheHeaderFirst() {
  QFETCH(QByteArray, file);
  QFETCH(QByteArray, format);
  QFETCH(int, maxSide);
  QFETCH(MediaStatus, still);
  QFETCH(MediaStatus, animation);
  QFETCH(QSize, declared);
  const PictureLimit limit(maxSide);

  MediaStatus status = ZnCG_NS::MediaOk;
  const QImage decoded = limit.Decode(file, format, &status);
  QCOMPARE(status, still);
  // A damaged file must give a null image too, not the rows read before the cut.
  QCOMPARE(decoded.isNull(), still != ZnCG_NS::MediaOk);

  QImage picture;
  const ZnCG_NS::CGImgInfo info{QStringLiteral("layer file"), file, QString::fromLatin1(format)};
  const ZnCG_NS::MediaFault fault = ZnCGSingleImage::DecodeInto(info, &picture, limit);
  QCOMPARE(fault.status, still);
  QCOMPARE(fault.source, QStringLiteral("layer file"));
  // The fault's size is compared only for this status; damaged rows assert neither the size nor
  // the picture.
  if (still == ZnCG_NS::MediaTooLarge) {
    QCOMPARE(fault.size, declared);
    QVERIFY(picture.isNull());
  }
  if (still == ZnCG_NS::MediaOk)
    QCOMPARE(picture.size(), declared);

  QByteArray bytes = file;
  // QBuffer keeps a pointer to bytes, so bytes has to outlive it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  ZnCGImageReadThread::Decoded frames;
  QSize size;
  QCOMPARE(ZnCGImageReadThread::DecodeFile(&buffer, format.constData(), limit, &frames, &size),
           animation);
  // The size is reported for a refused file as well, so it has to be set before the refusal
  // returns.
  if (animation != ZnCG_NS::MediaDamaged)
    QCOMPARE(size, declared);
  if (animation != ZnCG_NS::MediaOk)
    QVERIFY(frames.images.isEmpty());
  // The GIF's own frames may be smaller than its screen, yet each image must come out at the full
  // screen size.
  for (const QImage& frame : qAsConst(frames.images))
    QCOMPARE(frame.size(), declared);
}

void tst_PictureLimit::budgetEdges_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<qint64>("frames");
  QTest::addColumn<bool>("fits");
  QTest::newRow("a full budget") << QSize(8192, 8192) << qint64(1) << true;
  QTest::newRow("one row more") << QSize(8192, 8193) << qint64(1) << false;
  QTest::newRow("the longest side") << QSize(16384, 16) << qint64(1) << true;
  QTest::newRow("one pixel longer") << QSize(16385, 16) << qint64(1) << false;
  // 4096 x 4096 x 16 is 268,435,456 pixels, four times what a single frame may have.
  QTest::newRow("a full animation") << QSize(4096, 4096) << qint64(16) << true;
  QTest::newRow("one frame more") << QSize(4096, 4096) << qint64(17) << false;
  // The total is already the largest qint64, so multiplying it further would overflow; it must be
  // refused, not wrap to a small number that fits.
  QTest::newRow("frames that overflow a product")
      << QSize(1, 1) << std::numeric_limits<qint64>::max() << false;
  // A product of zero is below any budget, so empty sizes and zero frames need a refusal of their
  // own.
  QTest::newRow("no pixels") << QSize(0, 10) << qint64(1) << false;
  QTest::newRow("no frames") << QSize(10, 10) << qint64(0) << false;
}

void tst_PictureLimit::budgetEdges() {
  QFETCH(QSize, size);
  QFETCH(qint64, frames);
  QFETCH(bool, fits);
  QCOMPARE(PictureLimit(PictureLimit::kDefaultMaxSide).Fits(size, frames), fits);
}

QTEST_GUILESS_MAIN(tst_PictureLimit)
#include "tst_PictureLimit.moc"
