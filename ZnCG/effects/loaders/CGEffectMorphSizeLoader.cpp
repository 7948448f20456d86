/*
 * Builds and reads morph_size keyframes on top of the base loader's JSON object, with the type
 * checked only when constructing from JSON.
 */
#include "CGEffectMorphSizeLoader.h"

CGEffectMorphSizeLoader::CGEffectMorphSizeLoader() {
  object.insert(QStringLiteral("morph_type"), QStringLiteral("morph_size"));
  object.insert(QStringLiteral("morph_size_begin"), 100.0);
}

CGEffectMorphSizeLoader::CGEffectMorphSizeLoader(const QJsonObject& obj) : CGEffectLoader(obj) {
  valid = selectorIs(QStringLiteral("morph_type"), QStringLiteral("morph_size"));
}

CGEffectMorphSizeLoader::CGEffectMorphSizeLoader(const CGEffectMorphSizeLoader& other) = default;

CGEffectMorphSizeLoader& CGEffectMorphSizeLoader::operator=(const CGEffectMorphSizeLoader& other) {
  CGEffectLoader::operator=(other);
  return *this;
}

CGEffectMorphSizeLoader::~CGEffectMorphSizeLoader() = default;

// A default-built keyframe begins at 100, but one built from JSON without this key reads 0.
double CGEffectMorphSizeLoader::GetBegin() const {
  return doubleValue(QStringLiteral("morph_size_begin"));
}

void CGEffectMorphSizeLoader::SetBegin(double value) {
  SetAnything(QStringLiteral("morph_size_begin"), value);
}

// Not among the defaults, so it reads 0 until set.
double CGEffectMorphSizeLoader::GetOtherendPercent() const {
  return doubleValue(QStringLiteral("morph_other_end"));
}

void CGEffectMorphSizeLoader::SetOtherendPercent(double value) {
  SetAnything(QStringLiteral("morph_other_end"), value);
}
