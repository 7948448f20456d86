/*
 * Supplies the progress and easing arithmetic that segment kinds build on. InitCommonArgs prepares
 * a segment; after that a kind can pass Progress through Ease to get the share of its change to
 * apply. Neither step clamps, so a time past the segment's length gives a value above 1.
 */
#include "CGEffectBase.h"

#include "effects/EffectNumbers.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

double outElastic(double t, double a, double p) {
  if (t == 0.0)
    return 0.0;
  if (t == 1.0)
    return 1.0;
  double amp = a;
  double s = 0.0;
  // asin(1 / a) has no value for a below 1, so such amplitudes, a missing key's 0 included, become
  // 1 with a shift of a quarter period.
  if (1.0 > a) {
    amp = 1.0;
    s = p * 0.25;
  } else {
    s = std::asin(1.0 / a) * p / kTwoPi;
  }
  return amp * std::pow(2.0, -10.0 * t) * std::sin((t - s) * kTwoPi / p) + 1.0;
}

double outBounce(double t, double a) {
  if (t == 1.0)
    return 1.0;
  if (t < 4.0 / 11.0)
    return 7.5625 * t * t;
  if (t < 8.0 / 11.0) {
    const double u = t - 6.0 / 11.0;
    // The amplitude scales the depth of each dip: at u = 0 the value is 0.75 for a = 1, 0.875 for
    // a = 0.5, and a flat 1 for a = 0.
    return 1.0 - a * (1.0 - (7.5625 * u * u + 0.75));
  }
  if (t < 10.0 / 11.0) {
    const double u = t - 9.0 / 11.0;
    return 1.0 - a * (1.0 - (7.5625 * u * u + 0.9375));
  }
  const double u = t - 21.0 / 22.0;
  return 1.0 - a * (1.0 - (7.5625 * u * u + 0.984375));
}

}  // namespace

CGEffectBase::~CGEffectBase() = default;

void CGEffectBase::InitCommonArgs(const QJsonObject& keyframe) {
  curve = Type(keyframe.value(QStringLiteral("effect_curve")).toInt());
  amplitude = keyframe.value(QStringLiteral("effect_amplitude")).toDouble();
  period = keyframe.value(QStringLiteral("effect_period")).toDouble();
  // Comes last because a kind may use the easing fields while reading its own keys, as the arc
  // move does with curve.
  InitArgs(keyframe);
}

double CGEffectBase::Ease(double t) const {
  return EaseCurve(t, curve, amplitude, period);
}

double CGEffectBase::EaseCurve(double t, int curve, double amplitude, double period) {
  switch (curve) {
    case InQuad:
      return t * t;
    case OutElastic:
      return outElastic(t, amplitude, period == 0.0 ? kDefaultElasticPeriod : period);
    case OutBounce:
      return outBounce(t, amplitude);
    default:
      return t;
  }
}

int CGEffectBase::ReadDuration(const QJsonObject& keyframe) {
  return ZnEffect::TruncToInt(keyframe.value(QStringLiteral("this_dur")).toDouble());
}

double CGEffectBase::Progress(const ZnCG_NS::ZnCGItemTransform& record) const {
  if (this_dur == 0)
    return 1.0;
  return double(record.time) / double(this_dur);
}
