/*
 * Runs the trail on one fixed array whose first alive_ entries are the live particles. After Fire,
 * each Update ages the particles, drops the expired, moves the others and last creates new ones
 * between the previous and current emitter positions, so a new particle keeps age 0 until the
 * following Update. MoveTo sets up those two positions beforehand, and Render only reads the
 * state. Creation draws from the process-wide ParticleRandom sequence, so changing the number or
 * order of draws alters the particles that follow.
 */
#include "hgeParticleSystem.h"

#include "ParticleRandom.h"
#include "effects/EffectNumbers.h"
#include "effects/segments/CGEffectShader.h"

#include <platform/AppDir.h>

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr float kJitterPx = 2.0f;

// Offsets of the fields the file gives.
constexpr int kDirectionAt = 20;
constexpr int kRelativeAt = 28;
constexpr int kTangentialMinAt = 56;
constexpr int kTangentialMaxAt = 60;
constexpr int kSizeVarAt = 72;

// Gives 0 unless four bytes remain at the offset: with 62 bytes, offset 60 has only two left and
// reads as 0.
float fileFloat(const QByteArray& bytes, int offset) {
  if (offset < 0 || bytes.size() - offset < int(sizeof(float)))
    return 0.0f;
  const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + offset);
  float v = 0.0f;
  std::memcpy(&v, &bits, sizeof v);
  // A NaN or infinity would carry into every particle position.
  return std::isfinite(v) ? v : 0.0f;
}

bool fileBool(const QByteArray& bytes, int offset) {
  return offset >= 0 && offset < bytes.size() && bytes.at(offset) != 0;
}

// 1 / sqrt(s) by the fast inverse square root; s = 0 gives a huge finite
// value, so a particle on the emitter gets a zero direction.
float inverseSqrt(float s) {
  quint32 i = 0;
  std::memcpy(&i, &s, sizeof i);
  // The shift halves the exponent for a first guess, which the last line refines by one Newton
  // step: s = 4 gives about 0.5.
  i = 0x5f3759dfu - (i >> 1);
  float y = 0.0f;
  std::memcpy(&y, &i, sizeof y);
  return y * (1.5f - 0.4999f * s * y * y);
}

// Truncates rather than rounds: 0.5 gives 127. The clamp comes first because a float outside the
// integer's range has no defined conversion.
quint32 channelByte(float c) {
  return quint32(std::clamp(c * 255.0f, 0.0f, 255.0f));
}

}  // namespace

hgeParticleSystem::Description hgeParticleSystem::ReadDescription(const QByteArray& bytes) {
  Description d;
  d.direction = fileFloat(bytes, kDirectionAt);
  d.relative = fileBool(bytes, kRelativeAt);
  d.tangentialMin = fileFloat(bytes, kTangentialMinAt);
  d.tangentialMax = fileFloat(bytes, kTangentialMaxAt);
  d.sizeVar = fileFloat(bytes, kSizeVarAt);

  d.emission = 1;
  d.lifetime = kEndless;
  d.particleLifeMin = 0.3f;
  d.particleLifeMax = 1.0f;
  d.spread = 360.0f;
  d.speedMin = 250.0f;
  d.speedMax = 300.0f;
  d.gravityMin = 500.0f;
  d.gravityMax = 600.0f;
  d.radialMin = -200.0f;
  d.radialMax = -600.0f;
  d.sizeStart = 1.0f;
  d.sizeEnd = 2.0f;
  d.spinStart = 8.0f;
  d.spinEnd = 180.0f;
  d.spinVar = 1.0f;
  const float start[4] = {0.92857f, 1.0f, 1.0f, 0.9603f};
  const float end[4] = {0.36507937f, 0.103174604f, 0.65873015f, 0.4047619f};
  std::copy(start, start + 4, d.colourStart);
  std::copy(end, end + 4, d.colourEnd);
  d.colourVar = 0.333333f;
  d.alphaVar = 0.0f;
  return d;
}

hgeParticleSystem::hgeParticleSystem() {
  QFile file(ZnPlatform::AppFilePath(QStringLiteral("trail.psi")));
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly))
    bytes = file.read(kDescriptionBytes);
  // If the file did not open, bytes is empty and the fields it would give become 0 or false.
  info_ = ReadDescription(bytes);
  std::memset(particles_, 0, sizeof particles_);
}

void hgeParticleSystem::Fire() {
  // The endless marker is negative, so Update neither adds to it nor compares it with the
  // lifetime.
  age_ = info_.lifetime == kEndless ? kEndless : 0.0f;
}

void hgeParticleSystem::MoveTo(float x, float y, bool moveParticles) {
  if (moveParticles) {
    const float dx = x - x_;
    const float dy = y - y_;
    for (int i = 0; i < alive_; ++i) {
      particles_[i].x += dx;
      particles_[i].y += dy;
    }
    // The previous position shifts too, so this move does not lengthen the stretch on which the
    // next particles appear.
    prevX_ += dx;
    prevY_ += dy;
  } else if (age_ == kStopped) {
    prevX_ = x;
    prevY_ = y;
  } else {
    // The old position becomes the start of the next stretch. A second MoveTo before Update
    // replaces it, so only the last leg gets particles.
    prevX_ = x_;
    prevY_ = y_;
  }
  x_ = x;
  y_ = y;
}

