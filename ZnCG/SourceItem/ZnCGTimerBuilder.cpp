/*
 * Converts a millisecond count into timer text. textForTime works out the value from the begin
 * tick and the layer time, then formatTime splits it over the units in the display role, with the
 * padding and separators ruleFor picks for the format type. The display role also sets maxTick_,
 * where counting up stops.
 */
#include "ZnCGTimerBuilder.h"

namespace {

constexpr int kTopUnitLimit = 100;  // the largest unit shown stays below 100
constexpr qint64 kMillisecondsOnlyMax = 999;

struct FormatRule {
  const char* pattern;
  int width;    // days to seconds; 0: no fill
  int msWidth;  // milliseconds; 0: no fill
  bool dropLast;
};

FormatRule ruleFor(int formatType) {
  switch (formatType) {
    case 0:
      return {"%1:", 2, 3, true};
    case 1:
      return {"%1%2", 0, 0, false};
    case 2:
      return {"%1:", 0, 0, true};
    case 3:
      return {"%1%2", 2, 3, false};
    default:
      return {"%1:", 2, 2, false};
  }
}

QString piece(const FormatRule& rule, qint64 number, int width, const QString& word) {
  QString digits = QString::number(number);
  // Padding never shortens: 7 at width 2 becomes 07, while 100 stays 100.
  if (width > 0)
    digits = digits.rightJustified(width, QLatin1Char('0'));
  const QString pattern = QLatin1String(rule.pattern);
  return pattern.contains(QLatin1String("%2")) ? pattern.arg(digits, word) : pattern.arg(digits);
}

}  // namespace

// Tests run from the largest unit down, so the first match is the largest shown. With Hour on top
// the limit is 359,999,999 ms, or 99:59:59. A role without any unit keeps the current limit.
qint64 ZnCGTimerBuilder::maxTickFor(quint8 role, qint64 current) {
  if (role & Day)
    return kTopUnitLimit * kDayMs - 1;
  if (role & Hour)
    return kTopUnitLimit * kHourMs - 1;
  if (role & Minute)
    return kTopUnitLimit * kMinuteMs - 1;
  if (role & Second)
    return kTopUnitLimit * kSecondMs - 1;
  if (role & Millisecond)
    return kMillisecondsOnlyMax;
  return current;
}

void ZnCGTimerBuilder::setDisplayRole(quint8 role) {
  displayRole_ = role;
  maxTick_ = maxTickFor(role, maxTick_);
}

QString ZnCGTimerBuilder::textForTime(qint64 layerMs) const {
  // Any other rise type shows the layer time itself.
  qint64 value = layerMs;
  if (riseType_ == CountUp)
    value = qMin(beginTick_ + layerMs, maxTick_);
  else if (riseType_ == CountDown)
    value = qMax<qint64>(beginTick_ - layerMs, 0);
  return formatTime(value);
}

QString ZnCGTimerBuilder::formatTime(qint64 ms) const {
  const FormatRule rule = ruleFor(formatType_);
  struct UnitStep {
    Unit bit;
    qint64 length;
    QString word;
  };
  const UnitStep steps[] = {{Day, dayMs_, QStringLiteral("天")},
                            {Hour, hourMs_, QStringLiteral("时")},
                            {Minute, minuteMs_, QStringLiteral("分")},
                            {Second, secondMs_, QStringLiteral("秒")}};
  QString text;
  qint64 rest = ms;
  // Units not shown take no remainder: the largest shown carries the rest.
  for (const UnitStep& step : steps) {
    if (!(displayRole_ & step.bit))
      continue;
    text += piece(rule, rest / step.length, rule.width, step.word);
    // With only Minute and Second shown in format 0, 3,661,005 ms gives 61, then 1; the last 5 ms
    // are dropped and the text is 61:01.
    rest %= step.length;
  }
  if (displayRole_ & Millisecond)
    text += piece(rule, rest, rule.msWidth, QStringLiteral("毫秒"));
  if (rule.dropLast && !text.isEmpty())
    text.chop(1);
  return text;
}
