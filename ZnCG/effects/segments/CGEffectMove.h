#pragma once

#include "CGEffectBase.h"

#include <QPointF>

// Moves the centre of the record's target rectangle from begin to end,
// keeping its size. Positions are page pixels, y pointing down.
class ZNCG_EXPORT CGEffectMove : public CGEffectBase {
 public:
  ~CGEffectMove() override;
  ZnCG_NS::ZnCGItemImage DoEffect(ZnCG_NS::ZnCGItemImage record) override;
  void InitArgs(const QJsonObject& keyframe) override;
  virtual ZnCG_NS::ZnCGItemImage GetMovePos(ZnCG_NS::ZnCGItemImage record, double t) = 0;

 protected:
  CGEffectMove() = default;

  QPointF begin;
  QPointF end;
};
