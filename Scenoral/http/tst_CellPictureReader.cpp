/*
 * Checks the picture reader in two ways. The static decode() gets bytes directly and is judged by
 * the size of the image, the status and the declared size. The shared reader object gets several
 * requests at once and is judged by the thread, the order and the count of its answers. An invalid
 * QSize stands for "no picture" in both.
 */
#include "http/CellPictureReader.h"
#include "testsupport/XDataTestSupport.h"

#include <ZnCG/SourceItem/PictureLimit.h>

#include <QThread>
#include <QtTest>

class tst_CellPictureReader : public QObject {
  Q_OBJECT

 private slots:
  // What the bytes give, decoded within 30 by 30, and the verdict with the
  // declared size of a picture over the limit.
  void decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");  // empty: refused
    QTest::addColumn<int>("status");
    QTest::addColumn<QSize>("declared");  // checked for a picture over the limit
    const int ok = ZnCG_NS::MediaOk;
    const int large = ZnCG_NS::MediaTooLarge;
    const int damaged = ZnCG_NS::MediaDamaged;
    const QByteArray png = ZnTest::PictureBytes(64, 48);
    QTest::newRow("smaller stays as it is")
        << ZnTest::PictureBytes(16, 20) << QSize(16, 20) << ok << QSize();
    // The width sets the scale: 48 * 30 / 64 is 22.5, and the expected height is 22.
    QTest::newRow("larger keeps its aspect") << png << QSize(30, 22) << ok << QSize();
    QTest::newRow("jpeg") << ZnTest::PictureBytes(300, 300, "JPG") << QSize(30, 30) << ok
                          << QSize();
    QTest::newRow("bmp") << ZnTest::PictureBytes(90, 30, "BMP") << QSize(30, 10) << ok << QSize();
    const int side = PictureLimit::kDefaultMaxSide;
    // Scaled like the width, the single row would shrink below one pixel; the expected height
    // stays 1 so that the picture does not vanish.
    QTest::newRow("widest allowed")
        << ZnTest::GreyPngBytes(side, 1) << QSize(30, 1) << ok << QSize();
    QTest::newRow("too wide") << ZnTest::GreyPngBytes(side + 1, 1) << QSize() << large
                              << QSize(side + 1, 1);
    QTest::newRow("too tall") << ZnTest::GreyPngBytes(1, side + 1) << QSize() << large
                              << QSize(1, side + 1);
    // One column more than 8192 by 8192, which makes 67,117,056 pixels.
    QTest::newRow("too many pixels")
        << ZnTest::GreyPngBytes(8193, 8192) << QSize() << large << QSize(8193, 8192);
    QTest::newRow("140 KB that unpack to 12000 by 12000")
        << ZnTest::GreyPngBytes(12000, 12000) << QSize() << large << QSize(12000, 12000);
    // The PNG signature takes 8 bytes and the IHDR chunk 25, so 33 bytes declare a size but hold
    // no pixel data. The verdict must be damaged, not too large.
    QTest::newRow("header only") << png.left(33) << QSize() << damaged << QSize();
    QTest::newRow("not a picture")
        << QByteArray("<html>no such picture</html>") << QSize() << damaged << QSize();
    QTest::newRow("nothing") << QByteArray() << QSize() << damaged << QSize();
  }
  void decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(int, status);
    QFETCH(QSize, declared);
    ZnCG_NS::MediaFault fault;
    const QImage image = CellPictureReader::decode(bytes, QSize(30, 30), &fault);
    // A null QImage reports 0 by 0, which differs from the invalid QSize() in the table, hence the
    // mapping.
    QCOMPARE(image.isNull() ? QSize() : image.size(), size);
    QCOMPARE(int(fault.status), status);
    if (status == ZnCG_NS::MediaTooLarge)
      QCOMPARE(fault.size, declared);
  }

  // Without a bound the picture keeps its size.
  void decodeWithoutBound() {
    const QImage image = CellPictureReader::decode(ZnTest::PictureBytes(64, 48), QSize());
    QCOMPARE(image.size(), QSize(64, 48));
  }

  // The work is done on another thread; the answers come back on this one,
  // in order, and are counted until then.
  void readAnswersOnTheGuiThread() {
    CellPictureReader* reader = CellPictureReader::instance();
    QList<QSize> sizes;
    bool elsewhere = false;
    const auto done = [&](const QImage& image) {
      elsewhere |= QThread::currentThread() != thread();
      sizes.append(image.isNull() ? QSize() : image.size());
    };
    reader->read(ZnTest::PictureBytes(10, 10), QSize(30, 30), done);
    reader->read(ZnTest::GreyPngBytes(12000, 12000), QSize(30, 30), done);
    reader->read(ZnTest::PictureBytes(40, 20), QSize(30, 30), done);
    // The event loop has not run since the reads, so no answer can have been delivered on this
    // thread yet.
    QCOMPARE(reader->pending(), 3);
    // Runs the event loop until the answers are in; the callback writes to locals of this
    // function, so they must outlive it.
    QTRY_COMPARE(reader->pending(), 0);
    QVERIFY(!elsewhere);
    // The refused picture still answers, with a null image in its own place, and 40 by 20 is
    // halved by neither side but scaled to 30 by 15.
    QCOMPARE(sizes, (QList<QSize>{QSize(10, 10), QSize(), QSize(30, 15)}));
  }
};

QTEST_MAIN(tst_CellPictureReader)
#include "tst_CellPictureReader.moc"
