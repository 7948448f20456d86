#pragma once

#include "ZnCG_global.h"

#include <QVector>

class CGEffectBase;
struct EffectArgWrapper;

// Turns the "morph" keyframes of an animation's working copy into segments.
class ZNCG_EXPORT CGEffectMorphFactory {
 public:
  static void CreatMorph(QVector<CGEffectBase*>& segments, EffectArgWrapper& args);
};
