/*
 * Builds and reads rotation keyframes as named keys in the base loader's JSON object. Only the
 * selector and the smooth flag get defaults, on top of the base's percent; begin and change value
 * read 0 until set.
 */
#include "CGEffectRotationLoader.h"

CGEffectRotationLoader::CGEffectRotationLoader() {
  object.insert(QStringLiteral("rotation_type"), QStringLiteral("rotation_0"));
  object.insert(QStringLiteral("rotation_changesmooth"), true);
}

// Keeps the object as given, so a missing rotation_changesmooth reads false here, though a
// default-built loader has true.
CGEffectRotationLoader::CGEffectRotationLoader(const QJsonObject& obj) : CGEffectLoader(obj) {
  valid = selectorIs(QStringLiteral("rotation_type"), QStringLiteral("rotation_0"));
}

CGEffectRotationLoader::CGEffectRotationLoader(const CGEffectRotationLoader& other) = default;

CGEffectRotationLoader& CGEffectRotationLoader::operator=(const CGEffectRotationLoader& other) {
  CGEffectLoader::operator=(other);
  return *this;
}

CGEffectRotationLoader::~CGEffectRotationLoader() = default;

double CGEffectRotationLoader::GetBegin() const {
  return doubleValue(QStringLiteral("rotation_begin"));
}

void CGEffectRotationLoader::SetBegin(double value) {
  SetAnything(QStringLiteral("rotation_begin"), value);
}

// Relative to the begin value: begin 15 with change -90 ends at -75.
double CGEffectRotationLoader::GetChangeValue() const {
  return doubleValue(QStringLiteral("rotation_changevalue"));
}

void CGEffectRotationLoader::SetChangeValue(double value) {
  SetAnything(QStringLiteral("rotation_changevalue"), value);
}

bool CGEffectRotationLoader::GetIsChangeSmooth() const {
  return boolValue(QStringLiteral("rotation_changesmooth"));
}

void CGEffectRotationLoader::SetIsChangeSmooth(bool value) {
  SetAnything(QStringLiteral("rotation_changesmooth"), value);
}
