#pragma once

#include "ZnCG_global.h"

#include <QObject>
#include <QString>

// Builds a count timer's text from the layer time: counting up from a begin
// value, down from it to 0, or the bare layer time, in one of four formats
// showing the units of the display role.
class ZNCG_EXPORT ZnCGTimerBuilder : public QObject {
  Q_OBJECT

 public:
  enum Unit : quint8 { Millisecond = 1, Second = 2, Minute = 4, Hour = 8, Day = 16 };
  enum RiseType { CountUp = 0, CountDown = 1 };

  static constexpr qint64 kDayMs = 86400000;
  static constexpr qint64 kHourMs = 3600000;
  static constexpr qint64 kMinuteMs = 60000;
  static constexpr qint64 kSecondMs = 1000;
  static constexpr quint8 kDefaultRole = Hour | Minute | Second;
  static constexpr qint64 kDefaultMaxTick = 359999999;

  ZnCGTimerBuilder() = default;

  int riseType() const { return riseType_; }
  void setRiseType(int type) { riseType_ = type; }
  int formatType() const { return formatType_; }
  void setFormatType(int type) { formatType_ = type; }
  qint64 beginTick() const { return beginTick_; }
  // Never above the maximum tick.
  void setBeginTick(qint64 ms) { beginTick_ = qMin(ms, maxTick_); }
  qint64 maxTick() const { return maxTick_; }
  quint8 displayRole() const { return displayRole_; }
  // Also sets the maximum tick: the largest unit shown never counts past two
  // digits. The begin tick is left as it is.
  void setDisplayRole(quint8 role);

  // Largest value a count-up shows for a display role; current when the role
  // shows none of the units.
  static qint64 maxTickFor(quint8 role, qint64 current);

  QString textForTime(qint64 layerMs) const;
  QString formatTime(qint64 ms) const;

 private:
  int riseType_ = CountUp;
  int formatType_ = 0;
  qint64 beginTick_ = 0;
  qint64 maxTick_ = kDefaultMaxTick;
  quint8 displayRole_ = kDefaultRole;
  qint64 dayMs_ = kDayMs;
  qint64 hourMs_ = kHourMs;
  qint64 minuteMs_ = kMinuteMs;
  qint64 secondMs_ = kSecondMs;
};
