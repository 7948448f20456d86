#pragma once

#include "IParticle.h"

#include <QByteArray>
#include <QPointF>

// A trail of sparks: an emitter of up to 500 particles whose parameters come
// from the description file "trail.psi" of the application directory, most
// of them replaced by fixed values.
class ZNCG_EXPORT hgeParticleSystem : public IParticle {
 public:
  static constexpr int kMaxParticles = 500;
  static constexpr int kDescriptionBytes = 128;
  static constexpr float kStopped = -2.0f;
  static constexpr float kEndless = -1.0f;

  struct Description {
    int emission = 0;  // particles per second
    float lifetime = 0;
    float particleLifeMin = 0, particleLifeMax = 0;
    float direction = 0, spread = 0;  // radians
    bool relative = false;
    float speedMin = 0, speedMax = 0;
    float gravityMin = 0, gravityMax = 0;
    float radialMin = 0, radialMax = 0;
    float tangentialMin = 0, tangentialMax = 0;
    float sizeStart = 0, sizeEnd = 0, sizeVar = 0;
    float spinStart = 0, spinEnd = 0, spinVar = 0;
    float colourStart[4] = {0, 0, 0, 0};  // r, g, b, a from 0 to 1
    float colourEnd[4] = {0, 0, 0, 0};
    float colourVar = 0, alphaVar = 0;
  };

  struct Particle {
    float x, y;
    float vx, vy;  // pixels per second
    float gravity;
    float radialAccel;
    float tangentialAccel;
    float spin, spinDelta;
    float size, sizeDelta;
    float colour[4];
    float colourDelta[4];
    float age;
    float lifetime;
  };

  // Reads "trail.psi".
  hgeParticleSystem();
  // The description from the file's bytes: the five fields the file gives,
  // each only when the bytes hold it whole and it is a finite number
  // (otherwise 0 or false), and the fixed values for all the others.
  static Description ReadDescription(const QByteArray& bytes);

  void Fire() override;
  void Update(float dt) override;
  void Render(CGEffectShader& effect) override;
  void MoveTo(float x, float y, bool moveParticles) override;
  void Transpose(float sx, float sy) override;

  const Description& GetDescription() const { return info_; }
  float Age() const { return age_; }
  float Residue() const { return residue_; }
  int LiveCount() const { return alive_; }
  const Particle& ParticleAt(int i) const { return particles_[i]; }
  QPointF Location() const { return QPointF(x_, y_); }
  QPointF PreviousLocation() const { return QPointF(prevX_, prevY_); }

 private:
  void advance(Particle& p, float dt) const;
  void emitParticles(float dt);

  Description info_;
  float age_ = kStopped;
  float residue_ = 0.0f;
  float prevX_ = 0.0f, prevY_ = 0.0f;
  float x_ = 0.0f, y_ = 0.0f;
  float scaleX_ = 1.0f, scaleY_ = 1.0f;
  int alive_ = 0;
  Particle particles_[kMaxParticles];
};
