#pragma once

#include "ZnCG_global.h"

#include <QVector>

class CGEffectBase;
struct EffectArgWrapper;

// Turns the "shader" object of an animation's working copy into its one
// shader segment, spanning the whole animation.
class ZNCG_EXPORT CGEffectShaderFactory {
 public:
  static void CreatShader(QVector<CGEffectBase*>& segments, EffectArgWrapper& args);
};
