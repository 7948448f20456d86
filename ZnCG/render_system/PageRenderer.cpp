/*
 * Draws a page's layers as textured quads into render targets, whole or only where the picture
 * changed, and reads the pixels back. CreateResources comes first; until then the drawing methods
 * return at once. DrawFrame fills the frame target and copies it to the shared output, while
 * DrawChangedFrame draws straight into the output, comparing what the layers would draw now with
 * outputFrame_, the list of what it drew there last. EndFrame drops that knowledge, so the next
 * DrawChangedFrame repaints the page. carried_ takes damage over to the next frame, and
 * outputDamage_ gathers it until TakeOutputDamage.
 */
#include "PageRenderer.h"

#include "ZnCGLog.h"

#include <platform/AppDir.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

// Resource failures are reported under the page implementation's name.
#define ZNCG_PAGE_LOG(...) \
  ::ZnCGLog::Write("ZnCGImpl.cpp", __func__, __LINE__, ::ZnCGLog::kSeverityWarning, __VA_ARGS__)

namespace ZnCG_NS {
namespace {

// The quad fills clip space with the texture upright, as a triangle strip.
const ZnRender::Vertex kQuad[4] = {
    {-1, -1, 1, 0, 1}, {-1, 1, 1, 0, 0}, {1, -1, 1, 1, 1}, {1, 1, 1, 1, 0}};

// pi / 180 as a single-precision value; the products stay double.
constexpr double kDegree = 0.01745329238474369;
constexpr int kFlipShaderType = 17;
// Bounded before rounding: a value beyond the int range has no whole pixel.
constexpr double kMaxSnapPixels = double(1 << 30);
constexpr int kFullTurnDegrees = 360;

const ZnRender::SamplerState kLayerSampler{ZnRender::SamplerState::Linear, 0x00000000};
const ZnRender::SamplerState kNoiseSampler{ZnRender::SamplerState::Point, 0xFFFFFFFF};

// Row-major 4x4 matrices for row vectors, single precision.
using Matrix = std::array<float, 16>;

Matrix identity() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = sum;
    }
  }
  return r;
}

Matrix scaling(float x, float y, float z) {
  Matrix m = identity();
  m[0] = x;
  m[5] = y;
  m[10] = z;
  return m;
}

Matrix translation(float x, float y, float z) {
  Matrix m = identity();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

Matrix rotationX(float a) {
  Matrix m = identity();
  const float c = std::cos(a), s = std::sin(a);
  m[5] = c;
  m[6] = s;
  m[9] = -s;
  m[10] = c;
  return m;
}

Matrix rotationY(float a) {
  Matrix m = identity();
  const float c = std::cos(a), s = std::sin(a);
  m[0] = c;
  m[2] = -s;
  m[8] = s;
  m[10] = c;
  return m;
}

Matrix rotationZ(float a) {
  Matrix m = identity();
  const float c = std::cos(a), s = std::sin(a);
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
  return m;
}

double finiteOr(double value, double fallback) {
  return std::isfinite(value) ? value : fallback;
}

// source with name defined just after its first ("#version") line.
QByteArray withDefine(const QByteArray& source, const char* name) {
  // GLSL wants #version ahead of any other directive, so the define cannot simply lead the source.
  // Without a newline lineEnd is 0 and the define does go first.
  const int lineEnd = source.indexOf('\n') + 1;
  return source.left(lineEnd) + "#define " + name + '\n' + source.mid(lineEnd);
}

}  // namespace

PageRenderer::PageRenderer(ZnRender::RenderDevice* device) : device_(device) {}

PageRenderer::~PageRenderer() {
  ReleaseResources();
}

// Once initialized, a further call keeps the targets whatever pageSize says; another size needs
// ReleaseResources first.
bool PageRenderer::CreateResources(const QSize& pageSize) {
  if (initialized_)
    return true;
  if (!device_)
    return false;
  if (!createTargets(pageSize))
    return false;
  initialized_ = true;
  if (!createShaders())
    return false;
  createNoise();
  return true;
}

