/*
 * Checks the easing curves and three kinds of segment, which fade, turn and scale a layer's
 * record. The data functions supply a keyframe and a fraction of the segment's length; apply()
 * builds a fresh segment from the keyframe, sets the record's time and returns what DoEffect()
 * makes of it. Expected values are literal numbers, so a change in the curve, wrapping or rounding
 * arithmetic shows up as a named failing row. The last two cases cover how loosely keys are read
 * and which record fields must come through untouched.
 */
#include "CGEffectAlpha.h"
#include "CGEffectBase.h"
#include "CGEffectMorphSize.h"
#include "CGEffectRotation.h"

#include <QJsonObject>
#include <QtTest>

#include <cmath>

namespace {

// A record at a fraction of a segment of 1000 ms.
constexpr int kSegmentMs = 1000;

// The time is rounded, not truncated, so a product just under a whole millisecond still lands on
// it. The odd width of 101 matters to the scaling rows: at 150 % it gives 151.5, which exposes how
// halves are rounded.
ZnCG_NS::ZnCGItemImage recordAt(double fraction) {
  ZnCG_NS::ZnCGItemImage r;
  r.time = qint64(std::llround(fraction * kSegmentMs));
  r.opacity = 1.0;
  r.displayRect = QRectF(10, 20, 101, 40);
  return r;
}

template <typename Segment>
ZnCG_NS::ZnCGItemImage apply(QJsonObject keyframe, double fraction,
                             const ZnCG_NS::ZnCGItemImage& base) {
  // Fills in a length only where the row has none, so rows with a "this_dur" of 0 keep it. The
  // keyframe is a copy and the caller's object is not changed.
  if (!keyframe.contains(QStringLiteral("this_dur")))
    keyframe.insert(QStringLiteral("this_dur"), double(kSegmentMs));
  Segment s;
  s.InitCommonArgs(keyframe);
  ZnCG_NS::ZnCGItemImage r = base;
  // The time is a fraction of kSegmentMs, whatever "this_dur" says, and replaces the one in base.
  r.time = recordAt(fraction).time;
  return s.DoEffect(r);
}

// The values are percentages of transparency, not opacity: 0 is opaque and 100 invisible, so a
// begin of 30 with no change gives an opacity of 0.7.
QJsonObject alpha(int begin, int change, bool smooth, int max, int min) {
  return QJsonObject{{"alpha_begin", begin},
                     {"alpha_changevalue", change},
                     {"alpha_changesmooth", smooth},
                     {"alpha_max", max},
                     {"alpha_min", min}};
}

}  // namespace

// QtTest runs the slots in order of declaration and calls a slot once for each row of the slot
// with the same name plus "_data".
class tst_CGEffectBase : public QObject {
  Q_OBJECT

 private slots:
  void easing_data();
  void easing();
  void elasticOvershoots();
  void alphaTransparency_data();
  void alphaTransparency();
  void rotation_data();
  void rotation();
  void morphScalesAboutCentre_data();
  void morphScalesAboutCentre();
  void segmentReadsLeniently();
  void fieldsOtherThanItsOwnPassThrough();
};

