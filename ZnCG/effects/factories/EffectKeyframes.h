#pragma once

#include "effects/segments/CGEffectBase.h"
#include "EffectArgWrapper.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

#include <functional>

namespace ZnEffect {

// Walks the keyframe array under key in the wrapper's working copy: each
// element is copied, given "this_dur" = whole ms of the duration x
// "percent", and offered to make(); a segment it returns is initialised with
// the copy and appended. Nothing when the value is not an array.
void BuildSegments(QVector<CGEffectBase*>& segments, const EffectArgWrapper& args,
                   const QString& key,
                   const std::function<CGEffectBase*(const QJsonObject& keyframe)>& make);

}  // namespace ZnEffect