// Whole pictures are drawn in the private frameTarget_ and selection_, then copied to the shared
// output_ and drag_. A failure returns before CreateResources sets initialized_, so a later call
// makes the textures afresh. targetSize_ is set last, once every texture and handle exists.
bool PageRenderer::createTargets(const QSize& pageSize) {
  using ZnRender::TextureUsage;
  output_ = device_->CreateTexture(pageSize, TextureUsage::RenderTarget, true);
  if (!output_) {
    ZNCG_PAGE_LOG("zncg CreateTexture1 failed!");
    return false;
  }
  outputHandle_ = device_->GetSharedHandle(output_);
  if (!outputHandle_) {
    ZNCG_PAGE_LOG("zncg CreateTexture1 GetSurfaceLevel failed!");
    return false;
  }
  frameTarget_ = device_->CreateTexture(pageSize, TextureUsage::RenderTarget, false);
  if (!frameTarget_) {
    ZNCG_PAGE_LOG("zncg CreateTexture2 failed!");
    return false;
  }
  selection_ = device_->CreateTexture(pageSize, TextureUsage::RenderTarget, false);
  if (!selection_) {
    ZNCG_PAGE_LOG("zncg CreateRenderTarget SelectionSurface failed!");
    return false;
  }
  drag_ = device_->CreateTexture(pageSize, TextureUsage::RenderTarget, true);
  if (!drag_) {
    ZNCG_PAGE_LOG("zncg CreateTexture SelectionSurfaceOut failed!");
    return false;
  }
  dragHandle_ = device_->GetSharedHandle(drag_);
  if (!dragHandle_) {
    ZNCG_PAGE_LOG("zncg GetSurfaceLevel SelectionSurfaceOut failed!");
    return false;
  }
  targetSize_ = pageSize;
  return true;
}

