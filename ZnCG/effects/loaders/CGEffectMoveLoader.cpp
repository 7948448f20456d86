/*
 * Maps positions, type name and easing of a move keyframe to keys of the base loader's JSON
 * object. Points are split into one key per coordinate. The x easing goes through the base's
 * effect_ keys, while y has move_y_ keys of its own, so the two axes can be set independently.
 */
#include "CGEffectMoveLoader.h"

CGEffectMoveLoader::CGEffectMoveLoader() = default;

// Accepts an object with any move_type or none: valid stays true, and the derived loaders do the
// check.
CGEffectMoveLoader::CGEffectMoveLoader(const QJsonObject& obj) : CGEffectLoader(obj) {}

CGEffectMoveLoader::CGEffectMoveLoader(const CGEffectMoveLoader& other) = default;

CGEffectMoveLoader& CGEffectMoveLoader::operator=(const CGEffectMoveLoader& other) {
  CGEffectLoader::operator=(other);
  return *this;
}

CGEffectMoveLoader::~CGEffectMoveLoader() = default;

// Each coordinate is read alone: with only move_b_pos_x = 3.5 stored, the result is (3.5, 0).
QPointF CGEffectMoveLoader::GetBeginPos() const {
  return QPointF(doubleValue(QStringLiteral("move_b_pos_x")),
                 doubleValue(QStringLiteral("move_b_pos_y")));
}

void CGEffectMoveLoader::SetBeginPos(const QPointF& pos) {
  SetAnything(QStringLiteral("move_b_pos_x"), pos.x());
  SetAnything(QStringLiteral("move_b_pos_y"), pos.y());
}

QPointF CGEffectMoveLoader::GetEndPos() const {
  return QPointF(doubleValue(QStringLiteral("move_e_pos_x")),
                 doubleValue(QStringLiteral("move_e_pos_y")));
}

void CGEffectMoveLoader::SetEndPos(const QPointF& pos) {
  SetAnything(QStringLiteral("move_e_pos_x"), pos.x());
  SetAnything(QStringLiteral("move_e_pos_y"), pos.y());
}

QString CGEffectMoveLoader::GetMoveTypeName() const {
  return object.value(QStringLiteral("move_type")).toString();
}

// Does not touch valid: an arc loader built from a move_direct object stays invalid after its type
// is set to move_arc.
void CGEffectMoveLoader::SetMoveTypeName(const QString& type) {
  SetAnything(QStringLiteral("move_type"), type);
}

// Shares its key with GetMoveType, so a write through either name changes both.
CGEffectBase::Type CGEffectMoveLoader::GetXMoveType() const {
  return GetMoveType();
}

void CGEffectMoveLoader::SetXMove(CGEffectBase::Type curve) {
  SetMoveType(curve);
}

double CGEffectMoveLoader::GetXAmplitude() const {
  return GetAmplitude();
}

void CGEffectMoveLoader::SetXAmplitude(double amplitude) {
  SetAmplitude(amplitude);
}

double CGEffectMoveLoader::GetXPeriod() const {
  return GetPeriod();
}

void CGEffectMoveLoader::SetXPeriod(double period) {
  SetPeriod(period);
}

// A missing or fractional number reads as 0, which is Linear.
CGEffectBase::Type CGEffectMoveLoader::GetYMoveType() const {
  return CGEffectBase::Type(intValue(QStringLiteral("move_y_curve")));
}

void CGEffectMoveLoader::SetYMove(CGEffectBase::Type curve) {
  SetAnything(QStringLiteral("move_y_curve"), int(curve));
}

double CGEffectMoveLoader::GetYAmplitude() const {
  return doubleValue(QStringLiteral("move_y_amplitude"));
}

void CGEffectMoveLoader::SetYAmplitude(double amplitude) {
  SetAnything(QStringLiteral("move_y_amplitude"), amplitude);
}

double CGEffectMoveLoader::GetYPeriod() const {
  return doubleValue(QStringLiteral("move_y_period"));
}

void CGEffectMoveLoader::SetYPeriod(double period) {
  SetAnything(QStringLiteral("move_y_period"), period);
}
