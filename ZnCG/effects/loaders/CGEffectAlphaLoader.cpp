/*
 * Builds and reads alpha keyframes as named keys in the base loader's JSON object. A default-built
 * loader starts from preset values; one built from JSON takes the object as it is and records
 * whether its type fits. Setters store values unclamped.
 */
#include "CGEffectAlphaLoader.h"

// The base constructor has already stored percent 1.0. alpha_changevalue is left out and reads as
// 0 until set.
CGEffectAlphaLoader::CGEffectAlphaLoader() {
  object.insert(QStringLiteral("alpha_type"), QStringLiteral("alpha_0"));
  object.insert(QStringLiteral("alpha_changesmooth"), true);
  object.insert(QStringLiteral("alpha_begin"), 0.0);
  object.insert(QStringLiteral("alpha_max"), 100.0);
  object.insert(QStringLiteral("alpha_min"), 0.0);
}

// No defaults are filled in here: a missing alpha_max reads 0, not 100.
CGEffectAlphaLoader::CGEffectAlphaLoader(const QJsonObject& obj) : CGEffectLoader(obj) {
  valid = selectorIs(QStringLiteral("alpha_type"), QStringLiteral("alpha_0"));
}

CGEffectAlphaLoader::CGEffectAlphaLoader(const CGEffectAlphaLoader& other) = default;

CGEffectAlphaLoader& CGEffectAlphaLoader::operator=(const CGEffectAlphaLoader& other) {
  CGEffectLoader::operator=(other);
  return *this;
}

CGEffectAlphaLoader::~CGEffectAlphaLoader() = default;

double CGEffectAlphaLoader::GetBegin() const {
  return doubleValue(QStringLiteral("alpha_begin"));
}

void CGEffectAlphaLoader::SetBegin(double value) {
  SetAnything(QStringLiteral("alpha_begin"), value);
}

double CGEffectAlphaLoader::GetChangeValue() const {
  return doubleValue(QStringLiteral("alpha_changevalue"));
}

void CGEffectAlphaLoader::SetChangeValue(double value) {
  SetAnything(QStringLiteral("alpha_changevalue"), value);
}

// Only a JSON true counts: a missing key or the number 1 reads false.
bool CGEffectAlphaLoader::GetIsChangeSmooth() const {
  return boolValue(QStringLiteral("alpha_changesmooth"));
}

void CGEffectAlphaLoader::SetIsChangeSmooth(bool value) {
  SetAnything(QStringLiteral("alpha_changesmooth"), value);
}

double CGEffectAlphaLoader::GetAlphaMax() const {
  return doubleValue(QStringLiteral("alpha_max"));
}

void CGEffectAlphaLoader::SetAlphaMax(double value) {
  SetAnything(QStringLiteral("alpha_max"), value);
}

double CGEffectAlphaLoader::GetAlphaMin() const {
  return doubleValue(QStringLiteral("alpha_min"));
}

void CGEffectAlphaLoader::SetAlphaMin(double value) {
  SetAnything(QStringLiteral("alpha_min"), value);
}
