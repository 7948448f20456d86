/*
 * Leaves the segment list as it came, adding no alpha segment.
 */
#include "CGEffectAlphaFactory.h"

#include "CGEffectBase.h"
#include "EffectArgWrapper.h"

void CGEffectAlphaFactory::CreatAlpha(QVector<CGEffectBase*>& segments, EffectArgWrapper& args) {
  Q_UNUSED(segments);
  Q_UNUSED(args);
}
