#pragma once

#include "CGEffectMove.h"

// A straight move with separate easing of x (the base curve) and y.
class ZNCG_EXPORT CGEffectMoveDirect : public CGEffectMove {
 public:
  CGEffectMoveDirect();
  ~CGEffectMoveDirect() override;
  void InitArgs(const QJsonObject& keyframe) override;
  void GetMovePos(ZnCG_NS::ZnCGItemTransform& record, double t) override;

 private:
  Type yCurve = Linear;
  double yAmplitude = 0.0;
  double yPeriod = 0.0;
};
