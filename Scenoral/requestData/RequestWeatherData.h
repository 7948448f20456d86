#pragma once

#include "RequestNetworkBase.h"
#include "XDataFieldInfo.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QStringList>

// Fetcher of weather sources: posts the day (and province) of the locator
// to the cloud service and builds one row per city of its own city list
// that the reply has a forecast for, in list order. The weather picture of
// a row is a local icon named after the weather text.
class RequestWeatherData : public RequestNetworkBase {
  Q_OBJECT

 public:
  RequestWeatherData();

  // The cities of a province key, of all provinces, and the main cities.
  QStringList provinceCities(const QString& provinceKey) const {
    return provinceCities_.value(provinceKey);
  }
  const QStringList& allCities() const { return allCities_; }
  const QStringList& mainCities() const { return mainCities_; }

 protected:
  Outgoing prepare(const QString& locator) override;
  Parsed parse(QNetworkReply* reply, const QByteArray& body, XDataTableBuild* table) override;

 private:
  // Which cities a forecast address asks for.
  enum class Mode { Unknown, Province, AllCities, MainCities };
  static Mode modeOf(const QString& address);

  void loadCityList();
  void loadIcons();
  void buildRows(const QStringList& cities, const QHash<QString, QMap<QString, QString>>& weather,
                 XDataTableBuild* table) const;

  QList<STRU_XDATA_FIELD_INFO> weatherFields_;
  QMap<QString, QPixmap> icons_;
  QMap<QString, QStringList> provinceCities_;
  QStringList allCities_;
  QStringList mainCities_;
  QMap<QString, QString> nameFixes_;
};
