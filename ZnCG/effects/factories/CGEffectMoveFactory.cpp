/*
 * Picks the segment class for a "move" keyframe by its move_type and leaves the walk and
 * initialisation to BuildSegments.
 */
#include "CGEffectMoveFactory.h"

#include "effects/segments/CGEffectMoveArc.h"
#include "effects/segments/CGEffectMoveDirect.h"
#include "EffectKeyframes.h"

void CGEffectMoveFactory::CreatMove(QVector<CGEffectBase*>& segments, EffectArgWrapper& args) {
  ZnEffect::BuildSegments(
      segments, args, QStringLiteral("move"), [](const QJsonObject& keyframe) -> CGEffectBase* {
        const QString type = keyframe.value(QStringLiteral("move_type")).toString();
        if (type == QLatin1String("move_direct"))
          return new CGEffectMoveDirect;
        if (type == QLatin1String("move_arc"))
          return new CGEffectMoveArc;
        // A skipped keyframe takes no time, so the segments after it start earlier.
        return nullptr;
      });
}
