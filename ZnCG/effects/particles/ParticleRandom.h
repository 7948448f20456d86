#pragma once

#include "ZnCG_global.h"

#include <QtGlobal>

// The one random sequence that every particle emitter of the process draws
// from. It starts at the same seed in every run, so a run of a page shows
// the same particles each time.
class ZNCG_EXPORT ParticleRandom {
 public:
  static constexpr quint32 kInitialSeed = 12345u;
  static constexpr quint32 kMultiplier = 214013u;
  static constexpr quint32 kIncrement = 2531011u;

  // Advances the seed and yields Unit of the new seed.
  static float Next();
  // (seed >> 16) x (1 / 65535) in single precision: 0 to 1 inclusive.
  static float Unit(quint32 seed) { return float(seed >> 16) * (1.0f / 65535.0f); }
  // A draw in [a, b]: a + (b - a) x Next().
  static float Range(float a, float b);
  // The current seed, for checking where a sequence stands.
  static quint32 Seed();
};
