#pragma once

#include "../ZnCGNamespace.h"
#include "../ZnCG_global.h"

#include <QJsonObject>
#include <QString>

// One keyframe segment of one effect kind. The record handed to DoEffect
// carries the milliseconds elapsed inside this segment.
class ZNCG_EXPORT CGEffectBase {
 public:
  // Easing codes, numbered like QEasingCurve's types.
  enum Type { Linear = 0, InQuad = 1, OutElastic = 30, OutBounce = 38 };

  CGEffectBase() = default;
  CGEffectBase(const CGEffectBase&) = delete;
  CGEffectBase& operator=(const CGEffectBase&) = delete;
  virtual ~CGEffectBase();
  virtual ZnCG_NS::ZnCGItemImage DoEffect(ZnCG_NS::ZnCGItemImage record) = 0;
  virtual void InitArgs(const QJsonObject& keyframe) = 0;

  // Reads the easing keys, then the kind's own keys.
  void InitCommonArgs(const QJsonObject& keyframe);
  double Ease(double t) const;

  int GetDuration() const { return this_dur; }
  QString GetName() const { return name; }
  Type GetCurve() const { return curve; }

 protected:
  int this_dur = 0;  // ms
  QString name;
  Type curve = Linear;
  double amplitude = 0.0;
  double period = 0.0;
};