void tst_CGEffectBase::easing_data() {
  QTest::addColumn<int>("curve");
  QTest::addColumn<double>("amplitude");
  QTest::addColumn<double>("period");
  QTest::addColumn<double>("t");
  QTest::addColumn<double>("expected");
  QTest::newRow("linear") << 0 << 0.0 << 0.0 << 0.5 << 0.5;
  QTest::newRow("linear is not clamped") << 0 << 0.0 << 0.0 << 1.5 << 1.5;
  QTest::newRow("in-quad") << 1 << 0.0 << 0.0 << 0.5 << 0.25;
  QTest::newRow("unknown curve 2 is linear") << 2 << 0.0 << 0.0 << 0.5 << 0.5;
  QTest::newRow("unknown curve 45 is linear") << 45 << 0.0 << 0.0 << 0.5 << 0.5;
  // Bounce is four parabolas with factor 7.5625. The first gives 7.5625 * 0.25^2 = 0.47265625; the
  // next three rows land on one each of the others, for example 0.75 + 7.5625 * (0.5 - 6/11)^2 =
  // 0.765625.
  QTest::newRow("bounce a1 0.25") << 38 << 1.0 << 0.0 << 0.25 << 0.47265625;
  QTest::newRow("bounce a1 0.5") << 38 << 1.0 << 0.0 << 0.5 << 0.765625;
  QTest::newRow("bounce a1 0.75") << 38 << 1.0 << 0.0 << 0.75 << 0.97265625;
  QTest::newRow("bounce a1 0.95") << 38 << 1.0 << 0.0 << 0.95 << 0.98453125;
  QTest::newRow("bounce a1 end") << 38 << 1.0 << 0.0 << 1.0 << 1.0;
  // After the first arc the amplitude scales the distance below 1: 1 - 0.5 * (1 - 0.765625) =
  // 0.8828125.
  QTest::newRow("bounce a0.5 0.5") << 38 << 0.5 << 0.0 << 0.5 << 0.8828125;
  QTest::newRow("bounce a0.5 first arc ignores a") << 38 << 0.5 << 0.0 << 0.25 << 0.47265625;
  // Elastic is 1 + a * 2^(-10t) * sin((t - s) * 2 * pi / p), with s = p / 4 for an amplitude of 1.
  // Here 2^-2.5 is 0.17678 and the sine is that of 210 degrees, -0.5, which leaves 0.91161.
  QTest::newRow("elastic a1 p0.3 0.25") << 30 << 1.0 << 0.3 << 0.25 << 0.9116116523516815;
  QTest::newRow("elastic a1 p0.3 0.5") << 30 << 1.0 << 0.3 << 0.5 << 1.015625;
  QTest::newRow("elastic start") << 30 << 1.0 << 0.3 << 0.0 << 0.0;
  QTest::newRow("elastic end") << 30 << 1.0 << 0.3 << 1.0 << 1.0;
  // A larger amplitude changes the phase shift too: s = p * asin(1 / a) / (2 * pi) = 0.5 / 12. The
  // sine is then that of 150 degrees, and 1 + 2 * 0.17678 * 0.5 = 1.17678.
  QTest::newRow("elastic a2 p0.5 0.25") << 30 << 2.0 << 0.5 << 0.25 << 1.176776695296637;
  QTest::newRow("elastic small amplitude uses 1") << 30 << 0.5 << 0.3 << 0.25 << 0.9116116523516815;
  // A period of 0 would divide by zero; it plays as 0.3.
  QTest::newRow("elastic period 0") << 30 << 1.0 << 0.0 << 0.25 << 0.9116116523516815;
}

void tst_CGEffectBase::easing() {
  QFETCH(int, curve);
  QFETCH(double, amplitude);
  QFETCH(double, period);
  QFETCH(double, t);
  QFETCH(double, expected);
  const double v = CGEffectBase::EaseCurve(t, curve, amplitude, period);
  QVERIFY2(std::fabs(v - expected) < 1e-12, qPrintable(QString::number(v, 'g', 17)));
}

void tst_CGEffectBase::elasticOvershoots() {
  double peak = 0.0;
  // The highest point lies near t = 0.135 with a value of about 1.373. Clamping the result to 1
  // anywhere in the curve would fail here.
  for (int i = 0; i <= 1000; ++i)
    peak = std::max(peak, CGEffectBase::EaseCurve(i / 1000.0, 30, 1.0, 0.3));
  QVERIFY2(peak > 1.37 && peak < 1.38, qPrintable(QString::number(peak)));
}

