#pragma once

#include "CGEffectMove.h"

#include <QRectF>

// A move along an arc of a circle of the given radius through begin and end;
// the raise type picks one of the four arcs (long or short, either side).
class ZNCG_EXPORT CGEffectMoveArc : public CGEffectMove {
 public:
  // One way round one of the two circles from begin to end.
  struct ArcCandidate {
    double start = 0.0;  // degrees, y up
    double sweep = 0.0;  // degrees, counter-clockwise on screen
    QRectF rect;         // the circle's bounding square; null: no arc
    bool flag = true;
  };

  CGEffectMoveArc();
  ~CGEffectMoveArc() override;
  void InitArgs(const QJsonObject& keyframe) override;
  void GetMovePos(ZnCG_NS::ZnCGItemTransform& record, double t) override;

  const ArcCandidate& GetArc() const { return arc; }
  double GetProgressScale() const { return progressScale; }

 private:
  void buildPath();
  // The point at fraction p of the arc's length; (0, 0) without an arc.
  QPointF pointAtPercent(double p) const;

  double radius = 0.0;
  int raiseType = 0;
  ArcCandidate arc;
  QPointF centre1;
  QPointF centre2;
  double progressScale = 1.0;
};
