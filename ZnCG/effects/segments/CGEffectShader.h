#pragma once

#include "CGEffectBase.h"

#include <platform/render/RenderDevice.h>

#include <QPointF>
#include <QSize>

#include <memory>

class IParticle;
class ParticleSprite;

// The shader transition of an animation: hands its code and six arguments
// to the page's pixel shader and, for the particle codes, draws particles
// over the layer from the record's post-draw callback. It spans the whole
// animation.
class ZNCG_EXPORT CGEffectShader : public CGEffectBase {
 public:
  static constexpr int kArgCount = 6;
  // Codes the engine itself acts on.
  static constexpr int kSweepLight = 4;  // one particle along a line
  static constexpr int kEdgeLight = 5;   // one particle round the outline
  static constexpr int kTrail = 98;      // a spark trail round the outline

  CGEffectShader();
  ~CGEffectShader() override;

  // Reads "shader_type", "this_dur", "arg1" to "arg6" and makes the emitter
  // of a particle code (started at once for the trail).
  void InitArgs(const QJsonObject& keyframe) override;
  // Loads the particle picture of a particle code from the folder "hlsl" of
  // the application directory onto device, once; without it no particles
  // are drawn.
  void LoadParticleTexture(ZnRender::RenderDevice* device);
  // Hands the code and the arguments to the pixel shader.
  void Apply(ZnCG_NS::ZnCGItemTransform& values) override;
  // Also places (or clears) the callback that draws the particles.
  void ApplyToRecord(ZnCG_NS::ZnCGItemImage& record) override;

  // The emitters' drawing primitive: the whole particle picture centred on
  // (x, y), scaled, turned by rotationDeg and tinted by argb. Virtual so that
  // emitters can be watched without a device.
  virtual void DrawParticle(float x, float y, float rotationDeg, float sx, float sy, quint32 argb);

  int ShaderType() const { return shaderType_; }
  int Arg(int index) const { return index >= 1 && index <= kArgCount ? args_[index - 1] : 0; }
  IParticle* Particle() const { return particle_.get(); }
  bool HasSprite() const { return bool(sprite_); }
  QSize TextureSize() const { return textureSize_; }

  // The point at share q (0 to 1) of the outline of rect, which starts at
  // its top-left corner and runs right, down, left and up.
  static QPointF OutlinePoint(const QRectF& rect, double q);
  // Where the sweeping particle of code 4 stands at progress p.
  QPointF SweepPoint(const QRectF& rect, double p) const;

 private:
  std::shared_ptr<CGEffectShader> keepAlive();
  void drawSingle(const QPointF& point, int sizePx);
  void drawTrail();

  int shaderType_ = 0;
  std::unique_ptr<IParticle> particle_;
  ZnRender::RenderDevice* device_ = nullptr;  // the page's; not owned
  std::unique_ptr<ParticleSprite> sprite_;
  QSize textureSize_;
  bool trailPlaced_ = false;
  int args_[kArgCount] = {0, 0, 0, 0, 0, 0};
};