bool PageRenderer::createShaders() {
  auto read = [](const char* name) {
    QFile file(ZnPlatform::AppFilePath(QStringLiteral("hlsl/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray vertexSource = read("vs");
  const QByteArray pixelSource = read("ps_alphaOP");
  if (vertexSource.isEmpty() || pixelSource.isEmpty())
    return false;
  // The compiler's text is not logged, as before.
  QString error;
  program_ = device_->CreateProgram(vertexSource, pixelSource, &error);
  if (!program_)
    return false;
  plainProgram_ =
      device_->CreateProgram(vertexSource, withDefine(pixelSource, "ZN_NO_TRANSITION"), &error);
  if (!plainProgram_)
    return false;
  for (ZnRender::ShaderProgram* program : {program_.get(), plainProgram_.get()}) {
    device_->SetProgram(program);
    device_->SetUniform("VSProgress", 1.0f);
    device_->SetUniform("Scalar", 1.0f);
    device_->SetUniform("AnimatorType", 0);
    device_->SetUniform("Progress", 1.0f);
  }
  return true;
}

// Call this before setting a quad's other uniforms, as both callers do: they are meant for the
// program made current here.
void PageRenderer::useProgram(int animatorType) {
  device_->SetProgram(animatorType == 0 ? plainProgram_.get() : program_.get());
  device_->SetUniform("AnimatorType", animatorType);
}

void PageRenderer::createNoise() {
  noise_ = device_->CreateTexture(kNoiseSize, ZnRender::TextureUsage::Dynamic, false);
  if (!noise_)
    return;
  // An unfilled noise texture only dulls the transitions; not an error.
  device_->WriteTexture(noise_.get(), MakeNoiseImage(quint64(QDateTime::currentMSecsSinceEpoch())));
  device_->BindTexture(1, noise_.get(), kNoiseSampler);
}

void PageRenderer::ReleaseResources() {
  frameTarget_.reset();
  output_.reset();
  selection_.reset();
  drag_.reset();
  program_.reset();
  plainProgram_.reset();
  noise_.reset();
  outputHandle_ = nullptr;
  dragHandle_ = nullptr;
  // These describe a picture in an output that is gone now. With initialized_ false as well,
  // CreateResources can make targets of another size, and the first changed frame repaints all of
  // it.
  outputFrame_.clear();
  outputHolds_ = false;
  carried_.Clear();
  outputDamage_.Clear();
  initialized_ = false;
}

// Boxes the page pixels a layer's quad may touch. DrawChangedFrame clears and redraws only inside
// such boxes, so one that is too small leaves stale pixels, while one too large costs only time. A
// change to how drawQuad places a layer has to be made here too.
QRect PageRenderer::LayerBounds(const QSize& pageSize, const ZnCGItemTransform& values) {
  const QRect page(QPoint(0, 0), pageSize);
  if (pageSize.isEmpty())
    return QRect();
  // The corners of the quad through the matrix and the vertex stage, as
  // drawQuad and the "vs" program place them.
  const QRectF rect = SnapRect(values.displayRect);
  const bool flip = values.shaderType == kFlipShaderType;
  const std::array<float, 16> m =
      LayerMatrix(pageSize, rect, finiteOr(values.angle, 0.0), flip, values.shaderArgs[0] != 0,
                  finiteOr(values.progress, 1.0));
  const double w = pageSize.width();
  const double h = pageSize.height();
  double left = w, top = h, right = 0, bottom = 0;
  for (const ZnRender::Vertex& v : kQuad) {
    const double x = v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12];
    const double y = v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13];
    const double q = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
    // Written so that NaN fails it too; a corner that cannot be placed makes the bounds the whole
    // page.
    if (!(q > 0) || !std::isfinite(x) || !std::isfinite(y))
      return page;
    const double px = ((x + q / w) / q + 1) / 2 * w;
    const double py = ((-y + q / h) / q + 1) / 2 * h;
    left = qMin(left, px);
    right = qMax(right, px);
    top = qMin(top, py);
    bottom = qMax(bottom, py);
  }
  auto pixel = [](double v, double limit) { return int(qBound(-1.0, v, limit + 1)); };
  // One more pixel goes on each side. On a 64 by 64 page an unturned layer at (8, 16) of 32 by 16
  // has corners from (8, 16) to (40, 32), which become (7, 15) to (41, 33).
  const int x0 = pixel(std::floor(left) - 1, w);
  const int y0 = pixel(std::floor(top) - 1, h);
  const int x1 = pixel(std::ceil(right) + 1, w);
  const int y1 = pixel(std::ceil(bottom) + 1, h);
  return QRect(x0, y0, x1 - x0, y1 - y0).intersected(page);
}

// Place and size are rounded separately, not the far edges: x 10.4 with width 20.4 becomes 10 to
// 30, although the edge at 30.8 lies nearer 31. NaN and infinity become 0.
QRectF PageRenderer::SnapRect(const QRectF& rect) {
  auto snap = [](double v) {
    return std::isfinite(v) ? double(qRound(qBound(-kMaxSnapPixels, v, kMaxSnapPixels))) : 0.0;
  };
  return QRectF(snap(rect.x()), snap(rect.y()), snap(rect.width()), snap(rect.height()));
}

// Built for row vectors, in the order s1, r, t: shrink the page-filling quad to the layer's share,
// turn it about its own centre, then move it into place. The turn is made between a scaling up to
// pixels and one back, since in clip units a page that is not square would skew the layer.
std::array<float, 16> PageRenderer::LayerMatrix(const QSize& pageSize, const QRectF& rect,
                                                double angle, bool flip, bool flipAboutX,
                                                double progress) {
  const int W = pageSize.width();
  const int H = pageSize.height();
  const float w = float(rect.width());
  const float h = float(rect.height());
  const Matrix s1 = scaling(w / float(W), h / float(H), 1);
  const Matrix s2 = scaling(float(W), float(H), 1);
  // With clip y pointing up, rotationZ turns counterclockwise for a positive value; the minus
  // makes positive layer angles run clockwise on the shown page.
  Matrix z = rotationZ(float(-angle * kDegree));
  if (flip) {
    const float turn = float(progress * kFullTurnDegrees * kDegree);
    z = multiply(z, flipAboutX ? rotationX(turn) : rotationY(turn));
  }
  const Matrix s3 = scaling(1.0f / float(W), 1.0f / float(H), 1);
  const Matrix r = multiply(multiply(s2, z), s3);
  // The half pixel of the old conventions stays in the formula; the vertex
  // stage takes it back out.
  const QPointF centre = rect.center();
  // Page y runs down and clip y up, hence the opposite signs. A centre of (24, 24) on a 64 by 64
  // page gives tx = (24 - 0.5 - 32) / 64 * 2 = -0.265625 and ty = 0.265625.
  const double ty = (H / 2 + 0.5 - centre.y()) / H * 2;
  const double tx = (centre.x() - 0.5 - W / 2) / W * 2;
  const Matrix t = translation(float(tx), float(ty), 0);
  return multiply(multiply(s1, r), t);
}

// Fills three bands of rows, with the value in the red channel: rising rows, shuffled rows and
// free random ones. The image must be at least 101 pixels wide, as the first two bands write
// columns 0 to 100 without asking. The same seed gives the same picture.
QImage PageRenderer::MakeNoiseImage(quint64 seed) {
  constexpr int kSortedRows = 50;
  constexpr int kShuffledRows = 100;
  constexpr int kLevels = 254;  // values 1 to 254
  constexpr int kTaken = 99;
  constexpr int kPositions = 101;  // values 0 to 100
  QImage image(kNoiseSize, QImage::Format_ARGB32);
  std::mt19937 random(quint32(seed ^ (seed >> 32)));
  auto red = [](int value) { return qRgba(value, 0, 0, 255); };

  int levels[kLevels];
  for (int i = 0; i < kLevels; ++i)
    levels[i] = i + 1;
  for (int y = 0; y < kSortedRows; ++y) {
    // A Fisher-Yates shuffle: slot i swaps with a random slot from i on, so no level is lost or
    // doubled. At the last slot the divisor is 1, never 0.
    for (int i = 0; i < kLevels; ++i)
      std::swap(levels[i], levels[i + int(random() % quint32(kLevels - i))]);
    int taken[kTaken];
    std::copy(levels, levels + kTaken, taken);
    // Sorted distinct levels make the row climb strictly from 0 in column 0, through columns 1 to
    // 99, to white in column 100.
    std::sort(taken, taken + kTaken);
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    row[0] = red(0);
    for (int x = 0; x < kTaken; ++x)
      row[x + 1] = red(taken[x]);
    row[kTaken + 1] = 0xFFFFFFFF;
  }

  int positions[kPositions];
  for (int i = 0; i < kPositions; ++i)
    positions[i] = i;
  for (int y = kSortedRows; y < kShuffledRows; ++y) {
    for (int i = 0; i < kPositions; ++i) {
      std::swap(positions[i], positions[i + int(random() % quint32(kPositions - i))]);
    }
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kPositions; ++x)
      row[x] = red(positions[x]);
  }

  for (int y = kShuffledRows; y < kNoiseSize.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kNoiseSize.width(); ++x)
      row[x] = red(int(random() % 256));
  }
  return image;
}