void hgeParticleSystem::Transpose(float sx, float sy) {
  scaleX_ = sx;
  scaleY_ = sy;
}

void hgeParticleSystem::advance(Particle& p, float dt) const {
  float ax = p.x - x_;
  float ay = p.y - y_;
  const float inv = inverseSqrt(ax * ax + ay * ay);
  ax *= inv;
  ay *= inv;
  // The outward direction turned by a quarter: (1, 0) becomes (0, 1).
  const float tx = -ay;
  const float ty = ax;
  p.vx += (ax * p.radialAccel + tx * p.tangentialAccel) * dt;
  p.vy += (ay * p.radialAccel + ty * p.tangentialAccel) * dt;
  p.vy += p.gravity * dt;
  p.x += p.vx * dt;
  p.y += p.vy * dt;
  p.spin += p.spinDelta * dt;
  p.size += p.sizeDelta * dt;
  for (int c = 0; c < 4; ++c)
    p.colour[c] += p.colourDelta[c] * dt;
}

void hgeParticleSystem::Update(float dt) {
  if (age_ >= 0.0f) {
    age_ += dt;
    if (age_ >= info_.lifetime)
      age_ = kStopped;
  }
  for (int i = 0; i < alive_;) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live particle takes this slot and is processed in its turn.
      --alive_;
      p = particles_[alive_];
      continue;
    }
    advance(p, dt);
    ++i;
  }
  // A stopped emitter creates nothing, but its particles live on.
  if (age_ != kStopped)
    emitParticles(dt);
  // Must follow emitParticles, which still needs the old previous position. A frame without a move
  // then emits around one point.
  prevX_ = x_;
  prevY_ = y_;
}

void hgeParticleSystem::emitParticles(float dt) {
  // The fraction carries over between frames: at one particle per second, four steps of 0.25 s
  // create one particle on the fourth.
  const float needed = float(info_.emission) * dt + residue_;
  const int n = ZnEffect::TruncToInt(needed);
  // Computed from n, not from the number created, so particles that find no room are dropped and
  // not made up for later.
  residue_ = needed - float(n);
  // The draws follow one fixed order: it decides every particle of a run.
  for (int k = 0; k < n && alive_ < kMaxParticles; ++k) {
    Particle& p = particles_[alive_];
    p.age = 0.0f;
    p.lifetime = ParticleRandom::Range(info_.particleLifeMin, info_.particleLifeMax);
    const float along = ParticleRandom::Range(0.0f, 1.0f);
    p.x = prevX_ + (x_ - prevX_) * along;
    p.y = prevY_ + (y_ - prevY_) * along;
    p.x += ParticleRandom::Range(-kJitterPx, kJitterPx);
    p.y += ParticleRandom::Range(-kJitterPx, kJitterPx);
    // Subtracting half the spread centres the drawn angle on the direction less a quarter turn.
    float angle = float(double(ParticleRandom::Range(0.0f, info_.spread)) +
                        double(info_.direction) - kHalfPi - double(info_.spread) / 2.0);
    if (info_.relative)
      angle += float(std::atan2(double(prevY_ - y_), double(prevX_ - x_)) + kHalfPi);
    const float speed = ParticleRandom::Range(info_.speedMin, info_.speedMax);
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.gravity = ParticleRandom::Range(info_.gravityMin, info_.gravityMax);
    p.radialAccel = ParticleRandom::Range(info_.radialMin, info_.radialMax);
    p.tangentialAccel = ParticleRandom::Range(info_.tangentialMin, info_.tangentialMax);
    p.size = ParticleRandom::Range(
        info_.sizeStart, info_.sizeStart + (info_.sizeEnd - info_.sizeStart) * info_.sizeVar);
    // The rate brings the value to its end just as the lifetime runs out: size 1.5 with 0.5 s to
    // live grows by 1 per second to reach 2.
    p.sizeDelta = (info_.sizeEnd - p.size) / p.lifetime;
    p.spin = ParticleRandom::Range(
        info_.spinStart, info_.spinStart + (info_.spinEnd - info_.spinStart) * info_.spinVar);
    p.spinDelta = (info_.spinEnd - p.spin) / p.lifetime;
    for (int c = 0; c < 4; ++c) {
      // The fourth channel is alpha. With a variation of 0 its draw returns the start value but
      // still advances the shared sequence.
      const float var = c < 3 ? info_.colourVar : info_.alphaVar;
      p.colour[c] = ParticleRandom::Range(
          info_.colourStart[c],
          info_.colourStart[c] + (info_.colourEnd[c] - info_.colourStart[c]) * var);
    }
    for (int c = 0; c < 4; ++c)
      p.colourDelta[c] = (info_.colourEnd[c] - p.colour[c]) / p.lifetime;
    ++alive_;
  }
}

void hgeParticleSystem::Render(CGEffectShader& effect) {
  for (int i = 0; i < alive_; ++i) {
    const Particle& p = particles_[i];
    // Colours are stored as r, g, b, a but packed as ARGB, hence index 3 first.
    const quint32 argb = channelByte(p.colour[3]) << 24 | channelByte(p.colour[0]) << 16 |
                         channelByte(p.colour[1]) << 8 | channelByte(p.colour[2]);
    effect.DrawParticle(p.x, p.y, p.spin * p.age, p.size * scaleX_, p.size * scaleY_, argb);
  }
}
