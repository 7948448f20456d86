#pragma once

#include "CGEffectMoveLoader.h"

// An arc move keyframe: radius and which of the four arcs.
class ZNCG_EXPORT CGEffectMoveArcLoader : public CGEffectMoveLoader {
 public:
  CGEffectMoveArcLoader();
  CGEffectMoveArcLoader(const QJsonObject& object);
  CGEffectMoveArcLoader(const CGEffectMoveArcLoader& other);
  CGEffectMoveArcLoader& operator=(const CGEffectMoveArcLoader& other);
  using CGEffectLoader::operator=;
  ~CGEffectMoveArcLoader() override;

  double GetRadius() const;
  void SetRadius(double value);
  int GetRaiseType() const;
  void SetRaiseType(int value);
};
