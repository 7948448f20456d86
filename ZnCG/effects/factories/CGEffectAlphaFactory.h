#pragma once

#include "ZnCG_global.h"

#include <QVector>

class CGEffectBase;
struct EffectArgWrapper;

// Turns the "alpha" keyframes of an animation's working copy into segments.
class ZNCG_EXPORT CGEffectAlphaFactory {
 public:
  static void CreatAlpha(QVector<CGEffectBase*>& segments, EffectArgWrapper& args);
};
