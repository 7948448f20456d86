/*
 * Fades a record by a transparency percent worked out from its progress. Apply runs Progress, Ease
 * and Transparency in that order on the values InitArgs read.
 */
#include "CGEffectAlpha.h"

#include "effects/EffectNumbers.h"

#include <cmath>

CGEffectAlpha::CGEffectAlpha() {
  name = QStringLiteral("alpha");
}

CGEffectAlpha::~CGEffectAlpha() = default;

void CGEffectAlpha::InitArgs(const QJsonObject& keyframe) {
  begin = keyframe.value(QStringLiteral("alpha_begin")).toInt();
  change = ZnEffect::TruncToInt(keyframe.value(QStringLiteral("alpha_changevalue")).toDouble());
  smooth = keyframe.value(QStringLiteral("alpha_changesmooth")).toBool();
  max = keyframe.value(QStringLiteral("alpha_max")).toInt();
  min = keyframe.value(QStringLiteral("alpha_min")).toInt();
  range = max - min;
  this_dur = ReadDuration(keyframe);
}

double CGEffectAlpha::Transparency(double e) const {
  const double m = smooth ? 2.0 * range : double(range);
  // A range of no width has nothing to wrap into: hold the begin value.
  if (change == 0 || m == 0.0)
    return begin;
  // fmod keeps the sign, so fabs folds negatives up. With range 100, begin 20, change 150 and e 1,
  // 170 wraps to 70, or with smooth folds back to 200 - 170 = 30.
  double v = std::fabs(std::fmod(begin + change * e, m));
  if (smooth && v > range)
    v = m - v;
  return v;
}

void CGEffectAlpha::Apply(ZnCG_NS::ZnCGItemTransform& record) {
  const double v = Transparency(Ease(Progress(record)));
  // Fades stack by multiplying: 25 percent leaves 0.75 of the opacity already there.
  record.opacity *= 1.0 - v / 100.0;
}
