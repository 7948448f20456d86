/*
 * Checks the geometry of Place on its own, then the batching of Begin, Draw and End through a
 * RecordingDevice that lists the batches it received. The geometry rows share one picture and one
 * centre, so they differ only in turn and scale.
 */
#include "ParticleSprite.h"

#include <platform/render/RecordingDevice.h>

#include <QtTest>

#include <cmath>

using ZnRender::RecordingDevice;
using ZnRender::SpriteBlend;
using ZnRender::SpriteQuad;

class tst_ParticleSprite : public QObject {
  Q_OBJECT

 private slots:
  void placesTheScaledTurnedPicture_data();
  void placesTheScaledTurnedPicture();
  void drawsOneBatchBetweenBeginAndEnd();
};

void tst_ParticleSprite::placesTheScaledTurnedPicture_data() {
  QTest::addColumn<float>("rotationDeg");
  QTest::addColumn<float>("sx");
  QTest::addColumn<float>("sy");
  QTest::addColumn<QList<QPointF>>("corners");  // top-left, top-right, bottom-left, bottom-right
  // A 10 x 20 picture centred on (50, 60).
  QTest::newRow("as it is") << 0.0f << 1.0f << 1.0f
                            << QList<QPointF>{{45, 50}, {55, 50}, {45, 70}, {55, 70}};
  // Scaled to 20 x 10, so the corners lie at 50 plus or minus 10 and 60 plus or minus 5.
  QTest::newRow("scaled") << 0.0f << 2.0f << 0.5f
                          << QList<QPointF>{{40, 55}, {60, 55}, {40, 65}, {60, 65}};
  // Clockwise on the page: the top edge ends up on the right.
  QTest::newRow("quarter turn") << 90.0f << 1.0f << 1.0f
                                << QList<QPointF>{{60, 55}, {60, 65}, {40, 55}, {40, 65}};
  // The scaled picture is 5 x 20. Half a turn swaps opposite corners, so the top-left one, at
  // (47.5, 50) before the turn, lands at (52.5, 70).
  QTest::newRow("half turn, scaled")
      << 180.0f << 0.5f << 1.0f << QList<QPointF>{{52.5, 70}, {47.5, 70}, {52.5, 50}, {47.5, 50}};
}

void tst_ParticleSprite::placesTheScaledTurnedPicture() {
  QFETCH(float, rotationDeg);
  QFETCH(float, sx);
  QFETCH(float, sy);
  QFETCH(QList<QPointF>, corners);
  const SpriteQuad q =
      ParticleSprite::Place(QSize(10, 20), 50, 60, rotationDeg, sx, sy, 0x80FF0000);
  QCOMPARE(q.argb, 0x80FF0000u);
  for (int k = 0; k < 4; ++k) {
    // Compared with a tolerance because the sine and cosine of the converted angle are not exact
    // in single precision.
    const QPointF d = q.corners[k] - corners[k];
    QVERIFY2(
        std::abs(d.x()) < 1e-3 && std::abs(d.y()) < 1e-3,
        qPrintable(
            QStringLiteral("corner %1: %2,%3").arg(k).arg(q.corners[k].x()).arg(q.corners[k].y())));
  }
}

void tst_ParticleSprite::drawsOneBatchBetweenBeginAndEnd() {
  RecordingDevice device;
  ZnRender::TexturePtr texture =
      device.CreateTexture(QSize(8, 8), ZnRender::TextureUsage::Dynamic, false);
  ParticleSprite sprite(&device, texture);
  QCOMPARE(sprite.TextureSize(), QSize(8, 8));
  sprite.Draw(1, 1, 0, 1, 1, 0xFFFFFFFF);  // outside a batch: nothing
  sprite.Begin(SpriteBlend::AddLight);
  sprite.End();  // an empty batch draws nothing
  sprite.Begin(SpriteBlend::AddLight);
  for (int i = 0; i < 3; ++i)
    sprite.Draw(10.0f * i, 5, 0, 1, 1, 0xFFFFFFFF);
  sprite.End();
  // This second End finds the batch already closed and must not send the quads again.
  sprite.End();
  const QVector<RecordingDevice::SpriteBatch> batches = device.SpriteBatches();
  // The early Draw, the empty batch and the repeated End must all leave no trace, so just one
  // batch remains.
  QCOMPARE(batches.size(), 1);
  QCOMPARE(batches[0].texture, texture.get());
  QCOMPARE(batches[0].blend, SpriteBlend::AddLight);
  QCOMPARE(batches[0].quads.size(), 3);
  // The third sprite is centred on (20, 5) and is 8 pixels wide and high, so its top-left corner
  // is (16, 1).
  QCOMPARE(batches[0].quads[2].corners[0], QPointF(16, 1));
}

QTEST_APPLESS_MAIN(tst_ParticleSprite)
#include "tst_ParticleSprite.moc"
