/*
 * Declares named accessors for the rotation keys of a keyframe; the values live in the base
 * loader's JSON object, so copies and assignments need no handling of extra fields.
 */
#pragma once

#include "CGEffectLoader.h"

// A rotation keyframe, in degrees.
class ZNCG_EXPORT CGEffectRotationLoader : public CGEffectLoader {
 public:
  CGEffectRotationLoader();
  CGEffectRotationLoader(const QJsonObject& object);
  CGEffectRotationLoader(const CGEffectRotationLoader& other);
  CGEffectRotationLoader& operator=(const CGEffectRotationLoader& other);
  using CGEffectLoader::operator=;
  ~CGEffectRotationLoader() override;

  double GetBegin() const;
  void SetBegin(double value);
  double GetChangeValue() const;
  void SetChangeValue(double value);
  bool GetIsChangeSmooth() const;
  void SetIsChangeSmooth(bool value);
};
