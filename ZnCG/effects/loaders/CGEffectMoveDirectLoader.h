/*
 * Declares a move loader that differs from its base only in the move_type it writes by default and
 * checks for.
 */
#pragma once

#include "CGEffectMoveLoader.h"

// A straight move keyframe.
class ZNCG_EXPORT CGEffectMoveDirectLoader : public CGEffectMoveLoader {
 public:
  CGEffectMoveDirectLoader();
  CGEffectMoveDirectLoader(const QJsonObject& object);
  CGEffectMoveDirectLoader(const CGEffectMoveDirectLoader& other);
  CGEffectMoveDirectLoader& operator=(const CGEffectMoveDirectLoader& other);
  using CGEffectLoader::operator=;
  ~CGEffectMoveDirectLoader() override;
};
