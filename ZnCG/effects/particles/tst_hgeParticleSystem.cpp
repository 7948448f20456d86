/*
 * Drives the emitter through Fire, MoveTo, Update and Render with chosen time steps and checks its
 * state through the accessors. Since the fixed emission is one particle per second and lives last
 * 0.3 to 1 s, a step of n seconds replaces the old particles with n new ones of age 0. Random
 * values are not checked by range alone: Draws repeats the shared sequence from its current seed
 * and predicts them. The tests share the application directory with its trail.psi, so a test that
 * changes it has to put it back.
 */
#include "ParticleRandom.h"
#include "hgeParticleSystem.h"
#include "testsupport/ParticleRecorder.h"

#include <platform/testsupport/TestAppDir.h>

#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using Description = hgeParticleSystem::Description;
using ZnCGTest::ParticleRecorder;

namespace {

// The next draws of the shared sequence, predicted from its constants.
struct Draws {
  // Copied when the object is made, so make it after the last real draw and before the Update to
  // be predicted.
  quint32 seed = ParticleRandom::Seed();
  float Range(float a, float b) {
    seed = seed * 214013u + 2531011u;
    return a + (b - a) * ParticleRandom::Unit(seed);
  }
};

// Builds a description with known values at the offsets that are read and zeros elsewhere. Two
// more values go to places whose fields are fixed, to show that they are ignored.
QByteArray block(int size) {
  QByteArray b(size, '\0');
  auto put = [&b](int offset, float v) {
    // Skips a value that would run past the end. Offset 124 just fits a block of 128 bytes.
    if (offset + 4 > b.size())
      return;
    quint32 bits = 0;
    std::memcpy(&bits, &v, 4);
    qToLittleEndian(bits, b.data() + offset);
  };
  put(4, 99.0f);   // emission: fixed whatever the file says
  put(20, 1.25f);  // direction
  if (b.size() > 28)
    b[28] = 1;      // relative
  put(56, -30.0f);  // tangential minimum
  put(60, 40.0f);   // tangential maximum
  put(72, 0.75f);   // size variation
  put(124, 0.5f);   // alpha variation: fixed
  return b;
}

}  // namespace

class tst_hgeParticleSystem : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void descriptionTakesFiveFieldsFromTheFile_data();
  void descriptionTakesFiveFieldsFromTheFile();
  void readsTheShippedFile();
  void stoppedEmitterCreatesNothing();
  void firedEmitterRunsWithoutEnd();
  void oneSparkPerFrameBetweenTheLastTwoPositions();
  void newParticleDrawsInTheirOrder();
  void movingWithParticlesShiftsThemAll();
  void creationStopsAtFiveHundred();
  void rendersEveryLiveParticle();
};

void tst_hgeParticleSystem::initTestCase() {
  // The emitter's constructor looks for this file, so it is prepared before the first test makes
  // one.
  ZnTest::PrepareAppDir({QStringLiteral("trail.psi")});
}

void tst_hgeParticleSystem::descriptionTakesFiveFieldsFromTheFile_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<float>("direction");
  QTest::addColumn<bool>("relative");
  QTest::addColumn<float>("tangentialMin");
  QTest::addColumn<float>("tangentialMax");
  QTest::addColumn<float>("sizeVar");
  QTest::newRow("whole block") << block(128) << 1.25f << true << -30.0f << 40.0f << 0.75f;
  // Bytes after the block must change nothing, since the fields are read at fixed offsets.
  QTest::newRow("longer file") << block(128) + QByteArray(64, '\x7f') << 1.25f << true << -30.0f
                               << 40.0f << 0.75f;
  // Fields the file does not hold whole stay neutral.
  QTest::newRow("ends inside tangential maximum")
      << block(128).left(62) << 1.25f << true << -30.0f << 0.0f << 0.0f;
  // The last byte held is at offset 27: direction, at 20 to 23, is whole, while the flag at 28 is
  // missing.
  QTest::newRow("ends before relative")
      << block(128).left(28) << 1.25f << false << 0.0f << 0.0f << 0.0f;
  QTest::newRow("empty") << QByteArray() << 0.0f << false << 0.0f << 0.0f << 0.0f;
  // Only direction is overwritten. The other fields keep their values, so one bad number must not
  // spoil the rest.
  QByteArray nan = block(128);
  const quint32 nanBits = 0x7FC00000u;
  qToLittleEndian(nanBits, nan.data() + 20);
  QTest::newRow("no number for direction") << nan << 0.0f << true << -30.0f << 40.0f << 0.75f;
}

