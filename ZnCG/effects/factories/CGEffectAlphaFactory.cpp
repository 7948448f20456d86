#include "CGEffectAlphaFactory.h"

#include "effects/segments/CGEffectAlpha.h"
#include "EffectKeyframes.h"

void CGEffectAlphaFactory::CreatAlpha(QVector<CGEffectBase*>& segments, EffectArgWrapper& args) {
  // Every element makes a segment, whatever its "alpha_type".
  ZnEffect::BuildSegments(segments, args, QStringLiteral("alpha"),
                          [](const QJsonObject&) -> CGEffectBase* { return new CGEffectAlpha; });
}
