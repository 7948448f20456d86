/*
 * Reads the region table from the program's resources into one function-local static and answers
 * lookups between provinces, city names and codes. The public lookups pass through ensureLoaded(),
 * directly or by way of cities(), so callers need no loading step. load() fills the list of names
 * and the hash together.
 */
#include "ProvinceTable.h"

#include "Dump/ZnLog.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>

namespace {

const char* const kRegionTable = ":/Resources/province_data.xml";

struct Tables {
  QStringList names;
  QHash<QString, QMap<QString, QString>> citiesOf;
};

Tables& tables() {
  static Tables t;
  return t;
}

void load() {
  QFile file(QString::fromLatin1(kRegionTable));
  if (!file.open(QIODevice::ReadOnly))
    return;
  QDomDocument document;
  QString message;
  int line = 0;
  int column = 0;
  if (!document.setContent(QString::fromUtf8(file.readAll()), &message, &line, &column)) {
    ZN_LOG("%s", qPrintable(QStringLiteral("Parse error at line %1, column %2:\n%3")
                                .arg(line)
                                .arg(column)
                                .arg(message)));
    return;
  }
  Tables& t = tables();
  for (QDomElement province = document.documentElement().firstChildElement(); !province.isNull();
       province = province.nextSiblingElement()) {
    const QString name = province.attribute(QStringLiteral("name"));
    QMap<QString, QString> cities;
    for (QDomElement city = province.firstChildElement(); !city.isNull();
         city = city.nextSiblingElement()) {
      const QString code = city.attribute(QStringLiteral("value"));
      // The first city with a code wins; a later one with the same code is dropped.
      if (!cities.contains(code))
        cities.insert(code, city.attribute(QStringLiteral("name")));
    }
    // A nameless or repeated province is skipped whole, which keeps the list and the hash holding
    // the same provinces.
    if (name.isEmpty() || t.citiesOf.contains(name))
      continue;
    t.citiesOf.insert(name, cities);
    t.names.append(name);
  }
}

}  // namespace

// Outside any namespace, as Qt's resource initialiser needs.
static void initRegionResource() {
  Q_INIT_RESOURCE(XDataResources);
}

void ProvinceTable::ensureLoaded() {
  // The list of names doubles as the mark that the table was read.
  if (!tables().names.isEmpty())
    return;
  initRegionResource();
  load();
}

QStringList ProvinceTable::provinceNames() {
  ensureLoaded();
  return tables().names;
}

QMap<QString, QString> ProvinceTable::cities(const QString& province) {
  ensureLoaded();
  return tables().citiesOf.value(province);
}

QString ProvinceTable::cityName(const QString& province, const QString& code) {
  return cities(province).value(code);
}

QString ProvinceTable::cityCode(const QString& province, const QString& city) {
  return cities(province).key(city);
}

QString ProvinceTable::provinceOfCity(const QString& city) {
  ensureLoaded();
  // Walks a hash, so which province is returned for a city name that several share is not defined.
  // An empty key means no match, so a city stored with an empty code is not found here.
  for (auto it = tables().citiesOf.constBegin(); it != tables().citiesOf.constEnd(); ++it) {
    if (!it.value().key(city).isEmpty())
      return it.key();
  }
  return QString();
}
