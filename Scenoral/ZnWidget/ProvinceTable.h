#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The provinces and their cities with their codes, read once from the
// program's region table. GUI thread only.
class ProvinceTable {
 public:
  // Province names in the table's order; reading is tried again while the
  // table is empty.
  static QStringList provinceNames();
  // City code to city name of a province; empty for an unknown province.
  static QMap<QString, QString> cities(const QString& province);
  static QString cityName(const QString& province, const QString& code);
  // The first code, in code order, of a city of that name in the province.
  static QString cityCode(const QString& province, const QString& city);
  // A province that has a city of that name.
  static QString provinceOfCity(const QString& city);

 private:
  static void ensureLoaded();
};
