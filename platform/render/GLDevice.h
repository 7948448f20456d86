#pragma once

#include "RenderDevice.h"

namespace ZnRender {

class GLThreadContext;

// The rendering layer on OpenGL 3.3 core. Usable from several threads at
// once: each thread that uses the device gets a context of its own, all in
// one share group, so textures and programs are seen everywhere while
// framebuffers and vertex arrays stay per thread.
class GLDevice : public RenderDevice {
 public:
  // Null when this thread cannot get an OpenGL context.
  static std::unique_ptr<RenderDevice> Make();
  ~GLDevice() override;

  QString BackendName() const override { return QStringLiteral("opengl"); }
  int MaxTextureSide() const override { return maxTextureSide_; }

  TexturePtr CreateTexture(const QSize& size, TextureUsage usage, bool shared) override;
  SharedHandle GetSharedHandle(const TexturePtr& texture) override;
  TexturePtr OpenSharedTexture(SharedHandle handle) override;
  bool WriteTexture(Texture* texture, const QImage& image) override;
  bool WriteTextureRows(Texture* texture, const QImage& rows, int top) override;
  bool CopyTexture(Texture* src, const QRect& srcRect, Texture* dst, const QRect& dstRect) override;
  bool ReadBack(Texture* src, QImage* out) override;
  ProgramPtr CreateProgram(const QByteArray& vertexSource, const QByteArray& pixelSource,
                           QString* error) override;
  bool BeginScene(Texture* target) override;
  void Clear(unsigned int argb) override;
  void SetProgram(ShaderProgram* program) override;
  void SetUniform(const char* name, float value) override;
  void SetUniform(const char* name, int value) override;
  void SetUniformMatrix(const char* name, const float rowMajor[16]) override;
  void BindTexture(int unit, Texture* texture, const SamplerState& sampler) override;
  void DrawQuad(const Vertex vertices[4]) override;
  void DrawSprite(Texture* texture, const QRectF& targetRect, float opacity) override;
  void DrawSprites(Texture* texture, const SpriteQuad* quads, int count,
                   SpriteBlend blend) override;
  void DrawLineStrip(const QVector<QPointF>& points, unsigned int argb) override;
  void EndScene() override;

 private:
  GLDevice();
  GLThreadContext* context() const;

  quint64 id_;
  int maxTextureSide_ = 0;  // asked of the driver once, when the device is made
};

}  // namespace ZnRender