void PageRenderer::DrawFrame(const PageFrame& frame) {
  if (!initialized_)
    return;
  drawLayers(frameTarget_.get(), frame);
  EndFrame();
}

// Looks at the layers first, then locks them again to draw, and returns whether the output was
// drawn. Clearing a damaged rectangle wipes the unchanged layers there too, so every layer that
// reaches it is drawn again.
bool PageRenderer::DrawChangedFrame(const PageFrame& frame, bool force) {
  if (!initialized_)
    return false;
  const QVector<PageFrame::Drawn> looked = frame.Look();
  if (!force && outputHolds_ && looked == outputFrame_ && carried_.IsEmpty())
    return false;
  const QRect page(QPoint(0, 0), targetSize_);
  DamageRegion damage;
  if (outputHolds_ && frame.PageSize() == targetSize_)
    damage = changedArea(outputFrame_, looked, targetSize_).Intersected(page);
  damage.Add(carried_);
  // No damage, as when a forced frame finds nothing changed, repaints the page; so does an output
  // whose picture is unknown.
  if (damage.IsEmpty() || !outputHolds_)
    damage = DamageRegion(page);
  // Both are dropped before the scene opens: if BeginScene fails, the next call finds outputHolds_
  // false and repaints the page, so nothing carried is lost.
  carried_.Clear();
  outputHolds_ = false;
  if (!device_->BeginScene(output_.get()))
    return false;
  const bool whole = damage.Contains(page);
  for (const QRect& rect : damage.Rects()) {
    if (!whole)
      device_->SetClip(rect);
    device_->Clear(0x00000000);
  }
  QVector<PageFrame::Drawn> drawn = frame.ForEachOf(looked, [&](const LayerFrame& layer) {
    if (whole) {
      drawQuad(layer.Record(), frame.PageSize(), layer.IsVideoChannel());
      return;
    }
    const QRect bounds = boundsOf(PageFrame::Describe(layer), frame.PageSize());
    // A quad reaching several rectangles is drawn once in each. As DamageRegion keeps them apart,
    // no pixel gets a translucent layer blended twice.
    for (const QRect& rect : damage.Rects()) {
      if (!rect.intersects(bounds))
        continue;
      device_->SetClip(rect);
      drawQuad(layer.Record(), frame.PageSize(), layer.IsVideoChannel());
    }
  });
  device_->EndScene();
  // What was drawn, not what was looked at. A layer that changed or went in
  // between was drawn only inside the damage of its look, and may still show
  // where its look put it: both places are drawn again next time.
  if (drawn != looked) {
    // A layer that moved between look and draw has its new place carried by this loop and its old
    // one by the next. An entry with drawsMore equals nothing, so it comes here after each frame
    // and carries the whole page.
    for (const PageFrame::Drawn& entry : qAsConst(drawn)) {
      if (!looked.contains(entry))
        carried_.Add(boundsOf(entry, targetSize_));
    }
    for (const PageFrame::Drawn& entry : looked) {
      if (!drawn.contains(entry))
        carried_.Add(boundsOf(entry, targetSize_));
    }
  }
  outputFrame_ = std::move(drawn);
  outputHolds_ = true;
  outputDamage_.Add(damage);
  return true;
}

