/*
 * Passes a shader code and its arguments to the record and, for three of the codes, arranges for
 * particles to be drawn later. InitArgs makes the emitter and LoadParticleTexture the sprite, in
 * that order, because the picture depends on the code. ApplyToRecord then works out the particle's
 * place and stores a callback, which draws through the sprite when it is called. Without both
 * emitter and sprite, only the shader values are set.
 */
#include "CGEffectShader.h"

#include "effects/EffectNumbers.h"
#include "effects/particles/ParticleSingle.h"
#include "effects/particles/ParticleSprite.h"
#include "effects/particles/hgeParticleSystem.h"

#include <platform/AppDir.h>

#include <QImage>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const char* const kArgKeys[CGEffectShader::kArgCount] = {"arg1", "arg2", "arg3",
                                                         "arg4", "arg5", "arg6"};
constexpr int kBackwards = 1;  // argument 1 of codes 4 and 5
constexpr float kTrailStepS = 1.0f;

}  // namespace

CGEffectShader::CGEffectShader() {
  name = QStringLiteral("shader");
}

CGEffectShader::~CGEffectShader() = default;

void CGEffectShader::InitArgs(const QJsonObject& keyframe) {
  shaderType_ = keyframe.value(QStringLiteral("shader_type")).toInt();
  this_dur = ReadDuration(keyframe);
  for (int i = 0; i < kArgCount; ++i)
    args_[i] = keyframe.value(QLatin1String(kArgKeys[i])).toInt();
  // Colours are ARGB values; the particle takes their RGB part.
  if (shaderType_ == kEdgeLight) {
    // args_ counts from 0, so this is "arg2"; the sweep uses "arg3" because its "arg2" selects the
    // motion. The cast keeps the bits of a negative int: -1 becomes 0xFFFFFFFF.
    particle_ = std::make_unique<ParticleSingle>(quint32(args_[1]));
  } else if (shaderType_ == kSweepLight) {
    particle_ = std::make_unique<ParticleSingle>(quint32(args_[2]));
  } else if (shaderType_ == kTrail) {
    particle_ = std::make_unique<hgeParticleSystem>();
    particle_->Fire();
  } else {
    particle_.reset();
  }
}

void CGEffectShader::LoadParticleTexture(ZnRender::RenderDevice* device) {
  // The device is remembered before anything is loaded, so a failed load is not tried again on
  // later calls. A null device leaves the field null, and a later call can still load.
  if (device_)
    return;
  device_ = device;
  QString file;
  if (shaderType_ == kSweepLight || shaderType_ == kEdgeLight)
    file = QStringLiteral("hlsl/particles3.png");
  else if (shaderType_ == kTrail)
    file = QStringLiteral("hlsl/particles.png");
  if (!device_ || file.isEmpty())
    return;
  const QImage picture =
      QImage(ZnPlatform::AppFilePath(file)).convertToFormat(QImage::Format_ARGB32);
  if (picture.isNull())
    return;
  ZnRender::TexturePtr texture =
      device_->CreateTexture(picture.size(), ZnRender::TextureUsage::Dynamic, false);
  if (!texture || !device_->WriteTexture(texture.get(), picture))
    return;
  // The size must be read here, before the texture is moved into the sprite.
  textureSize_ = texture->Size();
  sprite_ = std::make_unique<ParticleSprite>(device_, std::move(texture));
}

QPointF CGEffectShader::OutlinePoint(const QRectF& rect, double q) {
  const double w = rect.width();
  const double h = rect.height();
  const double perimeter = 2 * (std::abs(w) + std::abs(h));
  // Written as a negation so that a perimeter that is not a number is caught along with zero.
  if (!(perimeter > 0) || !std::isfinite(perimeter))
    return rect.topLeft();
  // Distance to walk from the top-left corner. For a 100 by 50 rectangle, q = 0.5 gives 150: the
  // top edge uses up 100 and the remaining 50 ends at the bottom-right corner.
  double d = std::clamp(std::isfinite(q) ? q : 0.0, 0.0, 1.0) * perimeter;
  // The four edges in outline order: from, step.
  const QPointF corners[4] = {rect.topLeft(), QPointF(rect.x() + w, rect.y()),
                              QPointF(rect.x() + w, rect.y() + h), QPointF(rect.x(), rect.y() + h)};
  const double lengths[4] = {std::abs(w), std::abs(h), std::abs(w), std::abs(h)};
  for (int e = 0; e < 4; ++e) {
    // The last edge takes whatever is left, so rounding in the subtractions cannot carry the walk
    // past the outline; the min below stops it at the corner.
    if (d <= lengths[e] || e == 3) {
      const QPointF to = corners[(e + 1) % 4];
      const double t = lengths[e] > 0 ? std::min(d / lengths[e], 1.0) : 0.0;
      return corners[e] + (to - corners[e]) * t;
    }
    d -= lengths[e];
  }
  return rect.topLeft();
}

