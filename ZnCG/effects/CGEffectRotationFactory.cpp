/*
 * Leaves the segment list as it came, adding no rotation segment.
 */
#include "CGEffectRotationFactory.h"

#include "CGEffectBase.h"
#include "EffectArgWrapper.h"

void CGEffectRotationFactory::CreatRotation(QVector<CGEffectBase*>& segments, EffectArgWrapper& args) {
  Q_UNUSED(segments);
  Q_UNUSED(args);
}
