/*
 * Declares named accessors for the alpha keys of a keyframe; the class adds no data of its own, so
 * its whole state is the base loader's.
 */
#pragma once

#include "CGEffectLoader.h"

// A transparency keyframe, in transparency percent.
class ZNCG_EXPORT CGEffectAlphaLoader : public CGEffectLoader {
 public:
  CGEffectAlphaLoader();
  // Not explicit, so a QJsonObject converts to this loader implicitly.
  CGEffectAlphaLoader(const QJsonObject& object);
  CGEffectAlphaLoader(const CGEffectAlphaLoader& other);
  CGEffectAlphaLoader& operator=(const CGEffectAlphaLoader& other);
  using CGEffectLoader::operator=;
  ~CGEffectAlphaLoader() override;

  double GetBegin() const;
  void SetBegin(double value);
  double GetChangeValue() const;
  void SetChangeValue(double value);
  bool GetIsChangeSmooth() const;
  void SetIsChangeSmooth(bool value);
  double GetAlphaMax() const;
  void SetAlphaMax(double value);
  double GetAlphaMin() const;
  void SetAlphaMin(double value);
};
