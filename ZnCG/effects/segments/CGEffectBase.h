#pragma once

#include "ZnCGNamespace.h"
#include "ZnCG_global.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// One keyframe segment of one effect kind. The record handed to it carries
// the milliseconds elapsed inside this segment (0 to its length).
// An animation holds its segments shared, so that a post-draw callback can
// keep its segment alive after a rebuild.
class ZNCG_EXPORT CGEffectBase : public std::enable_shared_from_this<CGEffectBase> {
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
  // The segment's change, made in place on the record's transform values.
  virtual void Apply(ZnCG_NS::ZnCGItemTransform& values) = 0;
  // The whole record: a kind that draws something of its own after the
  // layer (particles) also sets the record's post-draw callback here.
  virtual void ApplyToRecord(ZnCG_NS::ZnCGItemImage& record) { Apply(record); }
  // The record with the segment applied, for callers that hold it by value.
  ZnCG_NS::ZnCGItemImage DoEffect(ZnCG_NS::ZnCGItemImage record) {
    ApplyToRecord(record);
    return record;
  }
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
  double Progress(const ZnCG_NS::ZnCGItemTransform& record) const;

  int this_dur = 0;  // ms
  QString name;
  Type curve = Linear;
  double amplitude = 0.0;
  double period = 0.0;
};
