/*
 * Turns rendering calls into log lines and, for draws, copies of the state in force. The logging
 * methods take mutex_ and pass through record(), which appends the line before it decides whether
 * the call goes ahead, so refused calls show in the log too. BeginScene, SetClip, BindTexture and
 * the uniform setters gather state in current_, and DrawQuad stores a copy of it. No pixels are
 * kept: a write, a copy or a finished scene leaves its trace as a new texture version.
 */
#include "RecordingDevice.h"

#include <QMutexLocker>

#include <atomic>

namespace ZnRender {
namespace {

// The version is atomic because Version() is read without the device's lock while another thread
// may be marking a change.
class RecordedTexture : public Texture {
 public:
  using Texture::Texture;
  quint64 Version() const override { return version_.load(); }
  void MarkChanged() { version_.store(NextTextureVersion()); }

 private:
  std::atomic<quint64> version_{NextTextureVersion()};
};

// Textures of other devices may come here in tests; they keep their own.
void markChanged(Texture* texture) {
  // The cast also yields null for a null pointer, so EndScene can pass its target unchecked.
  if (auto* recorded = dynamic_cast<RecordedTexture*>(texture))
    recorded->MarkChanged();
}

class RecordedProgram : public ShaderProgram {};

QString sizeText(const QSize& s) {
  return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QString rectText(const QRectF& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString argbText(unsigned int argb) {
  // Pads to eight lower-case digits, so 0xFF becomes "0x000000ff" and log lines compare as plain
  // text.
  return QStringLiteral("0x%1").arg(argb, 8, 16, QLatin1Char('0'));
}

}  // namespace

// Replaces an earlier limit and restarts its count. With afterCount 2 the next two calls go ahead
// and the third and later ones fail, until ClearFailures.
void RecordingDevice::FailOperation(const QString& operation, int afterCount) {
  QMutexLocker lock(&mutex_);
  failAfter_.insert(operation, afterCount);
  seen_.remove(operation);
}

void RecordingDevice::ClearFailures() {
  QMutexLocker lock(&mutex_);
  failAfter_.clear();
  seen_.clear();
}

QStringList RecordingDevice::Calls() const {
  QMutexLocker lock(&mutex_);
  return calls_;
}

// The log holds bare texture pointers and keeps no texture alive: compare them freely, but follow
// one only while its owner still holds it.
QVector<RecordingDevice::Draw> RecordingDevice::Draws() const {
  QMutexLocker lock(&mutex_);
  return draws_;
}

QVector<RecordingDevice::SpriteBatch> RecordingDevice::SpriteBatches() const {
  QMutexLocker lock(&mutex_);
  return spriteBatches_;
}

// Leaves failure limits, their counts and current_ alone, so state set before the clearing still
// shows in the next draw.
void RecordingDevice::ClearLog() {
  QMutexLocker lock(&mutex_);
  calls_.clear();
  draws_.clear();
  spriteBatches_.clear();
}

int RecordingDevice::CountCalls(const QString& operation) const {
  QMutexLocker lock(&mutex_);
  int n = 0;
  for (const QString& c : calls_) {
    // The added space keeps "ReadBack" from counting "ReadBackRect ..." lines; the equality
    // catches calls logged without detail.
    if (c == operation || c.startsWith(operation + QLatin1Char(' ')))
      ++n;
  }
  return n;
}

bool RecordingDevice::record(const QString& operation, const QString& detail) {
  calls_.append(detail.isEmpty() ? operation : operation + QLatin1Char(' ') + detail);
  auto it = failAfter_.constFind(operation);
  if (it == failAfter_.constEnd())
    return true;
  // Only operations with a limit reach this line, and the count starts from 0 at the first use of
  // the key. True means go ahead: with limit 2, counts 1 and 2 pass and 3 does not.
  const int count = ++seen_[operation];
  return count <= it.value();
}

TexturePtr RecordingDevice::CreateTexture(const QSize& size, TextureUsage usage, bool shared) {
  QMutexLocker lock(&mutex_);
  const QString detail =
      sizeText(size) +
      (usage == TextureUsage::Dynamic ? QStringLiteral(" dynamic") : QStringLiteral(" target")) +
      (shared ? QStringLiteral(" shared") : QString());
  // record() stands first so that an empty size is still logged and counted.
  if (!record(QStringLiteral("CreateTexture"), detail) || size.isEmpty())
    return nullptr;
  auto texture = std::make_shared<RecordedTexture>(size, usage);
  // Handles are rising numbers, not addresses, so a later texture does not take over an old
  // handle. The map holds weak pointers and does not prolong a texture's life.
  if (shared)
    shared_.insert(reinterpret_cast<SharedHandle>(nextHandle_++), texture);
  return texture;
}

SharedHandle RecordingDevice::GetSharedHandle(const TexturePtr& texture) {
  QMutexLocker lock(&mutex_);
  for (auto it = shared_.cbegin(); it != shared_.cend(); ++it) {
    if (it.value().lock() == texture)
      return it.key();
  }
  return nullptr;
}

TexturePtr RecordingDevice::OpenSharedTexture(SharedHandle handle) {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("OpenSharedTexture"), QString());
  // An unknown handle gives an empty weak pointer, so it ends in null just like a texture whose
  // owners have gone.
  return shared_.value(handle).lock();
}

bool RecordingDevice::WriteTexture(Texture* texture, const QImage& image) {
  QMutexLocker lock(&mutex_);
  const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
  if (!record(QStringLiteral("WriteTexture"),
              sizeText(image.size()) +
                  (premultiplied ? QStringLiteral(" premultiplied") : QString()))) {
    return false;
  }
  // Logged before it is checked, so a rejected write is visible as well. The image's size is not
  // compared with the texture's.
  if (!texture || texture->Usage() != TextureUsage::Dynamic)
    return false;
  markChanged(texture);
  return true;
}

bool RecordingDevice::WriteTextureRows(Texture* texture, const QImage& rows, int top) {
  QMutexLocker lock(&mutex_);
  if (!record(QStringLiteral("WriteTextureRows"),
              sizeText(rows.size()) + QStringLiteral(" at row %1").arg(top))) {
    return false;
  }
  if (!texture || texture->Usage() != TextureUsage::Dynamic)
    return false;
  markChanged(texture);
  return true;
}

bool RecordingDevice::CopyTexture(Texture* src, const QRect& srcRect, Texture* dst,
                                  const QRect& dstRect) {
  QMutexLocker lock(&mutex_);
  if (!record(QStringLiteral("CopyTexture"),
              rectText(srcRect) + QStringLiteral(" -> ") + rectText(dstRect))) {
    return false;
  }
  // Sizes, rectangles and usage go unchecked; null rectangles are logged as "0,0 0x0 -> 0,0 0x0".
  if (!src || !dst)
    return false;
  markChanged(dst);
  return true;
}

bool RecordingDevice::ReadBack(Texture* src, QImage* out) {
  QMutexLocker lock(&mutex_);
  if (!record(QStringLiteral("ReadBack"), QString()) || !src || !out)
    return false;
  *out = QImage(src->Size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents; without the fill, comparisons would vary from run to run.
  out->fill(Qt::transparent);
  return true;
}

bool RecordingDevice::ReadBackRect(Texture* src, const QRect& rect, QImage* out) {
  QMutexLocker lock(&mutex_);
  if (!record(QStringLiteral("ReadBackRect"), rectText(rect)) || !src || !out)
    return false;
  // Succeeds only for a picture of the source's size and leaves its pixels as they were.
  return out->size() == src->Size();
}

ProgramPtr RecordingDevice::CreateProgram(const QByteArray& vertexSource,
                                          const QByteArray& pixelSource, QString* error) {
  QMutexLocker lock(&mutex_);
  if (!record(QStringLiteral("CreateProgram"), QString()) || vertexSource.isEmpty() ||
      pixelSource.isEmpty()) {
    // A requested failure and an empty source give the same text; on success error is not touched.
    if (error)
      *error = QStringLiteral("no shader source");
    return nullptr;
  }
  return std::make_shared<RecordedProgram>();
}

bool RecordingDevice::BeginScene(Texture* target) {
  QMutexLocker lock(&mutex_);
  // Set before the outcome is known, so a refused scene also becomes current. Textures, samplers
  // and uniforms carry over from the scene before.
  current_.target = target;
  current_.clip = QRect();
  return record(QStringLiteral("BeginScene"), target ? sizeText(target->Size()) : QString()) &&
         target;
}

void RecordingDevice::Clear(unsigned int argb) {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("Clear"), argbText(argb));
}

void RecordingDevice::SetClip(const QRect& rect) {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("SetClip"), rect.isNull() ? QStringLiteral("none") : rectText(rect));
  current_.clip = rect;
}

void RecordingDevice::SetProgram(ShaderProgram* program) {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("SetProgram"), program ? QString() : QStringLiteral("null"));
}

