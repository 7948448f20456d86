#pragma once

#include "ZnCG_global.h"

#include <QVector>

class CGEffectBase;
struct EffectArgWrapper;

// Turns the "rotation" keyframes of an animation's working copy into segments.
class ZNCG_EXPORT CGEffectRotationFactory {
 public:
  static void CreatRotation(QVector<CGEffectBase*>& segments, EffectArgWrapper& args);
};
