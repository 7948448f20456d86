#pragma once

#include "RenderDevice.h"

#include <QMap>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <atomic>

namespace ZnRender {

// A device without pixels: it logs every call and the uniform values in
// force at each draw, so that the page model and the animations can be
// checked exactly without a GPU. Safe to use from several threads.
class RecordingDevice : public RenderDevice {
 public:
  // What one DrawQuad saw.
  struct Draw {
    Texture* target = nullptr;
    QMap<int, Texture*> textures;      // unit -> texture
    QMap<int, SamplerState> samplers;  // unit -> sampler
    QMap<QString, QVariant> uniforms;  // float, int, or QVector<float> of 16
    Vertex vertices[4] = {};
  };

  // What one DrawSprites saw.
  struct SpriteBatch {
    Texture* target = nullptr;
    Texture* texture = nullptr;
    SpriteBlend blend = SpriteBlend::Over;
    QVector<SpriteQuad> quads;
  };

  RecordingDevice() = default;

  QString BackendName() const override { return QStringLiteral("recording"); }
  // As large as common hardware's, unless a test sets another.
  static constexpr int kDefaultMaxTextureSide = 16384;
  int MaxTextureSide() const override { return maxTextureSide_.load(); }
  void SetMaxTextureSide(int side) { maxTextureSide_.store(side); }

  // Makes every later call of the named operation fail ("CreateTexture",
  // "CreateProgram", "BeginScene", "ReadBack", "WriteTexture", ...).
  // With afterCount n, the first n calls still succeed.
  void FailOperation(const QString& operation, int afterCount = 0);
  void ClearFailures();

  QStringList Calls() const;
  QVector<Draw> Draws() const;
  QVector<SpriteBatch> SpriteBatches() const;
  void ClearLog();
  int CountCalls(const QString& operation) const;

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
  // Logs the call and tells whether it should fail; caller holds mutex_.
  bool record(const QString& operation, const QString& detail);

  std::atomic<int> maxTextureSide_{kDefaultMaxTextureSide};
  mutable QMutex mutex_;
  QStringList calls_;
  QVector<Draw> draws_;
  QVector<SpriteBatch> spriteBatches_;
  QMap<QString, int> failAfter_;
  QMap<QString, int> seen_;
  Draw current_;
  QMap<SharedHandle, std::weak_ptr<Texture>> shared_;
  quintptr nextHandle_ = 0x1000;
};

}  // namespace ZnRender