void tst_CGEffectBase::alphaTransparency_data() {
  QTest::addColumn<QJsonObject>("keyframe");
  QTest::addColumn<double>("fraction");
  QTest::addColumn<double>("opacity");
  QTest::newRow("smooth 0+100 ends invisible") << alpha(0, 100, true, 100, 0) << 1.0 << 0.0;
  // Without smoothing the value wraps like a remainder: a total of 100 in a range of 0 to 100
  // starts again at 0, which is opaque.
  QTest::newRow("saw-tooth 0+100 wraps to opaque") << alpha(0, 100, false, 100, 0) << 1.0 << 1.0;
  QTest::newRow("saw-tooth halfway") << alpha(0, 100, false, 100, 0) << 0.5 << 0.5;
  // With smoothing the part past the maximum runs back: 150 is 50 over, so it becomes 100 - 50 =
  // 50.
  QTest::newRow("smooth 0+150 mirrors to 50") << alpha(0, 150, true, 100, 0) << 1.0 << 0.5;
  // A fade-in starts at the maximum and mirrors down from there: totals of 100, 150 and 200 become
  // 100, 50 and 0, hence opacities of 0, 0.5 and 1.
  QTest::newRow("fade-in start") << alpha(100, 100, true, 100, 0) << 0.0 << 0.0;
  QTest::newRow("fade-in middle") << alpha(100, 100, true, 100, 0) << 0.5 << 0.5;
  QTest::newRow("fade-in end") << alpha(100, 100, true, 100, 0) << 1.0 << 1.0;
  QTest::newRow("no change holds begin") << alpha(30, 0, true, 0, 0) << 0.5 << 0.7;
  QTest::newRow("negative total is taken positive") << alpha(0, -40, false, 100, 0) << 1.0 << 0.6;
  // A range of no width has nothing to wrap into: the begin value holds.
  QTest::newRow("zero range holds begin") << alpha(20, 50, false, 40, 40) << 0.5 << 0.8;
  QTest::newRow("zero range smooth holds begin") << alpha(20, 50, true, 40, 40) << 1.0 << 0.8;
  // With no length there is no fraction to compute, and the segment counts as finished even at
  // time 0.
  QJsonObject zeroLength = alpha(0, 100, true, 100, 0);
  zeroLength.insert("this_dur", 0);
  QTest::newRow("zero-length segment shows its end") << zeroLength << 0.0 << 0.0;
  // The change value is absent as well and reads 0, so the layer stays opaque throughout.
  QTest::newRow("begin 12.5 reads as 0")
      << QJsonObject{{"alpha_begin", 12.5}, {"alpha_max", 100}} << 0.5 << 1.0;
}

void tst_CGEffectBase::alphaTransparency() {
  QFETCH(QJsonObject, keyframe);
  QFETCH(double, fraction);
  QFETCH(double, opacity);
  ZnCG_NS::ZnCGItemImage base = recordAt(0);
  base.opacity = 0.8;  // the effect multiplies the layer's own opacity
  const ZnCG_NS::ZnCGItemImage r = apply<CGEffectAlpha>(keyframe, fraction, base);
  QVERIFY2(std::fabs(r.opacity - 0.8 * opacity) < 1e-12, qPrintable(QString::number(r.opacity)));
}

void tst_CGEffectBase::rotation_data() {
  QTest::addColumn<int>("begin");
  QTest::addColumn<int>("change");
  QTest::addColumn<double>("angle");
  QTest::addColumn<double>("fraction");
  QTest::addColumn<int>("thisDur");
  QTest::addColumn<double>("expected");
  QTest::newRow("full turn returns to the layer's angle")
      << 0 << 360 << 10.0 << 1.0 << kSegmentMs << 10.0;
  // The result keeps its sign: -45 must not come back as 315, although whole turns are taken off,
  // as the row above shows.
  QTest::newRow("negative stays negative") << 0 << -90 << 0.0 << 0.5 << kSegmentMs << -45.0;
  // The layer's own angle, the begin and the eased change add up: 5 + 30 + 60 * 0.5 = 65.
  QTest::newRow("begin adds") << 30 << 60 << 5.0 << 0.5 << kSegmentMs << 65.0;
  QTest::newRow("zero-length segment shows its end") << 0 << 90 << 0.0 << 0.0 << 0 << 90.0;
}

void tst_CGEffectBase::rotation() {
  QFETCH(int, begin);
  QFETCH(int, change);
  QFETCH(double, angle);
  QFETCH(double, fraction);
  QFETCH(int, thisDur);
  QFETCH(double, expected);
  ZnCG_NS::ZnCGItemImage base = recordAt(0);
  base.angle = angle;
  const QJsonObject keyframe{
      {"rotation_begin", begin}, {"rotation_changevalue", change}, {"this_dur", thisDur}};
  QCOMPARE(apply<CGEffectRotation>(keyframe, fraction, base).angle, expected);
}

