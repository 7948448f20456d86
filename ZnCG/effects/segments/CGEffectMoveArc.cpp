/*
 * Moves a rectangle's centre along a circular arc that is worked out once, when the keys are read.
 * buildPath finds the two circles through both points, lists both ways round each and keeps the
 * first that suits the raise type. GetMovePos then only eases the time and looks up a point on the
 * kept arc. Because buildPath depends on the end points, radius, raise type and curve, all of them
 * must be set before it runs.
 */
#include "CGEffectMoveArc.h"

#include "ZnCGTables.h"

#include <QtMath>

#include <cmath>

namespace {

constexpr double kHalfTurn = 180.0;
constexpr double kFullTurn = 360.0;

double rd(double a, double b) {
  return RoundedDifference(a, b);
}
bool fuzzyEqual(double a, double b) {
  return FuzzyEqual(a, b);
}

// The two centres of circles of radius r through p1 and p2; not numbers
// when r is shorter than half the chord.
void circleCentres(const QPointF& p1, const QPointF& p2, double r, QPointF* c1, QPointF* c2) {
  // Vertical and horizontal chords are handled apart, as the chord's slope k or its perpendicular
  // -1 / k would divide by zero.
  if (fuzzyEqual(p2.x(), p1.x())) {
    const double my = (p1.y() + p2.y()) / 2.0;
    const double d = rd(p1.y(), p2.y());
    const double s = std::sqrt(r * r - d * d * 0.25);
    *c1 = QPointF(p1.x() + s, my);
    *c2 = QPointF(p2.x() - s, my);
    return;
  }
  const double k = rd(p2.y(), p1.y()) / rd(p2.x(), p1.x());
  const double mx = (p1.x() + p2.x()) / 2.0;
  if (k == 0.0) {
    const double d = rd(p1.x(), p2.x());
    // s is the distance from the chord's middle to each centre: for (0, 0), (6, 0) and r = 5 it is
    // sqrt(25 - 9) = 4, giving centres (3, 4) and (3, -4).
    const double s = std::sqrt(r * r - d * d * 0.25);
    *c1 = QPointF(mx, p1.y() + s);
    *c2 = QPointF(mx, p2.y() - s);
    return;
  }
  const double m = -1.0 / k;
  const double my = (p1.y() + p2.y()) / 2.0;
  const double sumX = p1.x() + p2.x();
  // Both centres lie on the chord's perpendicular bisector, y = m * (x - mx) + my. Putting that
  // into the circle equation gives a * x * x + b * x + c = 0, whose two roots are the centres' x
  // values.
  const double a = m * m + 1.0;
  const double b = -2.0 * mx - sumX * m * m;
  const double hx = rd(mx, p1.x());
  const double hy = rd(my, p1.y());
  const double h2 = hx * hx + hy * hy;
  const double c = sumX * (sumX * m * m) * 0.25 + mx * mx - (r * r - h2);
  const double s = std::sqrt(b * b - 4.0 * a * c);
  const double x1 = (s - b) / (2.0 * a);
  const double x2 = (-b - s) / (2.0 * a);
  *c1 = QPointF(x1, x1 * m - mx * m + my);
  *c2 = QPointF(x2, x2 * m - mx * m + my);
}

// Angle of q seen from c with y taken upward, in [0, 360).
double pointAngle(const QPointF& c, const QPointF& q) {
  double a = std::atan2(rd(-q.y(), -c.y()), rd(q.x(), c.x())) * kHalfTurn / M_PI;
  if (a < 0.0)
    a += kFullTurn;
  return a;
}

// Sign of the cross product of the two radii to b and e; a zero, as when the chord is a diameter,
// counts as true.
bool arcSide(const QPointF& b, const QPointF& e, const QPointF& c) {
  return rd(b.x(), c.x()) * rd(e.y(), c.y()) - rd(e.x(), c.x()) * rd(b.y(), c.y()) >= 0.0;
}

// The same end point reached in the opposite direction: 270 becomes -90, and -90 becomes 270.
double otherWayRound(double sweep) {
  return (kFullTurn - std::fabs(sweep)) * (sweep >= 0.0 ? -1.0 : 1.0);
}

bool isFinite(const QRectF& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
         std::isfinite(r.height());
}

// Types 0 and 1 want the long way, 2 and 3 the short one, and flag tells the circles apart.
// Exactly 180 degrees passes both length tests, and a sweep that is not a number passes none.
bool passes(int raiseType, const CGEffectMoveArc::ArcCandidate& c) {
  const double s = std::fabs(c.sweep);
  switch (raiseType) {
    case 0:
      return s >= kHalfTurn && c.flag;
    case 1:
      return s >= kHalfTurn && !c.flag;
    case 2:
      return s <= kHalfTurn && !c.flag;
    case 3:
      return s <= kHalfTurn && c.flag;
    default:
      return false;
  }
}

}  // namespace

