#pragma once

#include "ZnCG_global.h"

class CGEffectShader;

// A particle emitter of a shader transition. Made by the shader segment on
// the GUI thread while the segments are rebuilt; moved, advanced and drawn
// only on the thread that draws the page.
class ZNCG_EXPORT IParticle {
 public:
  virtual ~IParticle() = default;
  // Starts emitting.
  virtual void Fire() = 0;
  // Advances by dt seconds.
  virtual void Update(float dt) = 0;
  // Draws the particles through effect.DrawParticle.
  virtual void Render(CGEffectShader& effect) = 0;
  // Moves the emitter to a page position; with moveParticles the live
  // particles move along.
  virtual void MoveTo(float x, float y, bool moveParticles) = 0;
  // Horizontal and vertical scale of the drawn sprites.
  virtual void Transpose(float sx, float sy) = 0;
};
