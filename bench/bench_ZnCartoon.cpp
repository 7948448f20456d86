// Cost of one frame of a keyframe animation: ZnCartoon::GetEffect with 10
// segments of each kind (direct and arc moves, transparency, rotation,
// size), played forward at 17 ms per frame, against the same call on an
// animation without segments (the time mapping alone). Prints the median
// cost per call over several rounds, the ratio, and the heap allocations
// made inside the measured calls.
#include "effects/ZnCartoon.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Raised by the replaced operator new below, on whichever thread allocates; measure() takes
// differences of it.
std::atomic<long long> g_allocations{0};

constexpr int kSegmentsPerKind = 10;
constexpr float kDurationS = 10.0f;
constexpr qint64 kFrameMs = 17;
constexpr int kCallsPerRound = 20000;
constexpr int kRounds = 15;
const QRectF kLayer(100, 200, 400, 100);

QJsonObject keyframeEffect() {
  QJsonArray moves, alphas, rotations, morphs;
  // Ten segments of 0.1 each fill the whole duration for every kind.
  const double share = 1.0 / kSegmentsPerKind;
  for (int i = 0; i < kSegmentsPerKind; ++i) {
    // Odd segments are arcs and even ones direct, five of each. The curve follows another rhythm:
    // 30 for segments 0, 3, 6 and 9, and 38 for the rest.
    const bool arc = i % 2 == 1;
    QJsonObject m{{"percent", share},
                  {"move_type", arc ? "move_arc" : "move_direct"},
                  {"move_b_pos_x", 10.0 * i},
                  {"move_b_pos_y", 0.0},
                  {"move_e_pos_x", 10.0 * i + 100},
                  {"move_e_pos_y", 20.0},
                  {"effect_curve", i % 3 == 0 ? 30 : 38},
                  {"effect_amplitude", 1.0},
                  {"effect_period", 0.3}};
    if (arc) {
      m.insert("move_arc_radius", 80.0);
      // Only odd i arrive here, so the value alternates between 1 and 3.
      m.insert("move_arc_raised", i % 4);
    }
    moves.append(m);
    alphas.append(QJsonObject{{"percent", share},
                              {"alpha_type", "alpha_0"},
                              {"alpha_begin", 0},
                              {"alpha_changevalue", 100},
                              {"alpha_changesmooth", true},
                              {"alpha_max", 100},
                              {"effect_curve", 1}});
    rotations.append(QJsonObject{{"percent", share},
                                 {"rotation_type", "rotation_0"},
                                 {"rotation_begin", 0},
                                 {"rotation_changevalue", 90},
                                 {"effect_curve", 38},
                                 {"effect_amplitude", 1.0}});
    morphs.append(QJsonObject{{"percent", share},
                              {"morph_type", "morph_size"},
                              {"morph_size_begin", 100},
                              {"morph_other_end", 50},
                              {"effect_curve", 30},
                              {"effect_amplitude", 1.0},
                              {"effect_period", 0.3}});
  }
  return QJsonObject{
      {"move", moves}, {"alpha", alphas}, {"rotation", rotations}, {"morph", morphs}};
}

struct Result {
  double medianNs;
  double allocationsPerCall;
};

// Plays the animation in a loop and times whole rounds, because a single call is too short for a
// timer reading of its own. The time carries on from one round to the next.
Result measure(ZnCartoon& cartoon) {
  ZnCG_NS::ZnCGItemImage base;
  base.displayRect = kLayer;
  base.textureRect = kLayer;
  base.opacity = 1.0;
  base.progress = 1.0;
  // Seconds to milliseconds: a total time of 10 s gives a span of 10000.
  const qint64 spanMs = qint64(cartoon.GetTotalTime() * 1000.0f);
  double sink = 0;
  std::vector<double> perCall;
  long long allocations = 0;
  qint64 time = 0;
  for (int round = -1; round < kRounds; ++round) {  // round -1 warms up
    const long long before = g_allocations.load();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kCallsPerRound; ++i) {
      base.time = time;
      const ZnCG_NS::ZnCGItemImage r = cartoon.GetEffect(base);
      sink += r.displayRect.x() + r.opacity + r.angle;
      // The + 1 lets the end time itself be reached and keeps the divisor above zero for an empty
      // span. With a span of 10000, 9996 is followed by 10013 % 10001 = 12, so the next pass
      // samples other times than the first.
      time = (time + kFrameMs) % (spanMs + 1);
    }
    const double ns = double(timer.nsecsElapsed()) / kCallsPerRound;
    if (round >= 0) {
      perCall.push_back(ns);
      allocations += g_allocations.load() - before;
    }
  }
  // Comparing the sum makes the results observable, so the compiler cannot drop the calls being
  // timed.
  if (sink == 42.4242)
    std::puts("");  // keeps the results alive
  std::sort(perCall.begin(), perCall.end());
  // With 15 rounds the median is the sorted entry 7. The allocations are a mean instead, over 15 *
  // 20000 = 300000 calls.
  return {perCall[perCall.size() / 2], double(allocations) / (double(kRounds) * kCallsPerRound)};
}

}  // namespace

// Replaces the global operator for the whole program, which is why it stands outside the unnamed
// namespace. The default array form calls it too. Relaxed order is enough, since only the count
// matters. A size of 0 asks for one byte because malloc(0) may return null, which operator new
// must not.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
// Memory from the malloc above has to go back through free, so both forms of delete are replaced
// together with new.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

int main() {
  ZnCartoon keyframes(kLayer, 0, nullptr);
  keyframes.SetDuration(kDurationS);
  keyframes.SetEffectArgs(keyframeEffect());
  // Same layer and duration as the first animation but no effect arguments, so the difference
  // between the two results is the cost of the segments.
  ZnCartoon bare(kLayer, 0, nullptr);
  bare.SetDuration(kDurationS);

  const Result withSegments = measure(keyframes);
  const Result baseline = measure(bare);
  std::printf(
      "GetEffect, %d segments of each of 4 kinds: median %.3f us per call, %.3f allocations per "
      "call\n",
      kSegmentsPerKind, withSegments.medianNs / 1000.0, withSegments.allocationsPerCall);
  std::printf(
      "GetEffect, no segments (time mapping only):  median %.3f us per call, %.3f allocations per "
      "call\n",
      baseline.medianNs / 1000.0, baseline.allocationsPerCall);
  std::printf("ratio keyframe / time mapping only: %.2f\n",
              withSegments.medianNs / baseline.medianNs);
  return 0;
}