void tst_CGEffectBase::morphScalesAboutCentre_data() {
  QTest::addColumn<QJsonObject>("keyframe");
  QTest::addColumn<double>("fraction");
  QTest::addColumn<QSizeF>("size");
  const QJsonObject grow{{"morph_size_begin", 100}, {"morph_other_end", 100}};
  // The second key is the change, not the final size: 100 + 100 * 0.5 = 150 %, so 151.5 rounds to
  // 152 and the height is 60.
  QTest::newRow("halfway to double, halves round up") << grow << 0.5 << QSizeF(152, 60);
  QTest::newRow("start") << grow << 0.0 << QSizeF(101, 40);
  QTest::newRow("end") << grow << 1.0 << QSizeF(202, 80);
  QTest::newRow("shrink to nothing")
      << QJsonObject{{"morph_size_begin", 100}, {"morph_other_end", -100}} << 1.0 << QSizeF(0, 0);
  QJsonObject zeroLength = grow;
  zeroLength.insert("this_dur", 0);
  QTest::newRow("zero-length segment shows its end") << zeroLength << 0.0 << QSizeF(202, 80);
}

void tst_CGEffectBase::morphScalesAboutCentre() {
  QFETCH(QJsonObject, keyframe);
  QFETCH(double, fraction);
  QFETCH(QSizeF, size);
  const ZnCG_NS::ZnCGItemImage base = recordAt(0);
  const ZnCG_NS::ZnCGItemImage r = apply<CGEffectMorphSize>(keyframe, fraction, base);
  QCOMPARE(r.displayRect.size(), size);
  // The size is rounded but the centre must stay exact, so the left edge may fall between pixels:
  // 60.5 - 152 / 2 = -15.5.
  QCOMPARE(r.displayRect.center(), base.displayRect.center());
}

void tst_CGEffectBase::segmentReadsLeniently() {
  // Non-whole numbers in integer keys read as 0; "this_dur" truncates.
  CGEffectAlpha a;
  a.InitCommonArgs(
      QJsonObject{{"effect_curve", 30.5}, {"this_dur", 869.9999999999999}, {"alpha_begin", 50}});
  QCOMPARE(a.GetDuration(), 869);
  QCOMPARE(a.Ease(0.5), 0.5);  // curve 30.5 read as 0: linear
  QCOMPARE(a.GetName(), QStringLiteral("alpha"));

  CGEffectAlpha farCurve;  // any stored int is a curve code; unknown ones are linear
  farCurve.InitCommonArgs(QJsonObject{{"effect_curve", 100000}});
  QCOMPARE(farCurve.Ease(0.5), 0.5);

  CGEffectRotation r;
  r.InitCommonArgs(QJsonObject());
  QCOMPARE(r.GetDuration(), 0);
  QCOMPARE(r.GetName(), QStringLiteral("rotation"));
  CGEffectMorphSize m;
  QCOMPARE(m.GetName(), QStringLiteral("morph_size"));
}

void tst_CGEffectBase::fieldsOtherThanItsOwnPassThrough() {
  ZnCG_NS::ZnCGItemImage base = recordAt(0.5);
  base.angle = 12;
  base.shaderType = 17;
  base.shaderArgs[2] = 5;
  base.progress = 0.25;
  int calls = 0;
  // The counter is captured by reference, so it has to outlive every copy of the record that is
  // called.
  base.postDraw = [&calls] { ++calls; };

  const ZnCG_NS::ZnCGItemImage r = apply<CGEffectAlpha>(alpha(0, 100, true, 100, 0), 0.5, base);
  QCOMPARE(r.displayRect, base.displayRect);
  QCOMPARE(r.angle, 12.0);
  QCOMPARE(r.shaderType, 17);
  QCOMPARE(r.shaderArgs[2], 5);
  QCOMPARE(r.progress, 0.25);
  QVERIFY(bool(r.postDraw));
  // One call in total shows both that the callback survived the copies and that DoEffect() did not
  // run it.
  r.postDraw();
  QCOMPARE(calls, 1);
}

// The cases only compute on values, so no application object is created.
QTEST_APPLESS_MAIN(tst_CGEffectBase)
#include "tst_CGEffectBase.moc"
