#include "CGEffectMorphFactory.h"

#include "effects/segments/CGEffectMorphSize.h"
#include "EffectKeyframes.h"

void CGEffectMorphFactory::CreatMorph(QVector<CGEffectBase*>& segments, EffectArgWrapper& args) {
  // Only size morphs have a segment; shakes are kept in the data but not played.
  ZnEffect::BuildSegments(
      segments, args, QStringLiteral("morph"), [](const QJsonObject& keyframe) -> CGEffectBase* {
        if (keyframe.value(QStringLiteral("morph_type")).toString() != QLatin1String("morph_size"))
          return nullptr;
        return new CGEffectMorphSize;
      });
}
