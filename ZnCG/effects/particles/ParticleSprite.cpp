/*
 * Collects placed quads in batch_ and passes them to the device in a single DrawSprites call at
 * End. Begin empties and opens the batch, Draw appends while it is open, and End closes it, so a
 * Draw or End outside a batch has no effect.
 */
#include "ParticleSprite.h"

#include <cmath>

namespace {

// Degrees to radians as the sprite transform has always used it.
constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

ParticleSprite::ParticleSprite(ZnRender::RenderDevice* device, ZnRender::TexturePtr texture)
    : device_(device), texture_(std::move(texture)) {
  batch_.reserve(kBatchCapacity);
}

void ParticleSprite::Begin(ZnRender::SpriteBlend blend) {
  blend_ = blend;
  batch_.clear();
  open_ = true;
}

void ParticleSprite::Draw(float x, float y, float rotationDeg, float sx, float sy, quint32 argb) {
  if (!open_)
    return;
  batch_.append(Place(TextureSize(), x, y, rotationDeg, sx, sy, argb));
}

void ParticleSprite::End() {
  if (!open_)
    return;
  open_ = false;
  if (device_ && !batch_.isEmpty())
    device_->DrawSprites(texture_.get(), batch_.constData(), batch_.size(), blend_);
  batch_.clear();
}

ZnRender::SpriteQuad ParticleSprite::Place(const QSize& textureSize, float x, float y,
                                           float rotationDeg, float sx, float sy, quint32 argb) {
  // Scale, centre on the origin, turn, then move to (x, y).
  const float w = float(textureSize.width());
  const float h = float(textureSize.height());
  const float a = rotationDeg * kRadiansPerDegree;
  const float c = std::cos(a);
  const float s = std::sin(a);
  // Corner order is top-left, top-right, bottom-left, bottom-right, named before the turn.
  const float px[4] = {0, w, 0, w};
  const float py[4] = {0, 0, h, h};
  ZnRender::SpriteQuad quad;
  for (int k = 0; k < 4; ++k) {
    // Taking off half the scaled size centres the quad: width 10 with sx 2 gives u from -10 to 10.
    const float u = px[k] * sx - w * sx / 2;
    const float v = py[k] * sy - h * sy / 2;
    quad.corners[k] = QPointF(u * c - v * s + x, u * s + v * c + y);
  }
  quad.argb = argb;
  return quad;
}
