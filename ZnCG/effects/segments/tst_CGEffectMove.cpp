/*
 * Checks the two ways a segment moves a layer: straight, with separate curves for x and y, and
 * along a circular arc. make() turns a keyframe into an initialised segment, and centreAt() runs
 * DoEffect() on a fixed layer and reports where its centre went. The arc cases look at the
 * geometry from GetArc() as well as at points on the path, because several arcs share the same two
 * ends. Keyframes that allow no circle form a group of their own, in which the layer must rest.
 */
#include "CGEffectMoveArc.h"
#include "CGEffectMoveDirect.h"

#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int kSegmentMs = 1000;
// Its own centre is (20, 10), which no row expects. A segment that left the layer where it was
// could not pass as one that moved it.
const QRectF kLayer(0, 0, 40, 20);

// The positions are places for the layer's centre, not its corner, and they are absolute rather
// than offsets from where the layer stands.
QJsonObject move(QPointF b, QPointF e, int thisDur = kSegmentMs) {
  return QJsonObject{{"move_b_pos_x", b.x()},
                     {"move_b_pos_y", b.y()},
                     {"move_e_pos_x", e.x()},
                     {"move_e_pos_y", e.y()},
                     {"this_dur", thisDur}};
}

QJsonObject arc(QPointF b, QPointF e, double radius, int raised) {
  QJsonObject k = move(b, e);
  k.insert("move_arc_radius", radius);
  k.insert("move_arc_raised", raised);
  return k;
}

// The segment is ready for use on return; the arc tests read its geometry before any DoEffect()
// call.
template <typename Segment>
std::unique_ptr<Segment> make(const QJsonObject& keyframe) {
  auto s = std::make_unique<Segment>();
  s->InitCommonArgs(keyframe);
  return s;
}

QPointF centreAt(CGEffectBase& s, double fraction) {
  ZnCG_NS::ZnCGItemImage r;
  r.displayRect = kLayer;
  // The time follows the segment's own length, so a length of 0 gives time 0 for any fraction.
  r.time = qint64(std::llround(fraction * s.GetDuration()));
  const ZnCG_NS::ZnCGItemImage out = s.DoEffect(r);
  // QVERIFY cannot stand in a function that returns a value, so a changed size is reported as a
  // warning.
  if (out.displayRect.size() != kLayer.size())
    qWarning("a move changed the size");
  return out.displayRect.center();
}

// Compares each axis on its own. The default tolerance is a hundredth of a pixel; the straight
// moves pass a much tighter one.
bool near(QPointF a, QPointF b, double tol = 0.01) {
  return std::fabs(a.x() - b.x()) < tol && std::fabs(a.y() - b.y()) < tol;
}

QByteArray show(QPointF p) {
  return QByteArray::number(p.x(), 'f', 4) + ", " + QByteArray::number(p.y(), 'f', 4);
}

// Distance of the centres of circles of radius 80 through (0, 0) and (100, 0)
// from the chord: sqrt(80^2 - 50^2).
const double kOff = std::sqrt(3900.0);

}  // namespace

class tst_CGEffectMove : public QObject {
  Q_OBJECT

 private slots:
  void direct_data();
  void direct();
  void arcRaiseTypes_data();
  void arcRaiseTypes();
  void arcElasticFollowsTheCircle();
  void arcWithoutCircle_data();
  void arcWithoutCircle();
};

void tst_CGEffectMove::direct_data() {
  QTest::addColumn<QJsonObject>("keyframe");
  QTest::addColumn<double>("fraction");
  QTest::addColumn<QPointF>("centre");

  QTest::newRow("linear halfway") << move({0, 0}, {100, 50}) << 0.5 << QPointF(50, 25);
  // Only the end points of the keyframe lose their fractions. Positions on the way keep theirs, as
  // the 76.5625 in the bounce row shows.
  QTest::newRow("fractions of a pixel are dropped")
      << move({0, 0}, {10.7, 0}) << 1.0 << QPointF(10, 0);
  // The y axis has its own curve keys, while x follows "effect_curve", which is absent here and so
  // linear. At 0.5 the bounce is 0.765625, hence y = 76.5625.
  QJsonObject bounceY = move({0, 0}, {100, 100});
  bounceY.insert("move_y_curve", 38);
  bounceY.insert("move_y_amplitude", 1.0);
  QTest::newRow("x linear, y bounces") << bounceY << 0.5 << QPointF(50, 76.5625);
  QTest::newRow("x linear, y bounces near the end") << bounceY << 0.75 << QPointF(75, 97.265625);
  QJsonObject elasticX = move({0, 0}, {100, 0});
  elasticX.insert("effect_curve", 30);
  elasticX.insert("effect_amplitude", 1.0);
  elasticX.insert("effect_period", 0.3);
  // Elastic at 0.5 is 1.015625, so the layer is 1.5625 pixels past the end at this moment. The
  // position must not be limited to the two ends.
  QTest::newRow("x elastic overshoots") << elasticX << 0.5 << QPointF(101.5625, 0);
  // A move without length rests at its begin, unlike the fading, turning and scaling segments,
  // which show their end.
  QTest::newRow("no length stays at begin") << move({5, 6}, {100, 0}, 0) << 0.0 << QPointF(5, 6);
  QJsonObject same = move({5, 5}, {5, 5 + 1e-13});
  same.insert("effect_curve", 30);
  QTest::newRow("begin equal to end stays at end") << same << 0.25 << QPointF(5, 5 + 1e-13);
  // Absent positions read as 0, so the layer is centred on the origin and does not keep its own
  // place.
  QTest::newRow("no positions centres at origin")
      << QJsonObject{{"this_dur", 100}} << 0.5 << QPointF(0, 0);
}

