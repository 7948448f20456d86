#pragma once

#include "ZnCG_global.h"

#include <QVector>

class CGEffectBase;
struct EffectArgWrapper;

// Turns the "move" keyframes of an animation's working copy into segments.
class ZNCG_EXPORT CGEffectMoveFactory {
 public:
  static void CreatMove(QVector<CGEffectBase*>& segments, EffectArgWrapper& args);
};
