/*
 * Keeps one sprite's position, scale and base colour and hands them to the effect on each Render.
 * With random colour on, a Render also takes three draws from the shared ParticleRandom sequence,
 * which shifts the numbers other emitters get after it.
 */
#include "ParticleSingle.h"

#include "ParticleRandom.h"
#include "effects/segments/CGEffectShader.h"

#include <algorithm>

ParticleSingle::ParticleSingle(quint32 rgb)
    : colour_(QColor::fromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb))) {}

void ParticleSingle::MoveTo(float x, float y, bool) {
  x_ = x;
  y_ = y;
}

void ParticleSingle::Transpose(float sx, float sy) {
  sx_ = sx;
  sy_ = sy;
}

void ParticleSingle::Render(CGEffectShader& effect) {
  effect.DrawParticle(x_, y_, 0.0f, sx_, sy_, drawColour());
}

quint32 ParticleSingle::drawColour() const {
  if (!randomColour_)
    return colour_.rgba();
  auto vary = [](double c) {
    // Clamped to the valid channel range: a base of 1.0 varies from 0.9 to 1.0.
    const float low = float(std::max(c - kColourSpread, 0.0));
    const float high = float(std::min(c + kColourSpread, 1.0));
    return double(ParticleRandom::Range(low, high));
  };
  // Drawn in the order red, green, blue.
  const double r = vary(colour_.redF());
  const double g = vary(colour_.greenF());
  const double b = vary(colour_.blueF());
  return QColor::fromRgbF(r, g, b).rgba();
}