QPointF CGEffectShader::SweepPoint(const QRectF& rect, double p) const {
  // Whole pixels, each coordinate truncated toward zero.
  auto whole = [](double v) { return double(ZnEffect::TruncToInt(v)); };
  // The value that reverses the run round the outline for code 5 here selects the vertical middle
  // line, top to bottom, instead of the horizontal one, left to right.
  const bool down = args_[0] == kBackwards;
  const double midX = whole(rect.left() + rect.width() / 2);
  const double midY = whole(rect.top() + rect.height() / 2);
  const QPointF a = down ? QPointF(midX, whole(rect.top())) : QPointF(whole(rect.left()), midY);
  const QPointF b = down ? QPointF(midX, whole(rect.bottom())) : QPointF(whole(rect.right()), midY);
  // f is the share of the way from a to b. At p = 0, 0.25, 0.5 and 1, mode 2 gives 0, 0.5, 1 and
  // 0, and mode 3 gives 1, 0.5, 0 and 1.
  double f = 1.0;
  switch (args_[1]) {
    case 0:
      f = p;
      break;
    case 1:
      f = 1 - p;
      break;
    case 2:  // out and back
      f = p <= 0.5 ? 2 * p : 2 * (1 - p);
      break;
    case 3:  // back and out again
      f = p < 0.5 ? 2 * (0.5 - p) : 2 * (p - 0.5);
      break;
    default:
      break;  // rests at b
  }
  return a + (b - a) * f;
}

std::shared_ptr<CGEffectShader> CGEffectShader::keepAlive() {
  // A segment in an animation's lists is shared, so the callback keeps it
  // alive through a rebuild that drops it before the page draws. One made
  // on its own is kept by its maker.
  std::shared_ptr<CGEffectBase> owner = weak_from_this().lock();
  if (owner)
    return std::static_pointer_cast<CGEffectShader>(owner);
  // Shares ownership with an empty pointer, so the result points at this segment but neither keeps
  // it alive nor deletes it.
  return std::shared_ptr<CGEffectShader>(std::shared_ptr<CGEffectShader>(), this);
}

void CGEffectShader::Apply(ZnCG_NS::ZnCGItemTransform& values) {
  values.shaderType = shaderType_;
  std::copy(args_, args_ + kArgCount, values.shaderArgs);
}

void CGEffectShader::ApplyToRecord(ZnCG_NS::ZnCGItemImage& record) {
  const double p = record.progress;
  const QRectF r = record.displayRect;
  // Cleared first, so a record that comes with an earlier callback does not keep it when no
  // particle is due.
  record.postDraw = nullptr;
  if (sprite_ && particle_) {
    // The single particles vanish once progress reaches 1; the trail has no such limit. Progress
    // is taken from the record, not computed from this_dur.
    if (shaderType_ == kEdgeLight && p < 1) {
      const QPointF point = OutlinePoint(r, args_[0] == kBackwards ? 1 - p : p);
      const int size = args_[2];
      // Point and size are captured by value, so the callback draws what was worked out for this
      // record even if the segment is applied again first.
      record.postDraw = [self = keepAlive(), point, size] { self->drawSingle(point, size); };
    } else if (shaderType_ == kSweepLight && p < 1) {
      const QPointF point = SweepPoint(r, p);
      const int size = args_[3];
      record.postDraw = [self = keepAlive(), point, size] { self->drawSingle(point, size); };
    } else if (shaderType_ == kTrail) {
      const QPointF point = OutlinePoint(r, p);
      if (!trailPlaced_) {
        // Sparks fall between the emitter's last two places: both start on
        // the outline, not at the page's corner.
        particle_->MoveTo(float(point.x()), float(point.y()), false);
        particle_->MoveTo(float(point.x()), float(point.y()), false);
        trailPlaced_ = true;
      }
      // Each call advances the trail by the same fixed step, however much time has passed, so
      // applying the segment twice for one frame moves the sparks twice. Updating before MoveTo
      // makes new sparks use the two previous places.
      particle_->Update(kTrailStepS);
      particle_->MoveTo(float(point.x()), float(point.y()), false);
      record.postDraw = [self = keepAlive()] { self->drawTrail(); };
    }
  }
  // Runs for every code, with or without particles, so the pixel shader gets its values even when
  // no picture was loaded.
  Apply(record);
}

// Relies on the sprite and emitter being present, which ApplyToRecord checks before it stores the
// callback.
void CGEffectShader::drawSingle(const QPointF& point, int sizePx) {
  sprite_->Begin(ZnRender::SpriteBlend::AddLight);
  particle_->MoveTo(float(point.x()), float(point.y()), true);
  // The scale turns the picture's size into sizePx on each axis: 64 on a picture 128 wide gives
  // 0.5. A picture that is not square is stretched to a square.
  particle_->Transpose(float(sizePx) / float(textureSize_.width()),
                       float(sizePx) / float(textureSize_.height()));
  particle_->Render(*this);
  sprite_->End();
}

// Draws the emitter as it stands at the time of the call, since the trail's callback captures no
// position of its own.
void CGEffectShader::drawTrail() {
  sprite_->Begin(ZnRender::SpriteBlend::AddLight);
  particle_->Render(*this);
  sprite_->End();
}

void CGEffectShader::DrawParticle(float x, float y, float rotationDeg, float sx, float sy,
                                  quint32 argb) {
  // Can be called directly with no picture loaded, in which case nothing is drawn.
  if (sprite_)
    sprite_->Draw(x, y, rotationDeg, sx, sy, argb);
}
