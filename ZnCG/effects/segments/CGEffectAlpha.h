#pragma once

#include "CGEffectBase.h"

// Transparency over a segment: a saw-tooth, or with smooth a ping-pong,
// between 0 and the range, multiplied into the record's opacity.
class ZNCG_EXPORT CGEffectAlpha : public CGEffectBase {
 public:
  CGEffectAlpha();
  ~CGEffectAlpha() override;
  void Apply(ZnCG_NS::ZnCGItemTransform& record) override;
  void InitArgs(const QJsonObject& keyframe) override;

  // Transparency percent at easing value e.
  double Transparency(double e) const;

 private:
  int begin = 0;
  int change = 0;
  bool smooth = false;
  int max = 0;
  int min = 0;
  int range = 0;
};
