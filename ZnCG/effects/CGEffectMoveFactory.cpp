/*
 * Leaves the segment list as it came, adding no move segment.
 */
#include "CGEffectMoveFactory.h"

#include "CGEffectBase.h"
#include "EffectArgWrapper.h"

void CGEffectMoveFactory::CreatMove(QVector<CGEffectBase*>& segments, EffectArgWrapper& args) {
  Q_UNUSED(segments);
  Q_UNUSED(args);
}