DamageRegion PageRenderer::TakeOutputDamage() {
  return std::exchange(outputDamage_, DamageRegion());
}

QRect PageRenderer::boundsOf(const PageFrame::Drawn& drawn, const QSize& pageSize) const {
  // What a layer draws after its quad may land anywhere.
  if (drawn.drawsMore)
    return QRect(QPoint(0, 0), targetSize_);
  return LayerBounds(pageSize, drawn.values);
}

// Pairs the two lists by layer: one found only in after damages its new place, one only in before
// its old place, and a changed one both, since the old pixels must go and the new ones come.
DamageRegion PageRenderer::changedArea(const QVector<PageFrame::Drawn>& before,
                                       const QVector<PageFrame::Drawn>& after,
                                       const QSize& pageSize) const {
  const QRect page(QPoint(0, 0), targetSize_);
  QHash<ZnCGSubItem*, int> beforeAt;
  for (int i = 0; i < before.size(); ++i)
    beforeAt.insert(before[i].layer, i);
  DamageRegion damage;
  QVector<bool> matched(before.size(), false);
  // Index in before of the last pair. From A, B, C to A, C the indices run 0, 2 and the order
  // holds; to B, A they run 1, 0, and the drop gives the whole page.
  int lastMatched = -1;
  for (const PageFrame::Drawn& now : after) {
    const auto it = beforeAt.constFind(now.layer);
    if (it == beforeAt.constEnd()) {
      damage.Add(boundsOf(now, pageSize));
      continue;
    }
    // Layers that swapped places in the stack change what covers what.
    if (it.value() < lastMatched)
      return DamageRegion(page);
    lastMatched = it.value();
    matched[it.value()] = true;
    const PageFrame::Drawn& was = before[it.value()];
    if (was == now)
      continue;
    damage.Add(boundsOf(was, pageSize));
    damage.Add(boundsOf(now, pageSize));
  }
  for (int i = 0; i < before.size(); ++i) {
    if (!matched[i])
      damage.Add(boundsOf(before[i], pageSize));
  }
  return damage;
}