void RecordingDevice::SetUniform(const char* name, float value) {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("SetUniform"),
         QString::fromLatin1(name) + QLatin1Char(' ') + QString::number(value));
  // The log prints 1.0f and 1 alike; the variant keeps the type, which tells the two overloads
  // apart.
  current_.uniforms.insert(QString::fromLatin1(name), QVariant(value));
}

void RecordingDevice::SetUniform(const char* name, int value) {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("SetUniform"),
         QString::fromLatin1(name) + QLatin1Char(' ') + QString::number(value));
  current_.uniforms.insert(QString::fromLatin1(name), QVariant(value));
}

void RecordingDevice::SetUniformMatrix(const char* name, const float rowMajor[16]) {
  QMutexLocker lock(&mutex_);
  QVector<float> m(16);
  QStringList text;
  for (int i = 0; i < 16; ++i) {
    m[i] = rowMajor[i];
    text << QString::number(rowMajor[i]);
  }
  record(QStringLiteral("SetUniformMatrix"),
         QString::fromLatin1(name) + QLatin1Char(' ') + text.join(QLatin1Char(',')));
  current_.uniforms.insert(QString::fromLatin1(name), QVariant::fromValue(m));
}

void RecordingDevice::BindTexture(int unit, Texture* texture, const SamplerState& sampler) {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("BindTexture"),
         QString::number(unit) + (texture ? QString() : QStringLiteral(" null")));
  // Binding null stores a null entry for the unit rather than removing it.
  current_.textures.insert(unit, texture);
  current_.samplers.insert(unit, sampler);
}

