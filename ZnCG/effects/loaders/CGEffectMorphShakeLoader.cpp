/*
 * Ties the base loader to the morph_shake type: default construction writes that selector, while
 * construction from JSON keeps the object unchanged and records in valid whether its selector
 * matches.
 */
#include "CGEffectMorphShakeLoader.h"

CGEffectMorphShakeLoader::CGEffectMorphShakeLoader() {
  object.insert(QStringLiteral("morph_type"), QStringLiteral("morph_shake"));
}

CGEffectMorphShakeLoader::CGEffectMorphShakeLoader(const QJsonObject& obj) : CGEffectLoader(obj) {
  valid = selectorIs(QStringLiteral("morph_type"), QStringLiteral("morph_shake"));
}

CGEffectMorphShakeLoader::CGEffectMorphShakeLoader(const CGEffectMorphShakeLoader& other) = default;

CGEffectMorphShakeLoader& CGEffectMorphShakeLoader::operator=(
    const CGEffectMorphShakeLoader& other) {
  CGEffectLoader::operator=(other);
  return *this;
}

CGEffectMorphShakeLoader::~CGEffectMorphShakeLoader() = default;
