/*
 * Stores one keyframe as a JSON object and gives typed access to its keys, as the base for the
 * loaders of each kind. Setters write through SetAnything, and typed getters convert on every
 * read, so a missing key or wrong type yields 0 or false, not an error.
 */
#include "CGEffectLoader.h"

CGEffectLoader::CGEffectLoader() {
  object.insert(QStringLiteral("percent"), 1.0);
}

CGEffectLoader::CGEffectLoader(const QJsonObject& obj) : object(obj) {}

CGEffectLoader::CGEffectLoader(const CGEffectLoader& other) = default;

CGEffectLoader& CGEffectLoader::operator=(const CGEffectLoader& other) {
  object = other.object;
  return *this;
}

CGEffectLoader& CGEffectLoader::operator=(const QJsonObject& obj) {
  object = obj;
  return *this;
}

CGEffectLoader::~CGEffectLoader() = default;

void CGEffectLoader::OverrideObj(const QJsonObject& obj) {
  object = obj;
}

// Refers to the live object: later writes show through it, and it must not outlive the loader.
const QJsonObject& CGEffectLoader::ExportJson() const {
  return object;
}

QString CGEffectLoader::GetLoaderName() const {
  return loaderName;
}

// A missing key comes back as null, so callers cannot tell it from a stored null.
QJsonValue CGEffectLoader::GetAnything(const QString& key) const {
  const QJsonValue v = object.value(key);
  return v.isUndefined() ? QJsonValue() : v;
}

// Inserting an undefined value removes the key.
void CGEffectLoader::SetAnything(const QString& key, const QJsonValue& value) {
  object.insert(key, value);
}

void CGEffectLoader::SetPercent(double percent) {
  SetAnything(QStringLiteral("percent"), percent);
}

CGEffectBase::Type CGEffectLoader::GetMoveType() const {
  return CGEffectBase::Type(intValue(QStringLiteral("effect_curve")));
}

void CGEffectLoader::SetMoveType(CGEffectBase::Type curve) {
  SetAnything(QStringLiteral("effect_curve"), int(curve));
}

double CGEffectLoader::GetAmplitude() const {
  return doubleValue(QStringLiteral("effect_amplitude"));
}

void CGEffectLoader::SetAmplitude(double amplitude) {
  SetAnything(QStringLiteral("effect_amplitude"), amplitude);
}

double CGEffectLoader::GetPeriod() const {
  return doubleValue(QStringLiteral("effect_period"));
}

void CGEffectLoader::SetPeriod(double period) {
  SetAnything(QStringLiteral("effect_period"), period);
}

double CGEffectLoader::doubleValue(const QString& key) const {
  return object.value(key).toDouble();
}

// toInt accepts whole numbers only: 30.0 reads 30, while 30.5 or a string reads 0.
int CGEffectLoader::intValue(const QString& key) const {
  return object.value(key).toInt();
}

bool CGEffectLoader::boolValue(const QString& key) const {
  return object.value(key).toBool();
}

// The isString test makes a missing key or a number fail, whatever value is asked for.
bool CGEffectLoader::selectorIs(const QString& key, const QString& value) const {
  const QJsonValue v = object.value(key);
  return v.isString() && v.toString() == value;
}