void tst_hgeParticleSystem::descriptionTakesFiveFieldsFromTheFile() {
  QFETCH(QByteArray, bytes);
  QFETCH(float, direction);
  QFETCH(bool, relative);
  QFETCH(float, tangentialMin);
  QFETCH(float, tangentialMax);
  QFETCH(float, sizeVar);
  const Description d = hgeParticleSystem::ReadDescription(bytes);
  QCOMPARE(d.direction, direction);
  QCOMPARE(d.relative, relative);
  QCOMPARE(d.tangentialMin, tangentialMin);
  QCOMPARE(d.tangentialMax, tangentialMax);
  QCOMPARE(d.sizeVar, sizeVar);
  // Everything else is fixed.
  QCOMPARE(d.emission, 1);
  QCOMPARE(d.lifetime, -1.0f);
  QCOMPARE(d.particleLifeMin, 0.3f);
  QCOMPARE(d.particleLifeMax, 1.0f);
  QCOMPARE(d.spread, 360.0f);
  QCOMPARE(d.speedMin, 250.0f);
  QCOMPARE(d.gravityMax, 600.0f);
  QCOMPARE(d.radialMax, -600.0f);
  QCOMPARE(d.sizeEnd, 2.0f);
  QCOMPARE(d.spinEnd, 180.0f);
  QCOMPARE(d.colourStart[3], 0.9603f);
  QCOMPARE(d.colourEnd[1], 0.103174604f);
  QCOMPARE(d.colourVar, 0.333333f);
  // Stays 0 although the block holds 0.5 for it.
  QCOMPARE(d.alphaVar, 0.0f);
}

