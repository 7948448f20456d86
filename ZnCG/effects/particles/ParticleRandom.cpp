#include "ParticleRandom.h"

#include <atomic>

namespace {

// Atomic so that pages drawn on different threads never race on the seed;
// one thread alone sees exactly the documented sequence.
std::atomic<quint32> seed{ParticleRandom::kInitialSeed};

}  // namespace

float ParticleRandom::Next() {
  quint32 current = seed.load(std::memory_order_relaxed);
  quint32 next = 0;
  do {
    next = current * kMultiplier + kIncrement;
  } while (!seed.compare_exchange_weak(current, next, std::memory_order_relaxed));
  return Unit(next);
}

float ParticleRandom::Range(float a, float b) {
  return a + (b - a) * Next();
}

quint32 ParticleRandom::Seed() {
  return seed.load(std::memory_order_relaxed);
}
