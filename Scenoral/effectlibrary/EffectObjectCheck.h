#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Checks an effect object that comes from outside (an exchange file) before
// it is stored: the engine builds one segment per keyframe and trusts the
// numbers, so hostile values are refused or brought into range here.
class EffectObjectCheck {
 public:
  enum Verdict { Accepted, Clamped, Refused };

  // More keyframes than this in one track refuse the effect: the editor's
  // bars and the engine's segment lists are built for a handful.
  static constexpr int kMaxKeyframesPerTrack = 100;
  // Offsets, angles and sizes beyond this are no picture on any page.
  static constexpr double kMaxMagnitude = 1.0e6;
  static constexpr int kShaderCount = 19;

  // Refused: effect is left as it was and reasons says why. Clamped: effect
  // now holds the values in range and reasons lists what was changed.
  static Verdict Check(QJsonObject& effect, QStringList* reasons);
};