void RecordingDevice::DrawQuad(const Vertex vertices[4]) {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("DrawQuad"), QString());
  for (int i = 0; i < 4; ++i)
    current_.vertices[i] = vertices[i];
  // The append copies current_, so state set later does not alter draws already recorded.
  draws_.append(current_);
}

void RecordingDevice::DrawSprite(Texture* texture, const QRectF& targetRect, float opacity) {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("DrawSprite"), rectText(targetRect) + QLatin1Char(' ') +
                                           QString::number(opacity) +
                                           (texture ? QString() : QStringLiteral(" null")));
}

void RecordingDevice::DrawSprites(Texture* texture, const SpriteQuad* quads, int count,
                                  SpriteBlend blend) {
  QMutexLocker lock(&mutex_);
  // Null quads or a negative count become an empty batch, which is still logged and stored.
  const int n = quads ? qMax(count, 0) : 0;
  record(QStringLiteral("DrawSprites"),
         QString::number(n) +
             (blend == SpriteBlend::AddLight ? QStringLiteral(" add") : QStringLiteral(" over")) +
             (texture ? QString() : QStringLiteral(" null")));
  SpriteBatch batch;
  batch.target = current_.target;
  batch.texture = texture;
  batch.blend = blend;
  batch.quads.reserve(n);
  for (int i = 0; i < n; ++i)
    batch.quads.append(quads[i]);
  spriteBatches_.append(batch);
}

void RecordingDevice::DrawLineStrip(const QVector<QPointF>& points, unsigned int argb) {
  QMutexLocker lock(&mutex_);
  QStringList text;
  for (const QPointF& p : points)
    text << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
  record(QStringLiteral("DrawLineStrip"),
         text.join(QLatin1Char(' ')) + QLatin1Char(' ') + argbText(argb));
}

void RecordingDevice::EndScene() {
  QMutexLocker lock(&mutex_);
  record(QStringLiteral("EndScene"), QString());
  // Uses the target of the latest BeginScene, which must therefore live until the scene ends.
  markChanged(current_.target);
  current_.clip = QRect();
}

}  // namespace ZnRender