void tst_hgeParticleSystem::readsTheShippedFile() {
  QFile file(ZnTest::PrepareAppDir({QStringLiteral("trail.psi")}) + QStringLiteral("/trail.psi"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The constructor reads at most this many bytes, so an equal size means that it sees the same
  // content as this test.
  QCOMPARE(bytes.size(), hgeParticleSystem::kDescriptionBytes);
  hgeParticleSystem trail;
  const Description want = hgeParticleSystem::ReadDescription(bytes);
  QCOMPARE(trail.GetDescription().sizeVar, want.sizeVar);
  QCOMPARE(trail.GetDescription().tangentialMax, want.tangentialMax);
  QCOMPARE(trail.GetDescription().relative, want.relative);
  // Closed before removal, because some platforms refuse to delete an open file.
  file.close();
  QVERIFY(file.remove());
  hgeParticleSystem without;  // a missing file gives neutral fields
  QCOMPARE(without.GetDescription().sizeVar, 0.0f);
  QCOMPARE(without.GetDescription().emission, 1);
  // Prepares the file again for the tests that run after this one.
  ZnTest::PrepareAppDir({QStringLiteral("trail.psi")});
}

void tst_hgeParticleSystem::stoppedEmitterCreatesNothing() {
  hgeParticleSystem trail;
  QCOMPARE(trail.Age(), hgeParticleSystem::kStopped);
  trail.MoveTo(50, 60, false);
  QCOMPARE(trail.PreviousLocation(), QPointF(50, 60));  // a stopped emitter jumps
  // An unchanged seed shows that a stopped emitter does not even draw numbers, so it cannot
  // disturb other emitters.
  const quint32 seed = ParticleRandom::Seed();
  trail.Update(1.0f);
  trail.Update(5.0f);
  QCOMPARE(trail.LiveCount(), 0);
  QCOMPARE(ParticleRandom::Seed(), seed);
}

void tst_hgeParticleSystem::firedEmitterRunsWithoutEnd() {
  hgeParticleSystem trail;
  trail.Fire();
  for (int i = 0; i < 50; ++i)
    trail.Update(1.0f);
  // Still the marker after 50 s: a negative age is not advanced.
  QCOMPARE(trail.Age(), hgeParticleSystem::kEndless);
  // Each step of 1 s expires the spark before it, as no lifetime exceeds 1 s, and creates one
  // more.
  QCOMPARE(trail.LiveCount(), 1);
}

void tst_hgeParticleSystem::oneSparkPerFrameBetweenTheLastTwoPositions() {
  hgeParticleSystem trail;
  trail.Fire();
  // The repeated point makes a leg of no length, and the last leg runs left and up into negative
  // x.
  const QPointF path[] = {{10, 10}, {60, 10}, {60, 45}, {20, 45}, {20, 45}, {-5, 0}};
  // A new emitter stands at the origin, so the first leg starts there.
  QPointF previous(0, 0);
  for (const QPointF& at : path) {
    trail.MoveTo(float(at.x()), float(at.y()), false);
    trail.Update(1.0f);
    // The spark of the frame before lived at most 1 s: it is gone.
    QCOMPARE(trail.LiveCount(), 1);
    const hgeParticleSystem::Particle& p = trail.ParticleAt(0);
    QCOMPARE(p.age, 0.0f);
    QVERIFY(p.lifetime >= 0.3f && p.lifetime <= 1.0f);
    // Normalizing puts the edges in order for legs that run left or up. The margin of 2 is the
    // jitter, and it also gives the leg without length an area.
    const QRectF between = QRectF(previous, at).normalized().adjusted(-2, -2, 2, 2);
    QVERIFY2(between.contains(p.x, p.y), qPrintable(QStringLiteral("%1,%2").arg(p.x).arg(p.y)));
    QCOMPARE(trail.PreviousLocation(), at);
    previous = at;
  }
}

// Repeats the draws in the order emitParticles makes them: nine for lifetime, place and motion,
// one each for size and spin, and four for the colour channels. A draw added, removed or moved
// there has to be followed here.
void tst_hgeParticleSystem::newParticleDrawsInTheirOrder() {
  hgeParticleSystem trail;
  trail.Fire();
  trail.MoveTo(0, 0, false);
  // The second move makes (0, 0) the previous position, so the spark lies on a leg of 100 by 40.
  trail.MoveTo(100, 40, false);
  const Description& d = trail.GetDescription();
  Draws draws;
  trail.Update(1.0f);
  const hgeParticleSystem::Particle& p = trail.ParticleAt(0);
  const float lifetime = draws.Range(0.3f, 1.0f);
  const float share = draws.Range(0, 1);
  const float x = 0 + 100 * share + draws.Range(-2, 2);
  const float y = 0 + 40 * share + draws.Range(-2, 2);
  QCOMPARE(p.lifetime, lifetime);
  QCOMPARE(p.x, x);
  QCOMPARE(p.y, y);
  // The draws for angle and speed are taken but not compared; without them the later predictions
  // would be out of step.
  draws.Range(0, d.spread);
  draws.Range(d.speedMin, d.speedMax);
  QCOMPARE(p.gravity, draws.Range(500, 600));
  QCOMPARE(p.radialAccel, draws.Range(-200, -600));
  QCOMPARE(p.tangentialAccel, draws.Range(d.tangentialMin, d.tangentialMax));
  const float size = draws.Range(1.0f, 1.0f + (2.0f - 1.0f) * d.sizeVar);
  QCOMPARE(p.size, size);
  QCOMPARE(p.sizeDelta, (2.0f - size) / lifetime);
  QCOMPARE(p.spin, draws.Range(8.0f, 8.0f + (180.0f - 8.0f) * 1.0f));
  const float red = draws.Range(0.92857f, 0.92857f + (0.36507937f - 0.92857f) * 0.333333f);
  QCOMPARE(p.colour[0], red);
  draws.Range(1.0f, 1.0f + (0.103174604f - 1.0f) * 0.333333f);
  draws.Range(1.0f, 1.0f + (0.65873015f - 1.0f) * 0.333333f);
  // Both bounds are equal as alpha does not vary, yet the draw still counts.
  QCOMPARE(p.colour[3], draws.Range(0.9603f, 0.9603f));
  QCOMPARE(p.colourDelta[0], (0.36507937f - red) / lifetime);
  // Fifteen draws per particle, no more.
  QCOMPARE(ParticleRandom::Seed(), draws.seed);
}

void tst_hgeParticleSystem::movingWithParticlesShiftsThemAll() {
  hgeParticleSystem trail;
  trail.Fire();
  trail.MoveTo(30, 30, false);
  // Creation follows the ageing loop, so all of them have age 0 despite the long step.
  trail.Update(40.0f);  // forty at once, none old enough to die
  QCOMPARE(trail.LiveCount(), 40);
  QVector<QPointF> before;
  for (int i = 0; i < trail.LiveCount(); ++i)
    before << QPointF(trail.ParticleAt(i).x, trail.ParticleAt(i).y);
  const QPointF previous = trail.PreviousLocation();
  trail.MoveTo(40, 30, true);
  for (int i = 0; i < trail.LiveCount(); ++i) {
    QCOMPARE(trail.ParticleAt(i).x, float(before[i].x()) + 10.0f);
    QCOMPARE(trail.ParticleAt(i).y, float(before[i].y()));
  }
  // Update had set the previous position to (30, 30); it must shift with the particles.
  QCOMPARE(trail.PreviousLocation(), previous + QPointF(10, 0));
  QCOMPARE(trail.Location(), QPointF(40, 30));
}

void tst_hgeParticleSystem::creationStopsAtFiveHundred() {
  hgeParticleSystem trail;
  trail.Fire();
  // 600 particles are due but only 500 fit. The other 100 are dropped, and just the fraction of
  // about 0.9 is carried over.
  trail.Update(600.9f);
  QCOMPARE(trail.LiveCount(), hgeParticleSystem::kMaxParticles);
  const float residue = trail.Residue();
  QCOMPARE(residue, 600.9f - 600.0f);
  // Young enough to live on; one more is due but there is no room.
  const quint32 seed = ParticleRandom::Seed();
  // 0.25 s is below the shortest lifetime of 0.3 s, so no slot becomes free. With the carried 0.9
  // the amount due is 1.15, which leaves 0.15.
  trail.Update(0.25f);
  QCOMPARE(trail.LiveCount(), hgeParticleSystem::kMaxParticles);
  QCOMPARE(trail.Residue(), (0.25f + residue) - 1.0f);
  // The loop ends before its first draw when the array is full.
  QCOMPARE(ParticleRandom::Seed(), seed);
  // A step past every lifetime removes them all and makes the new ones.
  trail.Update(2.0f);
  // 2 s and the carried 0.15 make 2.15, hence two new particles.
  QCOMPARE(trail.LiveCount(), 2);
  // No time, no particles; no number of seconds, no particles either.
  trail.Update(0.0f);
  trail.Update(std::numeric_limits<float>::quiet_NaN());
  QVERIFY(trail.LiveCount() <= 2);
}

void tst_hgeParticleSystem::rendersEveryLiveParticle() {
  hgeParticleSystem trail;
  trail.Fire();
  trail.MoveTo(10, 20, false);
  trail.Update(3.0f);
  // Set after the particles exist, because the scale is applied on drawing and not stored in them.
  trail.Transpose(2.0f, 3.0f);
  ParticleRecorder effect;
  trail.Render(effect);
  QCOMPARE(effect.drawn.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const hgeParticleSystem::Particle& p = trail.ParticleAt(i);
    const ParticleRecorder::Drawn& d = effect.drawn[i];
    QCOMPARE(QPointF(d.x, d.y), QPointF(p.x, p.y));
    QCOMPARE(d.rotationDeg, 0.0f);  // spin x age, at age 0
    QCOMPARE(d.sx, p.size * 2.0f);
    QCOMPARE(d.sy, p.size * 3.0f);
    // Truncates like the emitter does. No clamp is needed, as the colours of new particles lie
    // between 0 and 1.
    const quint32 want = quint32(p.colour[3] * 255) << 24 | quint32(p.colour[0] * 255) << 16 |
                         quint32(p.colour[1] * 255) << 8 | quint32(p.colour[2] * 255);
    QCOMPARE(d.argb, want);
  }
}

QTEST_GUILESS_MAIN(tst_hgeParticleSystem)
#include "tst_hgeParticleSystem.moc"
