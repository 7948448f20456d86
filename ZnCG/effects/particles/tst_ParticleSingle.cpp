/*
 * Renders a ParticleSingle into a ParticleRecorder and compares the recorded sprites with what the
 * setters were given. The first test turns random colour off so that exact values can be expected;
 * the second leaves it on and checks the bounds of the colours and the use of the shared random
 * sequence.
 */
#include "ParticleRandom.h"
#include "ParticleSingle.h"
#include "testsupport/ParticleRecorder.h"

#include <QtTest>

using ZnCGTest::ParticleRecorder;

class tst_ParticleSingle : public QObject {
  Q_OBJECT

 private slots:
  void drawsOneSpriteWhereItWasPut();
  void colourVariesAroundTheBase_data();
  void colourVariesAroundTheBase();
};

void tst_ParticleSingle::drawsOneSpriteWhereItWasPut() {
  ParticleRecorder effect;
  ParticleSingle particle(0x00123456);  // no alpha given: opaque all the same
  QCOMPARE(particle.BaseColour(), QColor(0x12, 0x34, 0x56, 255));
  particle.SetRandomColour(false);
  // Rendered before any setter for place or size is called, so the first record shows the
  // defaults.
  particle.Render(effect);
  particle.Fire();
  particle.Update(1.0f);  // neither moves it
  particle.MoveTo(30, 40, false);
  particle.Transpose(0.5f, 2.0f);
  particle.Render(effect);
  QCOMPARE(effect.drawn.size(), 2);
  const ParticleRecorder::Drawn& first = effect.drawn[0];
  QCOMPARE(QPointF(first.x, first.y), QPointF(100, 100));
  QCOMPARE(QPointF(first.sx, first.sy), QPointF(1, 1));
  const ParticleRecorder::Drawn& second = effect.drawn[1];
  QCOMPARE(QPointF(second.x, second.y), QPointF(30, 40));
  QCOMPARE(second.rotationDeg, 0.0f);
  QCOMPARE(QPointF(second.sx, second.sy), QPointF(0.5, 2.0));
  // The low 24 bits come back unchanged with full alpha added.
  QCOMPARE(second.argb, 0xFF123456u);
}

// Each row gives the base colour and the bounds of 0.1 either way, cut off at 0 and 1: pure red
// allows red from 0.9 to 1 and the other channels from 0 to 0.1.
void tst_ParticleSingle::colourVariesAroundTheBase_data() {
  QTest::addColumn<quint32>("rgb");
  QTest::addColumn<QColor>("low");
  QTest::addColumn<QColor>("high");
  // The colour argument of a stored effect is an ARGB value: red is -65536.
  QTest::newRow("pure red") << quint32(-65536) << QColor::fromRgbF(0.9, 0, 0)
                            << QColor::fromRgbF(1, 0.1, 0.1);
  QTest::newRow("grey") << 0xFF808080u
                        << QColor::fromRgbF(128 / 255.0 - 0.1, 128 / 255.0 - 0.1, 128 / 255.0 - 0.1)
                        << QColor::fromRgbF(128 / 255.0 + 0.1, 128 / 255.0 + 0.1,
                                            128 / 255.0 + 0.1);
}

void tst_ParticleSingle::colourVariesAroundTheBase() {
  QFETCH(quint32, rgb);
  QFETCH(QColor, low);
  QFETCH(QColor, high);
  ParticleRecorder effect;
  ParticleSingle particle(rgb);
  for (int i = 0; i < 300; ++i) {
    const quint32 before = ParticleRandom::Seed();
    particle.Render(effect);
    // Three draws per sprite, red, green and blue.
    quint32 seed = before;
    for (int k = 0; k < 3; ++k)
      seed = seed * 214013u + 2531011u;
    // Compared on every pass, so a single extra or missing draw in Render shows at once.
    QCOMPARE(ParticleRandom::Seed(), seed);
  }
  QSet<int> reds;
  for (const ParticleRecorder::Drawn& d : effect.drawn) {
    const QColor c = QColor::fromRgba(d.argb);
    QCOMPARE(c.alpha(), 255);
    // One step of slack on each side absorbs the rounding to 8-bit channels.
    QVERIFY2(c.red() >= low.red() - 1 && c.red() <= high.red() + 1, qPrintable(c.name()));
    QVERIFY2(c.green() >= low.green() - 1 && c.green() <= high.green() + 1, qPrintable(c.name()));
    QVERIFY2(c.blue() >= low.blue() - 1 && c.blue() <= high.blue() + 1, qPrintable(c.name()));
    reds.insert(c.red());
  }
  // A constant colour would pass the bounds above, so the number of distinct reds is checked as
  // well.
  QVERIFY(reds.size() > 5);  // it does vary
}

QTEST_APPLESS_MAIN(tst_ParticleSingle)
#include "tst_ParticleSingle.moc"
