#pragma once

#include <QtGlobal>

#include <cmath>
#include <limits>

// Conversions toward zero that stay defined for any value a file can hold:
// out-of-range values saturate and NaN becomes 0.
namespace ZnEffect {

template <typename Int>
inline Int TruncTo(double v) {
  if (std::isnan(v))
    return 0;
  constexpr double lo = double(std::numeric_limits<Int>::min());
  constexpr double hi = double(std::numeric_limits<Int>::max());
  if (v <= lo)
    return std::numeric_limits<Int>::min();
  if (v >= hi)
    return std::numeric_limits<Int>::max();
  return Int(v);
}

// Rounds halves upward as qRound64 does, saturating likewise.
inline qint64 RoundToInt64(double v) {
  if (std::isnan(v))
    return 0;
  if (v <= -9.2e18)
    return std::numeric_limits<qint64>::min();
  if (v >= 9.2e18)
    return std::numeric_limits<qint64>::max();
  return qRound64(v);
}

inline int TruncToInt(double v) {
  return TruncTo<int>(v);
}
inline qint64 TruncToInt64(double v) {
  return TruncTo<qint64>(v);
}

}  // namespace ZnEffect
