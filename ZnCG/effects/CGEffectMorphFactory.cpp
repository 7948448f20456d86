/*
 * Leaves the segment list as it came, adding no morph segment.
 */
#include "CGEffectMorphFactory.h"

#include "CGEffectBase.h"
#include "EffectArgWrapper.h"

void CGEffectMorphFactory::CreatMorph(QVector<CGEffectBase*>& segments, EffectArgWrapper& args) {
  Q_UNUSED(segments);
  Q_UNUSED(args);
}
