#pragma once

#include "CGEffectBase.h"

// Scales the target rectangle about its centre from begin to end percent.
class ZNCG_EXPORT CGEffectMorphSize : public CGEffectBase {
 public:
  CGEffectMorphSize();
  ~CGEffectMorphSize() override;
  ZnCG_NS::ZnCGItemImage DoEffect(ZnCG_NS::ZnCGItemImage record) override;
  void InitArgs(const QJsonObject& keyframe) override;

 private:
  double begin = 0.0;  // size percent
  double end = 0.0;
};
