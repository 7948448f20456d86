#pragma once

#include "ZnCG_global.h"

#include <platform/render/RenderDevice.h>

#include <QVector>

// Draws the particles of one texture as one batch on a page's device:
// Begin, one Draw per particle, End. Used on the thread that draws the page.
class ZNCG_EXPORT ParticleSprite {
 public:
  static constexpr int kBatchCapacity = 500;

  ParticleSprite(ZnRender::RenderDevice* device, ZnRender::TexturePtr texture);

  void Begin(ZnRender::SpriteBlend blend);
  // The whole texture centred on (x, y) in page pixels, scaled by (sx, sy),
  // turned clockwise by rotationDeg about its centre and tinted by argb.
  // Outside Begin and End nothing is drawn.
  void Draw(float x, float y, float rotationDeg, float sx, float sy, quint32 argb);
  void End();

  QSize TextureSize() const { return texture_ ? texture_->Size() : QSize(); }

  // Where the texture's corners land for Draw's arguments.
  static ZnRender::SpriteQuad Place(const QSize& textureSize, float x, float y, float rotationDeg,
                                    float sx, float sy, quint32 argb);

 private:
  ZnRender::RenderDevice* device_ = nullptr;
  ZnRender::TexturePtr texture_;
  ZnRender::SpriteBlend blend_ = ZnRender::SpriteBlend::Over;
  QVector<ZnRender::SpriteQuad> batch_;  // capacity kept from frame to frame
  bool open_ = false;
};
