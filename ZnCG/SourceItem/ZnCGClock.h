#pragma once

#include "ZnCGWord.h"

#include <QDateTime>
#include <QMap>

#include <functional>

// Layer of type 6: the wall-clock date, time, or both, in one of 25 fixed UTC
// offsets, rebuilt whenever the page renders it and painted only when the
// shown text changes.
class ZNCG_EXPORT ZnCGClock : public ZnCGWord {
  Q_OBJECT

 public:
  // Offset shown for a zone that is not in the table: UTC+8.
  static constexpr int kDefaultOffsetS = 28800;
  static constexpr int kDefaultZone = 8;

  ZnCGClock(ZnRender::RenderDevice* device, QObject* parent);
  ~ZnCGClock() override;

  ZnCG_NS::CGTimeType GetType();
  ZnCG_NS::CGTimeZone GetTimeZone();
  void SetType(ZnCG_NS::CGTimeType type);
  void SetTimeZone(ZnCG_NS::CGTimeZone zone);

  QJsonObject ObjectToJsonImpl() override;
  void JsonToObjectImpl(const QJsonObject& advancedSet) override;
  void ResetStatusImpl(bool previewing) override;

  // Where every clock reads the current UTC time; tests fix it here. An
  // empty function restores the system clock.
  static void SetClockSource(std::function<QDateTime()> source);

 protected:
  bool RefreshTextureByLock(qint64 layerMs) override;

 private:
  void CreateCurrentTime(bool force);
  void initTimeZone();

  int timeType_ = 0;
  int timeZone_ = kDefaultZone;
  QMap<int, int> zoneHours_;
  QString lastText_;
};
