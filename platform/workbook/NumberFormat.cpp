#include "NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>

#include <cmath>

namespace ZnPlatform {

namespace {

// Serial numbers beyond this are no dates a sheet would show.
constexpr double kMaxDateSerial = 2958465.0;  // 9999-12-31

NumberFormat::Kind builtInKind(int id) {
  static const QSet<int> kDates{14, 15, 16, 17, 27, 28, 29, 30, 31, 36,
                                50, 51, 52, 53, 54, 55, 56, 57, 58};
  static const QSet<int> kTimes{18, 19, 20, 21, 32, 33, 34, 35, 45, 46, 47};
  if (kDates.contains(id))
    return NumberFormat::Kind::Date;
  if (kTimes.contains(id))
    return NumberFormat::Kind::Time;
  if (id == 22)
    return NumberFormat::Kind::DateTime;
  return NumberFormat::Kind::Number;
}

}  // namespace

NumberFormat::Kind NumberFormat::kindOf(int builtInId, const QString& formatCode) {
  if (formatCode.isEmpty())
    return builtInKind(builtInId);
  // The date and time letters of the code, one per run. Quoted text,
  // escaped characters and bracketed colours or conditions say nothing
  // about dates; elapsed-time brackets such as [h] do.
  QString letters;
  for (int i = 0; i < formatCode.size(); ++i) {
    const QChar c = formatCode.at(i).toLower();
    if (c == QLatin1Char('"')) {
      const int close = formatCode.indexOf(QLatin1Char('"'), i + 1);
      i = close < 0 ? formatCode.size() : close;
    } else if (c == QLatin1Char('\\')) {
      ++i;
    } else if (c == QLatin1Char('[')) {
      const int close = formatCode.indexOf(QLatin1Char(']'), i);
      const QString inside = formatCode.mid(i + 1, close - i - 1).toLower();
      if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size() &&
          QStringLiteral("hms").contains(inside.at(0)))
        letters.append(inside.at(0));
      i = close < 0 ? formatCode.size() : close;
    } else if (QStringLiteral("ymdhs").contains(c) && !letters.endsWith(c)) {
      letters.append(c);
    }
  }
  bool date = false;
  bool time = false;
  for (int i = 0; i < letters.size(); ++i) {
    const QChar c = letters.at(i);
    if (c == QLatin1Char('m')) {
      // Minutes follow hours or come before seconds; otherwise a month.
      const bool minutes = (i > 0 && letters.at(i - 1) == QLatin1Char('h')) ||
                           (i + 1 < letters.size() && letters.at(i + 1) == QLatin1Char('s'));
      (minutes ? time : date) = true;
    } else {
      (c == QLatin1Char('h') || c == QLatin1Char('s') ? time : date) = true;
    }
  }
  if (date && time)
    return Kind::DateTime;
  if (date)
    return Kind::Date;
  return time ? Kind::Time : Kind::Number;
}

QVariant NumberFormat::value(double number, Kind kind, bool date1904) {
  if (kind == Kind::Number || !std::isfinite(number) || number < 0 || number > kMaxDateSerial)
    return number;
  const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  const qint64 days = qint64(std::floor(number));
  const qint64 ms = qRound64((number - double(days)) * 86400000.0);
  const QDate date = base.addDays(days).addDays(ms / 86400000);
  const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms % 86400000));
  if (kind == Kind::Time && days == 0)
    return time;
  if (kind == Kind::Date && ms % 86400000 == 0)
    return date;
  return QDateTime(date, time);
}

}  // namespace ZnPlatform