void tst_CGEffectMove::direct() {
  QFETCH(QJsonObject, keyframe);
  QFETCH(double, fraction);
  QFETCH(QPointF, centre);
  auto s = make<CGEffectMoveDirect>(keyframe);
  QCOMPARE(s->GetName(), QStringLiteral("move_direct"));
  const QPointF c = centreAt(*s, fraction);
  QVERIFY2(near(c, centre, 1e-9), show(c));
}

void tst_CGEffectMove::arcRaiseTypes_data() {
  QTest::addColumn<QPointF>("begin");
  QTest::addColumn<QPointF>("end");
  QTest::addColumn<double>("radius");
  QTest::addColumn<int>("raised");
  QTest::addColumn<double>("start");
  QTest::addColumn<double>("sweep");
  QTest::addColumn<QPointF>("middle");

  const QPointF a(0, 0), b(100, 0);
  // Long loops and short arches, above (negative y) and below the chord.
  QTest::newRow("0 loop above") << a << b << 80.0 << 0 << 231.3 << -282.6
                                << QPointF(50, -kOff - 80);
  // Angles are in degrees, counter-clockwise positive, with y pointing down. The short arch spans
  // 2 * asin(50 / 80) = 77.4 degrees and the loop the remaining 282.6. In rows with two possible
  // centres, types 0 and 2 sweep negative, 1 and 3 positive.
  QTest::newRow("1 loop below") << a << b << 80.0 << 1 << 128.7 << 282.6 << QPointF(50, kOff + 80);
  QTest::newRow("2 arch above") << a << b << 80.0 << 2 << 128.7 << -77.4 << QPointF(50, kOff - 80);
  QTest::newRow("3 arch below") << a << b << 80.0 << 3 << 231.3 << 77.4 << QPointF(50, 80 - kOff);
  // Swapping the ends keeps the sign of the sweep for each type, so the path changes to the other
  // side of the chord.
  QTest::newRow("reversed 0 loop below")
      << b << a << 80.0 << 0 << 51.3 << -282.6 << QPointF(50, kOff + 80);
  QTest::newRow("reversed 1 loop above")
      << b << a << 80.0 << 1 << 308.7 << 282.6 << QPointF(50, -kOff - 80);
  QTest::newRow("reversed 2 arch below")
      << b << a << 80.0 << 2 << 308.7 << -77.4 << QPointF(50, 80 - kOff);
  QTest::newRow("reversed 3 arch above")
      << b << a << 80.0 << 3 << 51.3 << 77.4 << QPointF(50, kOff - 80);
  // Radius of half the chord: both centres at the midpoint, half circles.
  QTest::newRow("half circle 0") << a << b << 50.0 << 0 << 180.0 << -180.0 << QPointF(50, -50);
  QTest::newRow("half circle 1") << a << b << 50.0 << 1 << 180.0 << 180.0 << QPointF(50, 50);
  // At exactly half the chord types 2 and 3 turn the other way from the short arches above: 2
  // sweeps +180 and passes below, 3 sweeps -180 and passes above.
  QTest::newRow("half circle 2") << a << b << 50.0 << 2 << 180.0 << 180.0 << QPointF(50, 50);
  QTest::newRow("half circle 3") << a << b << 50.0 << 3 << 180.0 << -180.0 << QPointF(50, -50);
  // A vertical chord from (0, 0) down to (0, 100): the short arch bulging
  // to the left of the travel lies at positive x.
  QTest::newRow("vertical chord 2")
      << a << QPointF(0, 100) << 80.0 << 2 << 38.66 << -77.36 << QPointF(80 - kOff, 50);
  // A slanted chord exercises the general centre formula; types 0 and 3 take
  // the half circle to the left of the travel, as on the horizontal chord.
  QTest::newRow("slanted chord 3")
      << a << QPointF(60, 80) << 50.0 << 3 << 126.87 << -180.0 << QPointF(70, 10);
  QTest::newRow("slanted chord 1")
      << a << QPointF(60, 80) << 50.0 << 1 << 126.87 << 180.0 << QPointF(-10, 70);
}

