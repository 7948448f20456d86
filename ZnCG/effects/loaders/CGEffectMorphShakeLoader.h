#pragma once

#include "CGEffectLoader.h"

// A shake keyframe; kept in stored effects, not played.
class ZNCG_EXPORT CGEffectMorphShakeLoader : public CGEffectLoader {
 public:
  CGEffectMorphShakeLoader();
  CGEffectMorphShakeLoader(const QJsonObject& object);
  CGEffectMorphShakeLoader(const CGEffectMorphShakeLoader& other);
  CGEffectMorphShakeLoader& operator=(const CGEffectMorphShakeLoader& other);
  using CGEffectLoader::operator=;
  ~CGEffectMorphShakeLoader() override;
};
