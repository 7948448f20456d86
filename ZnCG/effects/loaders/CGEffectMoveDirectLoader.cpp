/*
 * Ties the move loader to the move_direct type by writing that selector on default construction
 * and checking it on construction from JSON; positions and easing come from the move loader
 * unchanged.
 */
#include "CGEffectMoveDirectLoader.h"

CGEffectMoveDirectLoader::CGEffectMoveDirectLoader() {
  object.insert(QStringLiteral("move_type"), QStringLiteral("move_direct"));
}

CGEffectMoveDirectLoader::CGEffectMoveDirectLoader(const QJsonObject& obj)
    : CGEffectMoveLoader(obj) {
  valid = selectorIs(QStringLiteral("move_type"), QStringLiteral("move_direct"));
}

CGEffectMoveDirectLoader::CGEffectMoveDirectLoader(const CGEffectMoveDirectLoader& other) = default;

CGEffectMoveDirectLoader& CGEffectMoveDirectLoader::operator=(
    const CGEffectMoveDirectLoader& other) {
  CGEffectLoader::operator=(other);
  return *this;
}

CGEffectMoveDirectLoader::~CGEffectMoveDirectLoader() = default;