bool PageRenderer::DrawFrameTo(const PageFrame& frame, ZnRender::Texture* target) {
  return initialized_ && target && drawLayers(target, frame);
}

bool PageRenderer::drawLayers(ZnRender::Texture* target, const PageFrame& frame) {
  // One scene for the clear and every layer: each scene ends with a flush,
  // on which the software rasteriser's threads wait for each other.
  if (!device_->BeginScene(target))
    return false;
  device_->Clear(0x00000000);
  frame.ForEach([&](const LayerFrame& layer) {
    drawQuad(layer.Record(), frame.PageSize(), layer.IsVideoChannel());
  });
  device_->EndScene();
  return true;
}

// Starts a frame made in steps: DrawLayerRecord then adds layers from the bottom up, each in its
// own scene, and EndFrame copies the result out. DrawFrame does the same in one scene.
void PageRenderer::BeginFrame() {
  if (initialized_)
    clear(frameTarget_.get());
}

bool PageRenderer::clear(ZnRender::Texture* target) {
  if (!device_->BeginScene(target))
    return false;
  device_->Clear(0x00000000);
  device_->EndScene();
  return true;
}

void PageRenderer::EndFrame() {
  if (!initialized_)
    return;
  outputHolds_ = false;
  outputDamage_.Add(QRect(QPoint(0, 0), targetSize_));
  const QRect whole(QPoint(0, 0), targetSize_);
  device_->CopyTexture(frameTarget_.get(), whole, output_.get(), whole);
}

void PageRenderer::DrawLayerRecord(const ZnCGItemImage& record, const QSize& pageSize,
                                   bool videoChannel) {
  if (initialized_)
    drawRecord(frameTarget_.get(), record, pageSize, videoChannel);
}

void PageRenderer::drawRecord(ZnRender::Texture* target, const ZnCGItemImage& record,
                              const QSize& pageSize, bool videoChannel) {
  if (!record.texture || pageSize.isEmpty() || !device_->BeginScene(target))
    return;
  drawQuad(record, pageSize, videoChannel);
  device_->EndScene();
}

// Needs an open scene on the target, and sets what the quad needs itself except the clip, which
// DrawChangedFrame moves between calls.
void PageRenderer::drawQuad(const ZnCGItemImage& record, const QSize& pageSize, bool videoChannel) {
  if (!record.texture || pageSize.isEmpty())
    return;
  const QRectF rect = SnapRect(record.displayRect);
  const bool flip = record.shaderType == kFlipShaderType;
  const double progress = finiteOr(record.progress, 1.0);
  const std::array<float, 16> matrix = LayerMatrix(pageSize, rect, finiteOr(record.angle, 0.0),
                                                   flip, record.shaderArgs[0] != 0, progress);
  device_->BindTexture(1, noise_.get(), kNoiseSampler);
  device_->BindTexture(0, record.texture, kLayerSampler);
  useProgram(flip ? 0 : record.shaderType);
  device_->SetUniformMatrix("WVPMatrix", matrix.data());
  device_->SetUniform("VSProgress", float(progress));
  device_->SetUniform("g_Width", float(rect.width()));
  device_->SetUniform("g_Height", float(rect.height()));
  device_->SetUniform("Progress", float(progress));
  // An opacity that is not finite hides the layer, whereas such a progress counts as finished.
  device_->SetUniform("Scalar", float(finiteOr(record.opacity, 0.0)));
  static const char* const kArgs[6] = {"g_arg_1", "g_arg_2", "g_arg_3",
                                       "g_arg_4", "g_arg_5", "g_arg_6"};
  for (int i = 0; i < 5; ++i)
    device_->SetUniform(kArgs[i], record.shaderArgs[i]);
  // Video channels tell the shader so whatever the animation set.
  device_->SetUniform(kArgs[5], videoChannel ? 1 : record.shaderArgs[5]);
  device_->DrawQuad(kQuad);
  // Runs within the same scene and clip, and before the layer's lock is let go when the record
  // comes from a PageFrame.
  if (record.postDraw)
    record.postDraw();
}

