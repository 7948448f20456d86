#pragma once

#include "CGEffectBase.h"

// Turns the layer by begin + change x easing, added to the record's angle.
class ZNCG_EXPORT CGEffectRotation : public CGEffectBase {
 public:
  CGEffectRotation();
  ~CGEffectRotation() override;
  void Apply(ZnCG_NS::ZnCGItemTransform& record) override;
  void InitArgs(const QJsonObject& keyframe) override;

 private:
  int begin = 0;   // degrees
  int change = 0;  // degrees
  bool smooth = false;
};
