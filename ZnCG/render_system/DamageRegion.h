#pragma once

#include "ZnCG_global.h"

#include <QRect>
#include <QVector>

namespace ZnCG_NS {

// The parts of a picture that changed, as a few rectangles that never meet:
// a rectangle that meets or touches another joins it into their bounding
// rectangle, and past kMaxRects they all join into one. Drawing them again
// redraws at least what changed.
class ZNCG_EXPORT DamageRegion {
 public:
  static constexpr int kMaxRects = 8;

  DamageRegion() = default;
  explicit DamageRegion(const QRect& rect) { Add(rect); }

  void Add(const QRect& rect);
  void Add(const DamageRegion& other);
  void Clear() { rects_.clear(); }
  bool IsEmpty() const { return rects_.isEmpty(); }
  const QVector<QRect>& Rects() const { return rects_; }
  QRect Bounds() const;
  // Whether one of the rectangles holds the whole of rect.
  bool Contains(const QRect& rect) const;
  // The rectangles cut to bounds.
  DamageRegion Intersected(const QRect& bounds) const;

 private:
  QVector<QRect> rects_;
};

}  // namespace ZnCG_NS
