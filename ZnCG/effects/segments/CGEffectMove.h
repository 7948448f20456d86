#pragma once

#include "CGEffectBase.h"

#include <QPointF>

// Moves the centre of the record's target rectangle from begin to end,
// keeping its size. Positions are page pixels, y pointing down.
class ZNCG_EXPORT CGEffectMove : public CGEffectBase {
 public:
  ~CGEffectMove() override;
  void Apply(ZnCG_NS::ZnCGItemTransform& record) override;
  void InitArgs(const QJsonObject& keyframe) override;
  virtual void GetMovePos(ZnCG_NS::ZnCGItemTransform& record, double t) = 0;

 protected:
  CGEffectMove() = default;

  QPointF begin;
  QPointF end;
};
