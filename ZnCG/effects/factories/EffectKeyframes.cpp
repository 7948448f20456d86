/*
 * Turns a keyframe array into initialised segments in array order, while the callback chooses the
 * class. The caller takes ownership of the raw pointers.
 */
#include "EffectKeyframes.h"

#include "effects/EffectNumbers.h"

namespace ZnEffect {

void BuildSegments(QVector<CGEffectBase*>& segments, const EffectArgWrapper& args,
                   const QString& key,
                   const std::function<CGEffectBase*(const QJsonObject& keyframe)>& make) {
  if (!args.args)
    return;
  const QJsonValue value = args.args->value(key);
  if (!value.isArray())
    return;
  const int wholeMs = TruncToInt(args.duration);
  const QJsonArray keyframes = value.toArray();
  for (const QJsonValue& element : keyframes) {
    QJsonObject keyframe = element.toObject();
    // Of 3000 ms, a percent of 0.25 gives 750; a missing percent gives 0. This overwrites a length
    // stored in the element.
    keyframe.insert(QStringLiteral("this_dur"),
                    double(wholeMs) * keyframe.value(QStringLiteral("percent")).toDouble());
    CGEffectBase* segment = make(keyframe);
    if (!segment)
      continue;
    segment->InitCommonArgs(keyframe);
    segments.append(segment);
  }
}

}  // namespace ZnEffect
