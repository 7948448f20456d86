/*
 * Turns a frame's layer-local time into count-up or count-down text and hands it to the word layer
 * for display. The settings live in builder_, which the frame reads as well, so the getters and
 * setters lock mutex_, while RefreshTextureByLock relies on the lock its caller holds. Setters
 * share one helper that signals only when the value differs from the stored one. Saving writes the
 * current layout; loading also accepts the older one, converting its unit list into a display role
 * and a begin tick.
 */
#include "ZnCGTimer.h"

#include "ZnCGLayerFactory.h"

#include <QJsonArray>
#include <QMutexLocker>

#include <cmath>

namespace {

// Runs during static initialisation, so the factory can make this layer from its type alone.
const bool registered = ZnCGLayerFactory::Register(
    ZnCG_NS::CSoureType_Timer,
    [](ZnRender::RenderDevice* device, ZnCG_NS::CSoureType, QObject* parent) -> ZnCGSubItem* {
      return new ZnCGTimer(device, parent);
    });

// Unit types of the older layout's "TimerInfo": 0 days ... 4 milliseconds.
constexpr int kOldUnitCount = 5;
// Indexed by the stored unit type, so the order must stay largest to smallest; loadOldUnits also
// shifts Day by the same index.
const qint64 kOldUnitMs[kOldUnitCount] = {ZnCGTimerBuilder::kDayMs, ZnCGTimerBuilder::kHourMs,
                                          ZnCGTimerBuilder::kMinuteMs, ZnCGTimerBuilder::kSecondMs,
                                          1};

// Stored times are JSON numbers: a damaged file may hold anything, and the
// counting arithmetic must not overflow. Whole milliseconds stay exact up to
// 2^53.
constexpr double kStoredMsLimit = 9007199254740992.0;

// NaN and both infinities become 0. Finite values are bounded before the cast, because converting
// a double outside the qint64 range is undefined in C++.
qint64 storedMs(double value) {
  if (!std::isfinite(value))
    return 0;
  return qint64(qBound(-kStoredMsLimit, value, kStoredMsLimit));
}

}  // namespace

ZnCGTimer::ZnCGTimer(ZnRender::RenderDevice* device, QObject* parent)
    : ZnCGWord(device, ZnCG_NS::CSoureType_Timer, parent) {}

ZnCGTimer::~ZnCGTimer() = default;

int ZnCGTimer::GetRiseType() {
  QMutexLocker lock(&mutex_);
  return builder_.riseType();
}

int ZnCGTimer::GetTimerFormatType() {
  QMutexLocker lock(&mutex_);
  return builder_.formatType();
}

qint64 ZnCGTimer::GetBeginTick() {
  QMutexLocker lock(&mutex_);
  return builder_.beginTick();
}

quint8 ZnCGTimer::GetDisplayRole() {
  QMutexLocker lock(&mutex_);
  return builder_.displayRole();
}

// The inner scope ends the lock before the signal goes out, so this call does not hold the mutex
// while directly connected slots run.
void ZnCGTimer::changeBuilder(const std::function<bool(ZnCGTimerBuilder&)>& change) {
  {
    QMutexLocker lock(&mutex_);
    if (!change(builder_))
      return;
  }
  emitDataChanged(ZnCG_NS::CG_Update_Content);
}

void ZnCGTimer::SetRiseType(int type) {
  changeBuilder([type](ZnCGTimerBuilder& b) {
    if (type == b.riseType())
      return false;
    b.setRiseType(type);
    return true;
  });
}

void ZnCGTimer::SetTimerFormatType(int type) {
  changeBuilder([type](ZnCGTimerBuilder& b) {
    if (type == b.formatType())
      return false;
    b.setFormatType(type);
    return true;
  });
}

// Compared with the stored (clamped) value, so a too-large value set twice
// is stored and reported twice.
void ZnCGTimer::SetBeginTick(qint64 ms) {
  changeBuilder([ms](ZnCGTimerBuilder& b) {
    if (ms == b.beginTick())
      return false;
    b.setBeginTick(ms);
    return true;
  });
}

