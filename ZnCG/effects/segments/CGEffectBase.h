#pragma once

#include "ZnCGNamespace.h"
#include "ZnCG_global.h"

#include <QJsonObject>
#include <QString>

// One keyframe segment of one effect kind. The record handed to DoEffect
// carries the milliseconds elapsed inside this segment (0 to its length).
class ZNCG_EXPORT CGEffectBase {
 public:
  // Easing codes, numbered like QEasingCurve's types; any other code is linear
  // (stored files may hold any int, so the type spans them all).
  enum Type : int { Linear = 0, InQuad = 1, OutElastic = 30, OutBounce = 38 };

  // An elastic period of 0 divides by zero; this one stands in for it.
  static constexpr double kDefaultElasticPeriod = 0.3;

  CGEffectBase() = default;
  CGEffectBase(const CGEffectBase&) = delete;
  CGEffectBase& operator=(const CGEffectBase&) = delete;
  virtual ~CGEffectBase();
  virtual ZnCG_NS::ZnCGItemImage DoEffect(ZnCG_NS::ZnCGItemImage record) = 0;
  virtual void InitArgs(const QJsonObject& keyframe) = 0;

  // Reads the easing keys, then the kind's own keys.
  void InitCommonArgs(const QJsonObject& keyframe);
  double Ease(double t) const;

  // The easing function of any curve; t is not clamped.
  static double EaseCurve(double t, int curve, double amplitude, double period);

  int GetDuration() const { return this_dur; }
  QString GetName() const { return name; }

 protected:
  // "this_dur" as a double truncated toward zero.
  static int ReadDuration(const QJsonObject& keyframe);
  // Segment progress time / this_dur; a segment of no length is at its end.
  double Progress(const ZnCG_NS::ZnCGItemImage& record) const;

  int this_dur = 0;  // ms
  QString name;
  Type curve = Linear;
  double amplitude = 0.0;
  double period = 0.0;
};
