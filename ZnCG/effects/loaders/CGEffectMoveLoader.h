#pragma once

#include "CGEffectLoader.h"

#include <QPointF>

// A move keyframe: begin and end centres, the move class, and the easing of
// x (the base curve keys under a second name) and of y.
class ZNCG_EXPORT CGEffectMoveLoader : public CGEffectLoader {
 public:
  CGEffectMoveLoader();
  CGEffectMoveLoader(const QJsonObject& object);
  CGEffectMoveLoader(const CGEffectMoveLoader& other);
  CGEffectMoveLoader& operator=(const CGEffectMoveLoader& other);
  using CGEffectLoader::operator=;
  ~CGEffectMoveLoader() override;

  QPointF GetBeginPos() const;
  void SetBeginPos(const QPointF& pos);
  QPointF GetEndPos() const;
  void SetEndPos(const QPointF& pos);
  QString GetMoveTypeName() const;
  void SetMoveTypeName(const QString& type);

  CGEffectBase::Type GetXMoveType() const;
  void SetXMove(CGEffectBase::Type curve);
  double GetXAmplitude() const;
  void SetXAmplitude(double amplitude);
  double GetXPeriod() const;
  void SetXPeriod(double period);
  CGEffectBase::Type GetYMoveType() const;
  void SetYMove(CGEffectBase::Type curve);
  double GetYAmplitude() const;
  void SetYAmplitude(double amplitude);
  double GetYPeriod() const;
  void SetYPeriod(double period);
};
