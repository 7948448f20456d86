/*
 * Moves the centre between two points with x and y eased separately from the same time fraction.
 * Different curves bend the path, while equal ones keep it straight.
 */
#include "CGEffectMoveDirect.h"

#include "effects/EffectNumbers.h"

CGEffectMoveDirect::CGEffectMoveDirect() {
  name = QStringLiteral("move_direct");
}

CGEffectMoveDirect::~CGEffectMoveDirect() = default;

void CGEffectMoveDirect::InitArgs(const QJsonObject& keyframe) {
  CGEffectMove::InitArgs(keyframe);
  yCurve = Type(keyframe.value(QStringLiteral("move_y_curve")).toInt());
  yAmplitude = keyframe.value(QStringLiteral("move_y_amplitude")).toDouble();
  yPeriod = keyframe.value(QStringLiteral("move_y_period")).toDouble();
}

void CGEffectMoveDirect::GetMovePos(ZnCG_NS::ZnCGItemTransform& record, double t) {
  const double ex = Ease(t);
  const double ey = EaseCurve(t, yCurve, yAmplitude, yPeriod);
  // Whole pixels of displacement: fractions are dropped.
  const int dx = ZnEffect::TruncToInt(end.x() - begin.x());
  // The truncated distance also sets the resting place: from 0 to 10.7 the move covers 10 and
  // stops there, not at 10.7.
  const int dy = ZnEffect::TruncToInt(end.y() - begin.y());
  record.displayRect.moveCenter(QPointF(begin.x() + dx * ex, begin.y() + dy * ey));
}
