#pragma once

#include "CGEffectLoader.h"

// A size keyframe: begin size percent and the change to the end.
class ZNCG_EXPORT CGEffectMorphSizeLoader : public CGEffectLoader {
 public:
  CGEffectMorphSizeLoader();
  CGEffectMorphSizeLoader(const QJsonObject& object);
  CGEffectMorphSizeLoader(const CGEffectMorphSizeLoader& other);
  CGEffectMorphSizeLoader& operator=(const CGEffectMorphSizeLoader& other);
  using CGEffectLoader::operator=;
  ~CGEffectMorphSizeLoader() override;

  double GetBegin() const;
  void SetBegin(double value);
  double GetOtherendPercent() const;
  void SetOtherendPercent(double value);
};
