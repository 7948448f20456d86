#pragma once

#include "IParticle.h"

#include <QColor>
#include <QPointF>

// One glowing sprite, placed by its segment every frame.
class ZNCG_EXPORT ParticleSingle : public IParticle {
 public:
  // Channels may vary this much around the base colour on each draw.
  static constexpr double kColourSpread = 0.1;

  // rgb: 0xRRGGBB in the low 24 bits; the colour is always opaque.
  explicit ParticleSingle(quint32 rgb);

  void Fire() override {}
  void Update(float) override {}
  void Render(CGEffectShader& effect) override;
  void MoveTo(float x, float y, bool moveParticles) override;
  void Transpose(float sx, float sy) override;

  QPointF Position() const { return QPointF(x_, y_); }
  QColor BaseColour() const { return colour_; }
  void SetRandomColour(bool on) { randomColour_ = on; }

 private:
  quint32 drawColour() const;

  float x_ = 100.0f;
  float y_ = 100.0f;
  QColor colour_;
  float sx_ = 1.0f;
  float sy_ = 1.0f;
  bool randomColour_ = true;
};