void ZnCGTimer::SetDisplayRole(quint8 role) {
  changeBuilder([role](ZnCGTimerBuilder& b) {
    if (role == b.displayRole())
      return false;
    b.setDisplayRole(role);
    return true;
  });
}

void ZnCGTimer::drawText(const QString& text, bool bsignal) {
  SetWord(text, bsignal);
}

bool ZnCGTimer::RefreshTextureByLock(qint64 layerMs) {
  const QString text = builder_.textForTime(layerMs);
  // A null QString equals an empty one, so an empty first text does not reach SetWord.
  if (text != lastText_) {
    SetWord(text, false);
    lastText_ = text;
  }
  return true;
}

void ZnCGTimer::ResetStatusImpl(bool previewing) {
  Q_UNUSED(previewing);
}

QJsonObject ZnCGTimer::ObjectToJsonImpl() {
  QMutexLocker lock(&mutex_);
  QJsonObject o;
  o.insert(QStringLiteral("timerVersion"), kStoredVersion);
  o.insert(QStringLiteral("timertype"), builder_.riseType());
  o.insert(QStringLiteral("timerFormateType"), builder_.formatType());
  // The word settings nest under their own key, apart from the timer's keys. The base call may
  // lock the mutex again because it is recursive.
  o.insert(QStringLiteral("wordset"), ZnCGWord::ObjectToJsonImpl());
  o.insert(QStringLiteral("BeginTick"), builder_.beginTick());
  o.insert(QStringLiteral("DisplayFormat"), int(builder_.displayRole()));
  return o;
}

void ZnCGTimer::JsonToObjectImpl(const QJsonObject& advancedSet) {
  ZnCGWord::JsonToObjectImpl(advancedSet.value(QStringLiteral("wordset")).toObject());
  QMutexLocker lock(&mutex_);
  builder_.setRiseType(advancedSet.value(QStringLiteral("timertype")).toInt());
  builder_.setFormatType(advancedSet.value(QStringLiteral("timerFormateType")).toInt());
  switch (advancedSet.value(QStringLiteral("timerVersion")).toInt()) {
    case 2:
      // The role goes in before the begin tick, here and in loadOldUnits, because setDisplayRole
      // recomputes maxTick_.
      builder_.setDisplayRole(quint8(advancedSet.value(QStringLiteral("DisplayFormat")).toInt()));
      builder_.setBeginTick(storedMs(advancedSet.value(QStringLiteral("BeginTick")).toDouble()));
      break;
    case 1:
      loadOldUnits(advancedSet.value(QStringLiteral("TimerInfo")).toArray());
      break;
    // A missing or unknown version keeps the current role and begin tick; the rise and format
    // types above have already been replaced.
    default:
      break;
  }
}

// Caller holds the mutex. The older layout listed a count per unit; the
// shown units are the run from the largest to the smallest unit listed.
void ZnCGTimer::loadOldUnits(const QJsonArray& units) {
  double beginMs = 0;
  // These start values make an empty or wholly invalid list skip the role loop, giving role 0 and
  // begin tick 0.
  int largest = kOldUnitCount;
  int smallest = -1;
  for (const QJsonValue& element : units) {
    const QJsonObject unit = element.toObject();
    const int type = unit.value(QStringLiteral("timerWidgetType")).toInt(-1);
    if (type < 0 || type >= kOldUnitCount)
      continue;
    beginMs += unit.value(QStringLiteral("value")).toDouble() * double(kOldUnitMs[type]);
    largest = qMin(largest, type);
    smallest = qMax(smallest, type);
  }
  quint8 role = 0;
  // Fills gaps in the list: 1 of type 1 and 30 of type 3 give 3,600,000 + 30,000 = 3,630,000 ms
  // and the bits Day >> 1 to Day >> 3, so type 2 is shown too.
  for (int type = largest; type <= smallest; ++type)
    role |= quint8(ZnCGTimerBuilder::Day >> type);
  builder_.setDisplayRole(role);
  builder_.setBeginTick(storedMs(std::floor(beginMs)));
}
