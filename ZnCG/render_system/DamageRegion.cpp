/*
 * Keeps changed areas as separate rectangles by merging as each one is added; every way in ends in
 * the single-rectangle Add, so cutting to bounds merges again and drops empty pieces as well.
 */
#include "DamageRegion.h"

namespace ZnCG_NS {

void DamageRegion::Add(const QRect& rect) {
  if (rect.isEmpty())
    return;
  QRect joined = rect;
  // Rectangles that meet or touch the new one join it; what they join may
  // then meet others.
  for (int i = 0; i < rects_.size();) {
    // Grown by one pixel so that neighbours count: columns 0 to 9 and 10 to 19 share none, yet
    // join.
    if (rects_[i].adjusted(-1, -1, 1, 1).intersects(joined)) {
      joined |= rects_.takeAt(i);
      i = 0;
      continue;
    }
    ++i;
  }
  rects_.append(joined);
  if (rects_.size() > kMaxRects) {
    const QRect all = Bounds();
    rects_ = {all};
  }
}

void DamageRegion::Add(const DamageRegion& other) {
  for (const QRect& rect : other.rects_)
    Add(rect);
}

QRect DamageRegion::Bounds() const {
  QRect bounds;
  for (const QRect& rect : rects_)
    bounds |= rect;
  return bounds;
}

bool DamageRegion::Contains(const QRect& rect) const {
  for (const QRect& r : rects_) {
    if (r.contains(rect))
      return true;
  }
  return false;
}

DamageRegion DamageRegion::Intersected(const QRect& bounds) const {
  DamageRegion cut;
  for (const QRect& rect : rects_)
    cut.Add(rect.intersected(bounds));
  return cut;
}

}  // namespace ZnCG_NS
