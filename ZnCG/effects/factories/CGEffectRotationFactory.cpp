/*
 * Accepts only "rotation" keyframes of type rotation_0; BuildSegments walks the array and
 * initialises what is made here.
 */
#include "CGEffectRotationFactory.h"

#include "effects/segments/CGEffectRotation.h"
#include "EffectKeyframes.h"

void CGEffectRotationFactory::CreatRotation(QVector<CGEffectBase*>& segments,
                                            EffectArgWrapper& args) {
  ZnEffect::BuildSegments(segments, args, QStringLiteral("rotation"),
                          [](const QJsonObject& keyframe) -> CGEffectBase* {
                            if (keyframe.value(QStringLiteral("rotation_type")).toString() !=
                                QLatin1String("rotation_0"))
                              return nullptr;
                            // Returned uninitialised: BuildSegments reads the keys into it before
                            // adding it to the list.
                            return new CGEffectRotation;
                          });
}
