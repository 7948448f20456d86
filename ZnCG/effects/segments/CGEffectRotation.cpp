/*
 * Adds an eased turn to the angle the record already carries, so rotations applied one after
 * another add up.
 */
#include "CGEffectRotation.h"

#include <cmath>

CGEffectRotation::CGEffectRotation() {
  name = QStringLiteral("rotation");
}

CGEffectRotation::~CGEffectRotation() = default;

void CGEffectRotation::InitArgs(const QJsonObject& keyframe) {
  begin = keyframe.value(QStringLiteral("rotation_begin")).toInt();
  change = keyframe.value(QStringLiteral("rotation_changevalue")).toInt();
  smooth = keyframe.value(QStringLiteral("rotation_changesmooth")).toBool();
  this_dur = ReadDuration(keyframe);
}

void CGEffectRotation::Apply(ZnCG_NS::ZnCGItemTransform& record) {
  // fmod keeps the sign: 350 plus a turn of 20 gives 10, while -370 gives -10.
  record.angle = std::fmod(begin + change * Ease(Progress(record)) + record.angle, 360.0);
}
