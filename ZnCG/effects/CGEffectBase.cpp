/*
 * Reads the shared easing keys before the kind's own InitArgs runs, so an override can already use
 * them; absent keys read as 0.
 */
#include "CGEffectBase.h"

CGEffectBase::~CGEffectBase() = default;

void CGEffectBase::InitCommonArgs(const QJsonObject& keyframe) {
  curve = Type(keyframe.value(QStringLiteral("effect_curve")).toInt());
  amplitude = keyframe.value(QStringLiteral("effect_amplitude")).toDouble();
  period = keyframe.value(QStringLiteral("effect_period")).toDouble();
  InitArgs(keyframe);
}

double CGEffectBase::Ease(double t) const { return t; }