CGEffectMoveArc::CGEffectMoveArc() {
  name = QStringLiteral("move_arc");
}

CGEffectMoveArc::~CGEffectMoveArc() = default;

void CGEffectMoveArc::InitArgs(const QJsonObject& keyframe) {
  CGEffectMove::InitArgs(keyframe);
  radius = keyframe.value(QStringLiteral("move_arc_radius")).toDouble();
  raiseType = keyframe.value(QStringLiteral("move_arc_raised")).toInt();
  buildPath();
}

void CGEffectMoveArc::buildPath() {
  circleCentres(begin, end, radius, &centre1, &centre2);
  const double a1s = pointAngle(centre1, begin);
  double a1e = pointAngle(centre1, end);
  const double a2s = pointAngle(centre2, begin);
  double a2e = pointAngle(centre2, end);
  // An end at angle 0 counts as 360, so from a start of 90 the direct sweep is 270 rather than
  // -90.
  if (a1e == 0.0)
    a1e = kFullTurn;
  if (a2e == 0.0)
    a2e = kFullTurn;
  const bool side = arcSide(begin, end, centre1);

  const QRectF square1(centre1.x() - radius, centre1.y() - radius, 2.0 * radius, 2.0 * radius);
  const QRectF square2(centre2.x() - radius, centre2.y() - radius, 2.0 * radius, 2.0 * radius);
  const double s1 = a1e - a1s;
  const double s2 = a2e - a2s;
  // The order decides ties, as the first match wins. For (0, 0) to (6, 0) with radius 5, side is
  // true and type 2 takes the first entry: start 126.87, sweep -73.74, over the top at (3, -1).
  const ArcCandidate candidates[] = {
      {a1s, s1, square1, !side},
      {a1s, otherWayRound(s1), square1, !side},
      {a2s, otherWayRound(s2), square2, side},
      {a2s, s2, square2, side},
  };
  arc = ArcCandidate();
  for (const ArcCandidate& c : candidates) {
    if (passes(raiseType, c)) {
      arc = c;
      break;
    }
  }
  // A radius or chord beyond what a double can square leaves circles at
  // infinity; like a circle that cannot be drawn, that is no arc.
  if (!isFinite(arc.rect))
    arc = ArcCandidate();

  // The elastic overshoot continues along the same circle past end.
  if (curve == OutElastic) {
    // The stored arc becomes twice as long and progress is halved, so an eased 1 still lands on
    // end. A doubled arc may not exceed a full circle, so a sweep of 270 becomes 360 with scale
    // 0.75.
    progressScale = 0.5;
    if (std::fabs(arc.sweep) > kHalfTurn) {
      progressScale = std::fabs(arc.sweep) / kFullTurn;
      arc.sweep = arc.sweep < 0.0 ? -kHalfTurn : kHalfTurn;
    }
    arc.sweep *= 2.0;
  }
}

QPointF CGEffectMoveArc::pointAtPercent(double p) const {
  if (arc.rect.isNull())
    return QPointF();
  const double angle = qDegreesToRadians(arc.start + arc.sweep * p);
  const QPointF c = arc.rect.center();
  return QPointF(c.x() + arc.rect.width() / 2.0 * std::cos(angle),
                 c.y() - arc.rect.height() / 2.0 * std::sin(angle));
}

void CGEffectMoveArc::GetMovePos(ZnCG_NS::ZnCGItemTransform& record, double t) {
  double p = Ease(t) * progressScale;
  // One step of wrapping brings an overshoot back onto the arc; on a full circle this is the same
  // point. Exactly 1 is left alone so that the arc's last point can be reached.
  if (p > 1.0) {
    p -= 1.0;
  } else if (p < 0.0) {
    p += 1.0;
  }
  record.displayRect.moveCenter(pointAtPercent(p));
}
