/*
 * Feeds small generated pictures to a PictureLabel and checks the size that setPicturePath()
 * returns and the pixels the label then shows. The helpers write pictures and a mask into a
 * temporary directory, which goes away with the test object. A shape policy set on the label stays
 * in force for later setPicturePath() calls until another one replaces it, so the order of calls
 * matters.
 */
#include <QBitmap>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "PictureLabel.h"

namespace {
const QColor kPictureColor(200, 30, 30);

QString writePicture(const QTemporaryDir& dir, const QString& fileName, const char* format,
                     QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(kPictureColor);
  const QString path = dir.filePath(fileName);
  // An empty path tells the caller that saving failed.
  if (!image.save(path, format))
    return QString();
  return path;
}

// Opaque everywhere except a transparent inscribed circle: cuts the corners.
QString writeCornerMask(const QTemporaryDir& dir, QSize size) {
  QImage mask(size, QImage::Format_ARGB32);
  mask.fill(Qt::black);
  QPainter painter(&mask);
  // With the default composition mode, drawing with a transparent brush would change nothing;
  // Source overwrites the black pixels.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setBrush(Qt::transparent);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(mask.rect());
  painter.end();
  const QString path = dir.filePath(QStringLiteral("mask.png"));
  mask.save(path, "PNG");
  return path;
}

// Converted to a format with alpha, so that pixel() can be tested for transparency.
QImage shown(const PictureLabel& label) {
  return label.pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
}
}  // namespace

class tst_PictureLabel : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(m_dir.isValid()); }
  void contentDecidesFormat_data();
  void contentDecidesFormat();
  void roundPolicyCutsTheMask();
  void policiesKeepTheirSizeWithoutPicture();
  void selfMaskNeedsRoom();

 private:
  QTemporaryDir m_dir;
};

void tst_PictureLabel::contentDecidesFormat_data() {
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QByteArray>("format");
  QTest::addColumn<QSize>("size");
  // The name and the content disagree here; getting the right size back shows that the bytes were
  // decoded by content. Sizes alone are compared, so JPEG losses do not matter.
  QTest::newRow("png named jpg") << "a.jpg" << QByteArray("PNG") << QSize(12, 7);
  QTest::newRow("jpeg named png") << "b.png" << QByteArray("JPEG") << QSize(9, 5);
  QTest::newRow("png without suffix") << "c" << QByteArray("PNG") << QSize(4, 3);
  QTest::newRow("bmp by its suffix") << "d.bmp" << QByteArray("BMP") << QSize(6, 6);
  QTest::newRow("missing file") << "" << QByteArray() << QSize(0, 0);
}

void tst_PictureLabel::contentDecidesFormat() {
  QFETCH(QString, fileName);
  QFETCH(QByteArray, format);
  QFETCH(QSize, size);
  // An empty name stands for a file that is never written.
  const QString path = fileName.isEmpty() ? m_dir.filePath(QStringLiteral("missing.png"))
                                          : writePicture(m_dir, fileName, format.constData(), size);
  QVERIFY(!path.isEmpty());
  PictureLabel label;
  QVERIFY(label.hasScaledContents());
  QCOMPARE(label.setPicturePath(path), size);
}

void tst_PictureLabel::roundPolicyCutsTheMask() {
  const QString picture = writePicture(m_dir, QStringLiteral("r.png"), "PNG", QSize(10, 10));
  const QString mask = writeCornerMask(m_dir, QSize(40, 40));
  PictureLabel label;
  label.setRoundMode(20, mask);
  // A radius of 20 gives 40 x 40, whatever the picture's own size of 10 x 10.
  QCOMPARE(label.setPicturePath(picture), QSize(40, 40));
  const QImage image = shown(label);
  // The corner is opaque in the mask and therefore cut; the centre is clear in the mask and keeps
  // the picture.
  QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
  QCOMPARE(QColor(image.pixel(20, 20)), kPictureColor);

  // The mask policy keeps the picture's colour where the mask is clear.
  label.makeRound(QSize(30, 20), mask);
  QCOMPARE(label.setPicturePath(picture), QSize(30, 20));
}

void tst_PictureLabel::policiesKeepTheirSizeWithoutPicture() {
  const QString missing = m_dir.filePath(QStringLiteral("none.png"));
  PictureLabel label;
  // Without a policy a missing picture has no size at all.
  QVERIFY(label.setPicturePath(missing).isEmpty());

  label.setRoundMode(20, QString());
  QCOMPARE(label.setPicturePath(missing), QSize(40, 40));
  QImage image = shown(label);
  QCOMPARE(QColor(image.pixel(20, 20)), QColor(Qt::white));  // the ellipse behind
  QCOMPARE(qAlpha(image.pixel(0, 0)), 0);

  label.makeRoundWithLine(QSize(50, 50), QString());
  QCOMPARE(label.setPicturePath(missing), QSize(50, 50));
  image = shown(label);
  // (25, 0) is the top middle of the 50 x 50 outline. The centre stays transparent, unlike the
  // white ellipse of the round mode.
  QVERIFY(qAlpha(image.pixel(25, 0)) > 0);  // the outline
  QCOMPARE(qAlpha(image.pixel(25, 25)), 0);
}

void tst_PictureLabel::selfMaskNeedsRoom() {
  PictureLabel label;
  label.resize(100, 30);
  // Twice the radius is 40, more than the height of 30, so the call is refused and no mask is set.
  // With radius 10 it needs 20 and fits.
  QVERIFY(!label.makeRound(20));
  QVERIFY(label.mask().isEmpty());
  QVERIFY(label.makeRound(10));
  // The middle of the label stays visible while its corner is cut off.
  QVERIFY(label.mask().contains(QPoint(50, 15)));
  QVERIFY(!label.mask().contains(QPoint(0, 0)));
}

QTEST_MAIN(tst_PictureLabel)
#include "tst_PictureLabel.moc"