// DrawChangedFrame never writes the frame target, so its picture has to be fetched with
// ReadBackOutput.
bool PageRenderer::ReadBack(const QSize& pageSize, QImage* shown) {
  return readBack(frameTarget_.get(), pageSize, shown);
}

bool PageRenderer::ReadBackOutput(const QSize& pageSize, QImage* shown) {
  return readBack(output_.get(), pageSize, shown);
}

bool PageRenderer::readBack(ZnRender::Texture* source, const QSize& pageSize, QImage* shown) {
  if (!initialized_ || !shown || pageSize.isEmpty())
    return false;
  if (!device_->ReadBack(source, &readBack_) && !device_->ReadBack(source, &readBack_)) {
    ZNCG_PAGE_LOG("CreateShowImage lock twice failed");
    return false;
  }
  if (readBack_.size() == pageSize) {
    // The shown image takes the pixels; the old one becomes the next buffer.
    std::swap(*shown, readBack_);
    return true;
  }
  // The page changed size after its targets were made: fill only what the
  // target holds.
  QImage image(pageSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so the part beyond the target must be cleared: a 400 by 200
  // page over 320 by 180 targets stays transparent outside them. A smaller page is cut. Source
  // mode copies alpha instead of blending it.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), readBack_);
  painter.end();
  *shown = image;
  return true;
}

// Draws the chosen layers moved by offset, then the outline, last so that it lies on top, and
// copies the result to the shared drag texture.
void PageRenderer::DrawDragPicture(const PageFrame& chosen, const QPoint& offset,
                                   const QRectF& selectedRect) {
  if (!initialized_)
    return;
  clear(selection_.get());
  chosen.ForEach(
      [&](const LayerFrame& layer) { drawDragLayer(layer.Record(), chosen.PageSize(), offset); });
  if (device_->BeginScene(selection_.get())) {
    const QRectF r = selectedRect.translated(offset);
    // A strip does not close itself, so the first corner comes again as the fifth point.
    device_->DrawLineStrip(
        {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()},
        kDragOutlineColor);
    device_->EndScene();
  }
  const QRect whole(QPoint(0, 0), targetSize_);
  device_->CopyTexture(selection_.get(), whole, drag_.get(), whole);
}

// Shows the layer at rest: no flip, animator type 0 and progress 1, whatever its animation is
// doing, with its opacity scaled by kDragOpacity. The rectangle is snapped before the move; the
// offset is in whole pixels, so it stays on them.
void PageRenderer::drawDragLayer(const ZnCGItemImage& record, const QSize& pageSize,
                                 const QPoint& offset) {
  const QRectF rect = SnapRect(record.displayRect);
  if (!device_->BeginScene(selection_.get()))
    return;
  const std::array<float, 16> matrix = LayerMatrix(pageSize, rect.translated(offset),
                                                   finiteOr(record.angle, 0.0), false, false, 1.0);
  // The noise texture stays on unit 1 from the frame.
  device_->BindTexture(0, record.texture, kLayerSampler);
  useProgram(0);
  device_->SetUniformMatrix("WVPMatrix", matrix.data());
  device_->SetUniform("g_Width", float(rect.width()));
  device_->SetUniform("g_Height", float(rect.height()));
  device_->SetUniform("Scalar", float(finiteOr(record.opacity, 0.0) * kDragOpacity));
  device_->SetUniform("Progress", 1.0f);
  device_->DrawQuad(kQuad);
  device_->EndScene();
}

}  // namespace ZnCG_NS
