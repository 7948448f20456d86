#pragma once

#include "CGEffectBase.h"

// Scales the target rectangle about its centre from begin to end percent.
class ZNCG_EXPORT CGEffectMorphSize : public CGEffectBase {
 public:
  CGEffectMorphSize();
  ~CGEffectMorphSize() override;
  void Apply(ZnCG_NS::ZnCGItemTransform& record) override;
  void InitArgs(const QJsonObject& keyframe) override;

 private:
  double begin = 0.0;  // size percent
  double end = 0.0;
};
