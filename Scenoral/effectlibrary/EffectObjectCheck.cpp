/*
 * Checks an effect object before it is taken in, repairing what can be held in range and refusing
 * what cannot. One Pass travels through all the checks and collects verdict and reasons, so a
 * refusal does not stop the later ones and the user sees every reason. The tracks come first
 * because checkZero needs the number of position keyframes. The work is done on a copy, which
 * replaces the caller's object only when the verdict is Clamped.
 */
#include "EffectObjectCheck.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace {

const char* const kTracks[] = {"move", "alpha", "rotation", "morph"};

// The verdict of one pass over a JSON object's numbers.
struct Pass {
  bool refused = false;
  bool clamped = false;
  QStringList reasons;

  void refuse(const QString& why) {
    refused = true;
    reasons << why;
  }
  void clamp(const QString& what) {
    clamped = true;
    reasons << what;
  }
};

// NaN fails both comparisons and comes back unchanged, so callers test for finite values first.
double bounded(double v, double lo, double hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Every number of a keyframe or shader object must be finite; a huge one is
// held at the magnitude limit. Nested values are left alone: the engine
// reads only top-level numbers.
void checkNumbers(QJsonObject& object, const QString& where, Pass& pass) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it.value().isDouble())
      continue;
    const double v = it.value().toDouble();
    if (!std::isfinite(v)) {
      pass.refuse(QStringLiteral("%1的“%2”不是有效数值").arg(where, it.key()));
      continue;
    }
    const double held =
        bounded(v, -EffectObjectCheck::kMaxMagnitude, EffectObjectCheck::kMaxMagnitude);
    if (held != v) {
      // Writes through the iterator into the object itself, so no separate insert is needed.
      it.value() = held;
      pass.clamp(QStringLiteral("%1的“%2”超出范围,已限制").arg(where, it.key()));
    }
  }
}

// A keyframe's share of the effect's duration lies between 0 and 1: a
// negative share would give a segment a negative duration.
void checkPercent(QJsonObject& keyframe, const QString& where, Pass& pass) {
  const QJsonValue value = keyframe.value(QStringLiteral("percent"));
  // A value that is not finite has already been refused by checkNumbers.
  if (!value.isDouble() || !std::isfinite(value.toDouble()))
    return;
  const double v = value.toDouble();
  // A share of 1.3 becomes 1 and -0.2 becomes 0.
  const double held = bounded(v, 0.0, 1.0);
  if (held == v)
    return;
  keyframe.insert(QStringLiteral("percent"), held);
  pass.clamp(QStringLiteral("%1的时长比例超出0到1,已限制").arg(where));
}

// Returns the track's keyframe count, or 0 when the key is missing or holds no array. Keyframes
// that are no objects still count, but they refuse the whole effect anyway.
int checkTrack(QJsonObject& effect, const QString& key, Pass& pass) {
  const QJsonValue value = effect.value(key);
  if (!value.isArray())
    return 0;
  QJsonArray keyframes = value.toArray();
  // Refused before the loop, so an oversized track costs no walk and adds one reason instead of
  // one per keyframe.
  if (keyframes.size() > EffectObjectCheck::kMaxKeyframesPerTrack) {
    pass.refuse(QStringLiteral("轨道“%1”的关键帧过多(%2个,最多%3个)")
                    .arg(key)
                    .arg(keyframes.size())
                    .arg(EffectObjectCheck::kMaxKeyframesPerTrack));
    return keyframes.size();
  }
  for (int i = 0; i < keyframes.size(); ++i) {
    const QString where = QStringLiteral("轨道“%1”第%2个关键帧").arg(key).arg(i + 1);
    if (!keyframes.at(i).isObject()) {
      pass.refuse(where + QStringLiteral("不是对象"));
      continue;
    }
    QJsonObject keyframe = keyframes.at(i).toObject();
    checkNumbers(keyframe, where, pass);
    checkPercent(keyframe, where, pass);
    // toObject and toArray give copies, so the keyframe has to be put back into the array, and the
    // array into the effect below.
    keyframes[i] = keyframe;
  }
  effect.insert(key, keyframes);
  return keyframes.size();
}

// The zero point names a boundary between position keyframes, 0 to N.
void checkZero(QJsonObject& effect, int moveCount, Pass& pass) {
  const QJsonValue value = effect.value(QStringLiteral("zero"));
  if (!value.isDouble())
    return;
  const double v = value.toDouble();
  if (!std::isfinite(v)) {
    pass.refuse(QStringLiteral("锚点不是有效数值"));
    return;
  }
  // With three position keyframes, 5 becomes 3, -1 becomes 0 and 1.5 becomes 1. Without any, only
  // 0 is left.
  const double held = std::floor(bounded(v, 0.0, double(moveCount)));
  if (held == v)
    return;
  effect.insert(QStringLiteral("zero"), held);
  pass.clamp(QStringLiteral("锚点超出范围,已限制"));
}

void checkShader(QJsonObject& effect, Pass& pass) {
  const QJsonValue value = effect.value(QStringLiteral("shader"));
  if (!value.isObject())
    return;
  QJsonObject shader = value.toObject();
  const QString where = QStringLiteral("转场");
  checkNumbers(shader, where, pass);
  const QJsonValue type = shader.value(QStringLiteral("shader_type"));
  if (type.isDouble() && std::isfinite(type.toDouble())) {
    const double v = type.toDouble();
    // Valid types are the whole numbers from 0 to kShaderCount - 1. Others, such as -1 or 2.5,
    // become 0 instead of the nearest valid type, which would pick an unrelated transition.
    if (v < 0 || v >= EffectObjectCheck::kShaderCount || v != std::floor(v)) {
      shader.insert(QStringLiteral("shader_type"), 0);
      pass.clamp(QStringLiteral("转场类型%1未知,已改为无").arg(v));
    }
  }
  effect.insert(QStringLiteral("shader"), shader);
}

}  // namespace

EffectObjectCheck::Verdict EffectObjectCheck::Check(QJsonObject& effect, QStringList* reasons) {
  QJsonObject work = effect;
  Pass pass;
  int moveCount = 0;
  for (const char* track : kTracks) {
    const int count = checkTrack(work, QLatin1String(track), pass);
    if (qstrcmp(track, "move") == 0)
      moveCount = count;
  }
  checkZero(work, moveCount, pass);
  checkShader(work, pass);
  // Appended to what the caller's list already holds, for refusals and clamps alike.
  if (reasons)
    *reasons << pass.reasons;
  // Refusal outranks clamping: an effect with both is refused and the caller's object stays as it
  // was.
  if (pass.refused)
    return Refused;
  if (!pass.clamped)
    return Accepted;
  effect = work;
  return Clamped;
}
