#pragma once

#include "ZnCG_global.h"
#include "effects/segments/CGEffectBase.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Typed access to one keyframe object, for the effect editor and the preset
// conversion. The loader owns a copy of the object; ExportJson hands it back.
class ZNCG_EXPORT CGEffectLoader {
 public:
  CGEffectLoader();
  CGEffectLoader(const QJsonObject& object);
  CGEffectLoader(const CGEffectLoader& other);
  // Takes the other's object only; the valid flag and name stay.
  CGEffectLoader& operator=(const CGEffectLoader& other);
  CGEffectLoader& operator=(const QJsonObject& object);
  virtual ~CGEffectLoader();

  void OverrideObj(const QJsonObject& object);
  const QJsonObject& ExportJson() const;
  QString GetLoaderName() const;
  QJsonValue GetAnything(const QString& key) const;
  void SetAnything(const QString& key, const QJsonValue& value);
  void SetPercent(double percent);

  CGEffectBase::Type GetMoveType() const;
  void SetMoveType(CGEffectBase::Type curve);
  double GetAmplitude() const;
  void SetAmplitude(double amplitude);
  double GetPeriod() const;
  void SetPeriod(double period);

 protected:
  double doubleValue(const QString& key) const;
  int intValue(const QString& key) const;
  bool boolValue(const QString& key) const;
  bool selectorIs(const QString& key, const QString& value) const;

  bool valid = true;  // the object's kind selector matches the class
  QJsonObject object;
  QString loaderName;
};
