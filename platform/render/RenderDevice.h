#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

// Our rendering layer: what the engine draws with. One device per page, one
// for the compositor, one per private viewer. Code above this layer never
// includes OpenGL headers.
namespace ZnRender {

enum class TextureUsage {
  Dynamic,       // written from the CPU with WriteTexture
  RenderTarget,  // written by drawing or by CopyTexture
};

// Opaque value naming a texture in the share group; null names nothing.
using SharedHandle = void*;

// A value no earlier call returned, process-wide; never 0.
quint64 NextTextureVersion();

class Texture {
 public:
  Texture(const QSize& size, TextureUsage usage) : size_(size), usage_(usage) {}
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  QSize Size() const { return size_; }
  int Width() const { return size_.width(); }
  int Height() const { return size_.height(); }
  TextureUsage Usage() const { return usage_; }
  // Changes whenever the pixels may have changed (an upload, a copy into it,
  // a scene drawn into it). No two textures share a value, so a reader that
  // sees the value it saw last time sees the same pixels.
  virtual quint64 Version() const = 0;

 private:
  QSize size_;
  TextureUsage usage_;
};
using TexturePtr = std::shared_ptr<Texture>;

class ShaderProgram {
 public:
  virtual ~ShaderProgram() = default;
};
using ProgramPtr = std::shared_ptr<ShaderProgram>;

struct SamplerState {
  enum Filter { Point, Linear };
  Filter filter = Linear;
  unsigned int borderArgb = 0x00000000;  // clamp to border with this colour
};

// One vertex of the quad: clip-space position and texture coordinate.
struct Vertex {
  float x, y, z, u, v;
};

// One sprite of a batch: where the picture's corners land in target pixels
// (top-left, top-right, bottom-left, bottom-right) and an ARGB colour that
// modulates the picture.
struct SpriteQuad {
  QPointF corners[4];
  unsigned int argb = 0xFFFFFFFF;
};

enum class SpriteBlend {
  Over,      // premultiplied over, like every other draw
  AddLight,  // the sprites' light adds to the colour below; alpha composes over
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // A device of the process's backend (see SetBackendFactory); null when the
  // backend cannot make one or no backend has the name asked for.
  static std::unique_ptr<RenderDevice> Create();
  using Factory = std::function<std::unique_ptr<RenderDevice>()>;
  // Replaces the backend for devices made from now on (tests); an empty
  // factory restores the default. The environment variable
  // ZN_RENDER_BACKEND ("opengl", the default, or "recording") chooses it.
  static void SetBackendFactory(Factory factory);
  // The name asked for when no backend has it, else empty.
  static QString MissingBackend();
  // Lets a backend register itself under a name for ZN_RENDER_BACKEND.
  static void RegisterBackend(const QString& name, Factory factory);

  virtual QString BackendName() const = 0;

  // The longest side a texture of this device may have; pictures are checked
  // against it before they are decoded. Any thread.
  virtual int MaxTextureSide() const = 0;

  // Textures are RGBA8 holding the bytes of QImage::Format_ARGB32, one level,
  // exact size. Shared textures can be opened on other devices by handle.
  virtual TexturePtr CreateTexture(const QSize& size, TextureUsage usage, bool shared) = 0;
  virtual SharedHandle GetSharedHandle(const TexturePtr& texture) = 0;
  virtual TexturePtr OpenSharedTexture(SharedHandle handle) = 0;

  // Writes an ARGB32 image (straight alpha) into a dynamic texture at (0, 0);
  // the image is clipped to the texture.
  virtual bool WriteTexture(Texture* texture, const QImage& image) = 0;
  // The same with the image's first row at row top of the texture, so a
  // picture can be written a band of rows at a time.
  virtual bool WriteTextureRows(Texture* texture, const QImage& rows, int top) = 0;
  // GPU copy with linear filtering from one rectangle into another.
  virtual bool CopyTexture(Texture* src, const QRect& srcRect, Texture* dst,
                           const QRect& dstRect) = 0;
  // Reads a render target back as QImage::Format_ARGB32_Premultiplied.
  virtual bool ReadBack(Texture* src, QImage* out) = 0;

  // Compiles and links a program; null (and the compiler's text in error)
  // on failure. A sampler uniform named "Sampler<N>" reads texture unit N;
  // a vec2 uniform "ZnTargetSize", if declared, gets the target's size in
  // pixels at each draw.
  virtual ProgramPtr CreateProgram(const QByteArray& vertexSource, const QByteArray& pixelSource,
                                   QString* error) = 0;

  // Drawing goes into a render-target texture between BeginScene and
  // EndScene. Blending is premultiplied "over" for colour and alpha.
  virtual bool BeginScene(Texture* target) = 0;
  virtual void Clear(unsigned int argb) = 0;
  virtual void SetProgram(ShaderProgram* program) = 0;
  virtual void SetUniform(const char* name, float value) = 0;
  virtual void SetUniform(const char* name, int value) = 0;
  // A 4x4 matrix in row-major order for row vectors (v' = v * M).
  virtual void SetUniformMatrix(const char* name, const float rowMajor[16]) = 0;
  virtual void BindTexture(int unit, Texture* texture, const SamplerState& sampler) = 0;
  // Draws four vertices as a triangle strip with the current program.
  virtual void DrawQuad(const Vertex vertices[4]) = 0;
  // Draws a texture into a rectangle of the target in pixels, scaled by
  // opacity, without the program (sprites).
  virtual void DrawSprite(Texture* texture, const QRectF& targetRect, float opacity) = 0;
  // Draws count sprites of a texture holding straight alpha, in order, each
  // tinted by its colour.
  virtual void DrawSprites(Texture* texture, const SpriteQuad* quads, int count,
                           SpriteBlend blend) = 0;
  // Draws a line strip in target pixels.
  virtual void DrawLineStrip(const QVector<QPointF>& points, unsigned int argb) = 0;
  // Ends the scene; readers of the target on other threads wait for it.
  virtual void EndScene() = 0;
};

}  // namespace ZnRender
