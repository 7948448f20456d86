/*
 * Formats the current UTC time, shifted by a whole-hour offset, cuts it to time, date or both and
 * passes the text to the word layer it derives from. The setters and JsonToObjectImpl store their
 * values under mutex_ and then force a repaint, while frames come through RefreshTextureByLock and
 * repaint only when the text has changed. A frame already holds mutex_ when CreateCurrentTime
 * takes it again, so that mutex has to be recursive.
 */
#include "ZnCGClock.h"

#include "ZnCGLayerFactory.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>

namespace {

const bool registered = ZnCGLayerFactory::Register(
    ZnCG_NS::CSoureType_Clock,
    [](ZnRender::RenderDevice* device, ZnCG_NS::CSoureType, QObject* parent) -> ZnCGSubItem* {
      return new ZnCGClock(device, parent);
    });

constexpr int kSecondsPerHour = 3600;
constexpr int kEastZones = 12;  // keys 0 to 12: UTC+0 to +12
constexpr int kLastZone = 24;   // keys 13 to 24: UTC-1 to -12
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr int kTimeChars = 8;       // "HH:mm:ss"
constexpr int kAfterDateChars = 9;  // " HH:mm:ss"

struct ClockSource {
  QMutex mutex;  // set by tests on the GUI thread, read by frames anywhere
  std::function<QDateTime()> now;
};

ClockSource& clockSource() {
  static ClockSource source;
  return source;
}

// The function is copied under the lock and called outside it, so a source may itself call
// SetClockSource without a deadlock.
QDateTime nowUtc() {
  std::function<QDateTime()> now;
  {
    QMutexLocker lock(&clockSource().mutex);
    now = clockSource().now;
  }
  return now ? now().toUTC() : QDateTime::currentDateTimeUtc();
}

}  // namespace

ZnCGClock::ZnCGClock(ZnRender::RenderDevice* device, QObject* parent)
    : ZnCGWord(device, ZnCG_NS::CSoureType_Clock, parent) {
  setObjectName(QStringLiteral("ZnCGClock"));
  // Table and zone come before SetType, which can format the time at once and reads both.
  initTimeZone();
  timeZone_ = kDefaultZone;
  SetType(ZnCG_NS::CGTimeTime);
}

ZnCGClock::~ZnCGClock() = default;

void ZnCGClock::SetClockSource(std::function<QDateTime()> source) {
  QMutexLocker lock(&clockSource().mutex);
  clockSource().now = std::move(source);
}

void ZnCGClock::initTimeZone() {
  for (int key = 0; key <= kEastZones; ++key)
    zoneHours_.insert(key, key);
  // Key 13 gives 12 - 13 = -1 and key 24 gives -12, so the two loops fill 25 keys without a gap.
  for (int key = kEastZones + 1; key <= kLastZone; ++key)
    zoneHours_.insert(key, kEastZones - key);
}

ZnCG_NS::CGTimeType ZnCGClock::GetType() {
  QMutexLocker lock(&mutex_);
  return ZnCG_NS::CGTimeType(timeType_);
}

ZnCG_NS::CGTimeZone ZnCGClock::GetTimeZone() {
  QMutexLocker lock(&mutex_);
  return ZnCG_NS::CGTimeZone(timeZone_);
}

void ZnCGClock::SetType(ZnCG_NS::CGTimeType type) {
  {
    QMutexLocker lock(&mutex_);
    if (int(type) == timeType_)
      return;
    timeType_ = int(type);
  }
  CreateCurrentTime(true);
}

void ZnCGClock::SetTimeZone(ZnCG_NS::CGTimeZone zone) {
  {
    QMutexLocker lock(&mutex_);
    timeZone_ = int(zone);
  }
  CreateCurrentTime(true);
}

void ZnCGClock::CreateCurrentTime(bool force) {
  QMutexLocker lock(&mutex_);
  const auto found = zoneHours_.constFind(timeZone_);
  // Key 13 shifts by -1 * 3600 = -3600 s; a key outside 0 to 24 falls back to the default offset
  // instead of failing.
  const int offsetS =
      found != zoneHours_.constEnd() ? found.value() * kSecondsPerHour : kDefaultOffsetS;
  const QString full = nowUtc().toOffsetFromUtc(offsetS).toString(kFormat);
  QString text;
  switch (timeType_) {
    case ZnCG_NS::CGTimeTime:
      text = full.right(kTimeChars);
      break;
    case ZnCG_NS::CGTimeDate:
      // The 19 characters of the full text less the last 9 leave the 10 of the date.
      text = full.left(full.size() - kAfterDateChars);
      break;
    default:
      text = full;
      break;
  }
  if (text == lastText_ && !force)
    return;
  lastText_ = text;
  // Let go before painting so that a setter's signal goes out unlocked; a
  // frame still holds the mutex around this call.
  lock.unlock();
  SetWord(text, force);
}

// The layer position is ignored because the text follows the wall clock.
bool ZnCGClock::RefreshTextureByLock(qint64 layerMs) {
  Q_UNUSED(layerMs);
  CreateCurrentTime(false);
  return true;
}

void ZnCGClock::ResetStatusImpl(bool previewing) {
  Q_UNUSED(previewing);
}

QJsonObject ZnCGClock::ObjectToJsonImpl() {
  int type = 0;
  int zone = 0;
  {
    QMutexLocker lock(&mutex_);
    type = timeType_;
    zone = timeZone_;
  }
  QJsonObject o;
  o.insert(QStringLiteral("clocktype"), type);
  o.insert(QStringLiteral("timeZone"), zone);
  o.insert(QStringLiteral("wordset"), ZnCGWord::ObjectToJsonImpl());
  return o;
}

void ZnCGClock::JsonToObjectImpl(const QJsonObject& advancedSet) {
  ZnCGWord::JsonToObjectImpl(advancedSet.value(QStringLiteral("wordset")).toObject());
  {
    QMutexLocker lock(&mutex_);
    timeType_ = advancedSet.value(QStringLiteral("clocktype")).toInt();
    const QJsonValue zone = advancedSet.value(QStringLiteral("timeZone"));
    // Key 0 is a real zone, so a missing value is told apart by isUndefined and becomes 8, while a
    // stored 0 stays UTC+0.
    timeZone_ = zone.isUndefined() ? kDefaultZone : zone.toInt();
  }
  // Forced, since lastText_ tells nothing about what the base class has just loaded.
  CreateCurrentTime(true);
}
