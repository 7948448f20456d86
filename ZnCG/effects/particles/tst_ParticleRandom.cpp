#include "ParticleRandom.h"

#include <QtTest>

namespace {

// The sequence as its constants define it, independent of the class.
quint32 step(quint32 seed) {
  return seed * 214013u + 2531011u;
}

}  // namespace

class tst_ParticleRandom : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void drawsFollowTheSequence();
  void drawsSpanZeroToOne_data();
  void drawsSpanZeroToOne();
};

void tst_ParticleRandom::initTestCase() {
  // Every run of the process starts at the same seed, so every run draws
  // the same numbers.
  QCOMPARE(ParticleRandom::Seed(), ParticleRandom::kInitialSeed);
}

void tst_ParticleRandom::drawsFollowTheSequence() {
  quint32 seed = ParticleRandom::Seed();
  const float ranges[][2] = {{0, 1}, {0.3f, 1.0f}, {-2, 2}, {-200, -600}, {360, 0}};
  for (const auto& r : ranges) {
    seed = step(seed);
    QCOMPARE(ParticleRandom::Range(r[0], r[1]), r[0] + (r[1] - r[0]) * ParticleRandom::Unit(seed));
    QCOMPARE(ParticleRandom::Seed(), seed);
  }
  seed = step(seed);
  QCOMPARE(ParticleRandom::Next(), ParticleRandom::Unit(seed));
}

void tst_ParticleRandom::drawsSpanZeroToOne_data() {
  QTest::addColumn<quint32>("seed");
  QTest::addColumn<float>("u");
  QTest::newRow("upper bits clear") << 0x0000FFFFu << 0.0f;
  QTest::newRow("upper bits set") << 0xFFFF0000u << 1.0f;
  QTest::newRow("half way") << 0x80000000u << float(32768.0 / 65535.0);
}

void tst_ParticleRandom::drawsSpanZeroToOne() {
  QFETCH(quint32, seed);
  QFETCH(float, u);
  QCOMPARE(ParticleRandom::Unit(seed), u);
}

QTEST_APPLESS_MAIN(tst_ParticleRandom)
#include "tst_ParticleRandom.moc"
