/*
 * Adds the arc's radius and raise type to the move loader's keys, all held in the same JSON
 * object.
 */
#include "CGEffectMoveArcLoader.h"

CGEffectMoveArcLoader::CGEffectMoveArcLoader() {
  object.insert(QStringLiteral("move_type"), QStringLiteral("move_arc"));
}

CGEffectMoveArcLoader::CGEffectMoveArcLoader(const QJsonObject& obj) : CGEffectMoveLoader(obj) {
  valid = selectorIs(QStringLiteral("move_type"), QStringLiteral("move_arc"));
}

CGEffectMoveArcLoader::CGEffectMoveArcLoader(const CGEffectMoveArcLoader& other) = default;

// Calls the root loader's assignment directly; the move loader in between has no fields of its own
// to miss.
CGEffectMoveArcLoader& CGEffectMoveArcLoader::operator=(const CGEffectMoveArcLoader& other) {
  CGEffectLoader::operator=(other);
  return *this;
}

CGEffectMoveArcLoader::~CGEffectMoveArcLoader() = default;

double CGEffectMoveArcLoader::GetRadius() const {
  return doubleValue(QStringLiteral("move_arc_radius"));
}

void CGEffectMoveArcLoader::SetRadius(double value) {
  SetAnything(QStringLiteral("move_arc_radius"), value);
}

// Whole numbers only: a stored 1.5 reads as 0.
int CGEffectMoveArcLoader::GetRaiseType() const {
  return intValue(QStringLiteral("move_arc_raised"));
}

void CGEffectMoveArcLoader::SetRaiseType(int value) {
  SetAnything(QStringLiteral("move_arc_raised"), value);
}
