#include "SDIOutput/SdiFramePacer.h"

#include <platform/testsupport/SimulatedFrameClock.h>

#include <QtTest>

#include <cmath>
#include <memory>

using ZnTest::SimulatedFrameClock;

namespace {

constexpr int kLead = SdiFramePacer::kLeadFrames;
constexpr qint64 kMs = 1000000;

// Nanoseconds between when frame n is made and when the exact rational time
// start + n / fps says it should be (frames made ahead by the lead).
double offExactNs(qint64 madeAtNs, qint64 startNs, qint64 frame, int fps) {
  const long double exact = startNs + (long double)(frame - kLead) * 1e9L / fps;
  return double(std::fabs((long double)madeAtNs - exact));
}

}  // namespace

class tst_SdiFramePacer : public QObject {
  Q_OBJECT

 private slots:
  void framesAreMadeAtExactDeadlines_data();
  void framesAreMadeAtExactDeadlines();
  void stallsAreCaughtUp_data();
  void stallsAreCaughtUp();
};

void tst_SdiFramePacer::framesAreMadeAtExactDeadlines_data() {
  QTest::addColumn<int>("fps");
  QTest::addColumn<qint64>("lastPictureMs");
  // The period is 1/60 s at 60, not a whole 17 ms: 10,000 frames of 17 ms
  // would end 3.3 s after the card's.
  QTest::newRow("25") << 25 << qint64(399960);
  QTest::newRow("50") << 50 << qint64(199980);
  QTest::newRow("60") << 60 << qint64(166650);
}

void tst_SdiFramePacer::framesAreMadeAtExactDeadlines() {
  QFETCH(int, fps);
  QFETCH(qint64, lastPictureMs);
  auto clock = std::make_shared<SimulatedFrameClock>();
  SdiFramePacer pacer(clock, fps);
  qint64 start = 0;  // when the first frame was made: the card starts its slots then
  // Each frame takes a third of a period to make, and one in a hundred two
  // periods: the lead covers that, and the two frames after such a one are
  // made late, back to back.
  const qint64 periodNs = 1000000000 / fps;
  constexpr qint64 kFrames = 10000;
  double worstNs = 0;
  for (qint64 n = 0; n < kFrames; ++n) {
    if (n == 1)
      start = clock->NowNs();
    QCOMPARE(pacer.NextFrame(), n);
    if (n >= 20 && n % 100 != 1 && n % 100 != 2)
      worstNs = qMax(worstNs, offExactNs(clock->NowNs(), start, n, fps));
    clock->AdvanceNs(n % 100 == 0 ? 2 * periodNs : periodNs / 3);
  }
  QVERIFY2(worstNs < 1.0, qPrintable(QString::number(worstNs)));
  QCOMPARE(pacer.Skipped(), qint64(0));
  QCOMPARE(pacer.TimeMs(kFrames - 1), lastPictureMs);
}

void tst_SdiFramePacer::stallsAreCaughtUp_data() {
  QTest::addColumn<qint64>("stallMs");
  QTest::addColumn<QList<qint64>>("made");
  QTest::addColumn<QList<qint64>>("madeAtMs");
  QTest::addColumn<qint64>("skipped");
  // Frame 100 is made at 1920 ms (four slots ahead, in slot 96), then the
  // renderer stalls. Within the lead the frames made ahead still cover the
  // card: made at once until the schedule is met again, then on it.
  QTest::newRow("within the lead") << qint64(60) << QList<qint64>{101, 102, 103, 104, 105, 106}
                                   << QList<qint64>{1980, 1980, 1980, 2000, 2020, 2040} << qint64(0);
  // Ending in slot 106: the card repeated a frame in slots 101 to 105; their
  // frames would only be late, and every later frame with them.
  QTest::newRow("past the lead") << qint64(205) << QList<qint64>{106, 107, 108, 109, 110, 111}
                                 << QList<qint64>{2125, 2125, 2125, 2125, 2125, 2140} << qint64(5);
}

void tst_SdiFramePacer::stallsAreCaughtUp() {
  QFETCH(qint64, stallMs);
  QFETCH(QList<qint64>, made);
  QFETCH(QList<qint64>, madeAtMs);
  QFETCH(qint64, skipped);
  auto clock = std::make_shared<SimulatedFrameClock>();
  const qint64 start = clock->NowNs();
  SdiFramePacer pacer(clock, 50);
  for (qint64 n = 0; n <= 100; ++n)
    QCOMPARE(pacer.NextFrame(), n);
  clock->AdvanceNs(stallMs * kMs);
  QList<qint64> frames;
  QList<qint64> atMs;
  for (int i = 0; i < made.size(); ++i) {
    frames << pacer.NextFrame();
    atMs << (clock->NowNs() - start) / kMs;
  }
  QCOMPARE(frames, made);
  QCOMPARE(atMs, madeAtMs);
  QCOMPARE(pacer.Skipped(), skipped);
  // The picture of each frame is its own slot's time.
  QCOMPARE(pacer.TimeMs(made.first()), made.first() * 20);
}

QTEST_APPLESS_MAIN(tst_SdiFramePacer)

#include "tst_SdiFramePacer.moc"
