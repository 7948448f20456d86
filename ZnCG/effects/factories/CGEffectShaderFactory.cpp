/*
 * Makes at most one shader segment, without BuildSegments because the value is an object, not an
 * array.
 */
#include "CGEffectShaderFactory.h"

#include "EffectArgWrapper.h"
#include "effects/EffectNumbers.h"
#include "effects/segments/CGEffectShader.h"

#include <QJsonObject>

void CGEffectShaderFactory::CreatShader(QVector<CGEffectBase*>& segments, EffectArgWrapper& args) {
  if (!args.args)
    return;
  const QJsonValue value = args.args->value(QStringLiteral("shader"));
  if (!value.isObject())
    return;
  // A copy, so the duration inserted below does not end up in the working copy that is saved with
  // the animation.
  QJsonObject keyframe = value.toObject();
  // The whole animation, whatever "percent" says; no easing keys are read.
  keyframe.insert(QStringLiteral("this_dur"), ZnEffect::TruncToInt(args.duration));
  auto* shader = new CGEffectShader;
  shader->InitArgs(keyframe);
  shader->LoadParticleTexture(args.device);
  segments.append(shader);
}