void tst_CGEffectMove::arcRaiseTypes() {
  QFETCH(QPointF, begin);
  QFETCH(QPointF, end);
  QFETCH(double, radius);
  QFETCH(int, raised);
  QFETCH(double, start);
  QFETCH(double, sweep);
  QFETCH(QPointF, middle);
  auto s = make<CGEffectMoveArc>(arc(begin, end, radius, raised));
  QCOMPARE(s->GetName(), QStringLiteral("move_arc"));
  // The expected angles are rounded to one or two decimals, which is why 0.05 degrees are allowed.
  QVERIFY2(std::fabs(s->GetArc().start - start) < 0.05,
           qPrintable(QString::number(s->GetArc().start)));
  QVERIFY2(std::fabs(s->GetArc().sweep - sweep) < 0.05,
           qPrintable(QString::number(s->GetArc().sweep)));
  QVERIFY2(near(centreAt(*s, 0.0), begin), show(centreAt(*s, 0.0)));
  // All types share the begin and end, so the middle is the point that tells the four paths apart.
  QVERIFY2(near(centreAt(*s, 0.5), middle), show(centreAt(*s, 0.5)));
  QVERIFY2(near(centreAt(*s, 1.0), end), show(centreAt(*s, 1.0)));
}

void tst_CGEffectMove::arcElasticFollowsTheCircle() {
  const QPointF c1(50, kOff);  // centre of the short arch above
  QJsonObject k = arc({0, 0}, {100, 0}, 80, 2);
  k.insert("effect_curve", 30);
  k.insert("effect_amplitude", 1.0);
  k.insert("effect_period", 0.3);
  auto s = make<CGEffectMoveArc>(k);
  // The stored sweep is twice the real one and progress counts half, so an eased value of 1 still
  // ends at (100, 0) and values above 1 have arc left to run on.
  QCOMPARE(s->GetProgressScale(), 0.5);
  QVERIFY(std::fabs(s->GetArc().sweep - 2 * -77.36) < 0.05);
  QVERIFY(near(centreAt(*s, 1.0), {100, 0}));
  // At 0.1 the easing is 1.25: a quarter of the arc's sweep past end, on the
  // same circle.
  const QPointF over = centreAt(*s, 0.1);
  // Past the end the angle is 128.68 - 1.25 * 77.36 = 32 degrees, which puts the layer near (118,
  // 20). A straight continuation would leave the radius of 80.
  QVERIFY2(std::fabs(std::hypot(over.x() - c1.x(), over.y() - c1.y()) - 80) < 1e-6, show(over));
  QVERIFY2(over.x() > 100 && over.y() > 0, show(over));

  // A loop longer than half a circle continues to the full circle.
  QJsonObject loop = arc({0, 0}, {100, 0}, 80, 1);
  loop.insert("effect_curve", 30);
  loop.insert("effect_amplitude", 1.0);
  loop.insert("effect_period", 0.3);
  auto l = make<CGEffectMoveArc>(loop);
  // Twice 282.64 would be more than a full turn, so the sweep stops at 360 and the scale becomes
  // 282.64 / 360 = 0.785 instead of 0.5.
  QCOMPARE(l->GetArc().sweep, 360.0);
  QVERIFY(std::fabs(l->GetProgressScale() - 282.64 / 360) < 0.001);
  QVERIFY2(near(centreAt(*l, 1.0), {100, 0}), show(centreAt(*l, 1.0)));
}

void tst_CGEffectMove::arcWithoutCircle_data() {
  QTest::addColumn<double>("radius");
  QTest::addColumn<int>("raised");
  QTest::newRow("radius shorter than half the chord") << 40.0 << 2;
  QTest::newRow("radius 0") << 0.0 << 3;
  QTest::newRow("unknown raise type") << 80.0 << 4;
  // The square of 1e200 is infinite in a double, so a centre worked out from it would not be a
  // usable number.
  QTest::newRow("radius whose square overflows") << 1e200 << 2;
}

void tst_CGEffectMove::arcWithoutCircle() {
  QFETCH(double, radius);
  QFETCH(int, raised);
  auto s = make<CGEffectMoveArc>(arc({0, 0}, {100, 0}, radius, raised));
  QVERIFY(s->GetArc().rect.isNull());
  // The layer rests at (0, 0), the begin of the move, even at the end of the segment; it does not
  // jump to (100, 0).
  for (double f : {0.0, 0.3, 1.0})
    QCOMPARE(centreAt(*s, f), QPointF(0, 0));
}

QTEST_APPLESS_MAIN(tst_CGEffectMove)
#include "tst_CGEffectMove.moc"
