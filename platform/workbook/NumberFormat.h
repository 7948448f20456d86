#pragma once

#include <QString>
#include <QVariant>

namespace ZnPlatform {

// How a workbook's number format shows numbers, shared by the ".xlsx" and
// ".xls" readers so that both give dates and times alike.
class NumberFormat {
 public:
  enum class Kind { Number, Date, Time, DateTime };

  // The kind of a format: a built-in one by its id when the code is empty,
  // else by the date and time letters of its code.
  static Kind kindOf(int builtInId, const QString& formatCode);
  // A cell's number as the sheet shows it: a QDate, QTime or QDateTime for
  // date and time kinds (days since 1899-12-30, or since 1904-01-01), else
  // the number itself.
  static QVariant value(double number, Kind kind, bool date1904);
};

}  // namespace ZnPlatform
