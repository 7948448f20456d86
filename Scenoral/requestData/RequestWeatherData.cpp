/*
 * Posts a date and, if given, a province, then joins the forecasts of the answer with a local city
 * list. The constructor loads the fields, name corrections and lists; prepare reloads the icons
 * and attaches the province key to the request, where parse finds it again. The text of the
 * address selects the list. buildRows walks that list, so a city without a forecast gives no row,
 * and a forecast for a city outside the list is dropped.
 */
#include "RequestWeatherData.h"

#include "Dump/ZnLog.h"
#include "FetchMessage.h"
#include "XDataLocator.h"
#include "http/BodyLogText.h"
#include "http/CloudReply.h"

#include <platform/AppDir.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTextCodec>
#include <QUrl>

namespace {

const char* const kCityListResource = ":/Resources/中国省级地市级城市名称.txt";
const char* const kSpecialCitiesKey = "特殊市";
const char* const kMainCities =
    "北京市#哈尔滨市#长春市#沈阳市#天津市#呼和浩特市#银川市#乌鲁木齐市#西宁市#兰州市#西安市#"
    "成都市#拉萨市#重庆市#昆明市#贵阳市#石家庄市#太原市#济南市#郑州市#合肥市#南京市#上海市#"
    "武汉市#长沙市#南昌市#杭州市#福州市#台北市#广州市#南宁市#海口市#香港#澳门#深圳市#厦门市#"
    "宁波市#青岛市#大连市#桂林市#汕头市#连云港市#秦皇岛市#赣州市#延安市#三亚市#高雄市#钓鱼岛#"
    "三沙·西沙#三沙·中沙#三沙·南沙";
// Pairs of a name as the reply spells it and the name to show. Only the text of the city cell is
// corrected; lists and forecasts are matched by the uncorrected name.
const char* const kNameFixes[][2] = {
    {"延边市", "延边州"}, {"恩施市", "恩施州"}, {"湘西市", "湘西州"},     {"阿坝市", "阿坝州"},
    {"甘孜市", "甘孜州"}, {"凉山市", "凉山州"}, {"黔西南市", "黔西南州"}, {"黔东南市", "黔东南州"},
    {"黔南市", "黔南州"}, {"临夏市", "临夏州"}, {"甘南市", "甘南州"},     {"海北市", "海北州"},
    {"黄南市", "黄南州"}, {"海南市", "海南州"}, {"果洛市", "果洛州"},     {"玉树市", "玉树州"},
    {"海西市", "海西州"},
};
// Provinces whose cities the city list keeps under the special key.
const char* const kSpecialProvinces[] = {"北京市", "天津市",         "上海市",
                                         "重庆市", "香港特别行政区", "澳门特别行政区"};
const char* const kPictureKey = "picture";
const char* const kWeatherTextKey = "type";

}  // namespace

RequestWeatherData::RequestWeatherData() {
  // buildRows adds the columns in this order. The picture entry takes its image from the local
  // icons, not from the reply.
  weatherFields_ = {
      {QStringLiteral("city"), QStringLiteral("城市"), 1, QString()},
      {QStringLiteral("high"), QStringLiteral("最高温"), 1, QStringLiteral("℃")},
      {QStringLiteral("low"), QStringLiteral("最低温"), 1, QStringLiteral("℃")},
      {QStringLiteral("type"), QStringLiteral("天气"), 1, QString()},
      {QStringLiteral("picture"), QStringLiteral("示意图"), 1, QString()},
      {QStringLiteral("fengxiang"), QStringLiteral("风向"), 1, QString()},
      {QStringLiteral("fengli"), QStringLiteral("风力"), 1, QString()},
  };
  for (const auto& fix : kNameFixes)
    nameFixes_.insert(QString::fromUtf8(fix[0]), QString::fromUtf8(fix[1]));
  mainCities_ = QString::fromUtf8(kMainCities).split(QLatin1Char('#'));
  loadCityList();
}

void RequestWeatherData::loadCityList() {
  // A resource linked in from a static library may not register itself, so it is done explicitly
  // before the file is opened.
  Q_INIT_RESOURCE(XDataResources);
  QFile file(QString::fromUtf8(kCityListResource));
  // When the list cannot be opened, provinceCities_ and allCities_ stay empty; mainCities_ comes
  // from a constant and is not affected.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return;
  QTextCodec* gbk = QTextCodec::codecForName("GBK");
  while (!file.atEnd()) {
    const QString line =
        gbk->toUnicode(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    // A line has the form "province:city#city", so "A:B#C" files B and C under A. Lines without a
    // colon are skipped. If a province comes twice, its first list stays in provinceCities_, while
    // allCities_ receives the cities of both lines.
    const QStringList parts = line.split(QLatin1Char(':'));
    if (parts.size() < 2)
      continue;
    const QStringList cities = parts.at(1).split(QLatin1Char('#'));
    if (!provinceCities_.contains(parts.at(0)))
      provinceCities_.insert(parts.at(0), cities);
    allCities_.append(cities);
  }
}

void RequestWeatherData::loadIcons() {
  // Runs for each request, so icon files changed on disk are picked up by the next refresh.
  icons_.clear();
  const QDir folder(ZnPlatform::AppFilePath(QStringLiteral("images/weather")));
  const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                                                   QDir::Size | QDir::Reversed);
  for (const QFileInfo& file : files) {
    const QString name = file.fileName();
    // Cuts at the last dot only: "a.b.png" gets the key "a.b".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString key = dot < 0 ? name : name.left(dot);
    // Size sorts the largest first and Reversed turns that round, so of several files with the
    // same base name the smallest keeps the key.
    if (icons_.contains(key))
      continue;
    QPixmap icon;
    icon.load(file.filePath(), "PNG");
    icons_.insert(key, icon);
  }
}

RequestWeatherData::Mode RequestWeatherData::modeOf(const QString& address) {
  // A marker counts wherever it stands in the text, and the order of the tests decides when there
  // is more than one.
  if (address.contains(QLatin1String("inProvince")))
    return Mode::Province;
  if (address.contains(QLatin1String("allCities")))
    return Mode::AllCities;
  if (address.contains(QLatin1String("mainCities")))
    return Mode::MainCities;
  return Mode::Unknown;
}

RequestNetworkBase::Outgoing RequestWeatherData::prepare(const QString& locator) {
  loadIcons();
  QString address;
  QString query;
  XDataLocator::splitAtFirstMark(locator, &address, &query);
  const QList<XDataLocator::Pair> pairs = XDataLocator::pairs(query);
  QJsonObject body;
  bool dayOk = false;
  // The day is taken by position: the first pair's value counts, whatever its key.
  const int day = pairs.isEmpty() ? -1 : pairs.first().second.toInt(&dayOk);
  // Days 0 to 2 mean today to the day after tomorrow, so 1 on 30 April sends the date of 1 May.
  // Other values, or text that is no number, send an empty date.
  body.insert(QStringLiteral("date"),
              dayOk && day >= 0 && day <= 2
                  ? QDate::currentDate().addDays(day).toString(QStringLiteral("yyyy-MM-dd"))
                  : QString());
  QString provinceKey;
  // The province is taken by position as well. The service gets the name as it stands, while the
  // local lookup may need another key: 北京市 is posted unchanged, but its cities are looked up under
  // 特殊市.
  if (pairs.size() >= 2) {
    const QString province = pairs.at(1).second;
    body.insert(QStringLiteral("province"), province);
    provinceKey = province;
    for (const char* special : kSpecialProvinces) {
      if (province == QString::fromUtf8(special))
        provinceKey = QString::fromUtf8(kSpecialCitiesKey);
    }
  }
  Outgoing outgoing = outgoingFor(QUrl(address, QUrl::TolerantMode), locator);
  // A forecast address must say which cities it wants.
  outgoing.valid = outgoing.valid && modeOf(address) != Mode::Unknown;
  outgoing.request.setHeader(QNetworkRequest::ContentTypeHeader,
                             QStringLiteral("application/json"));
  // Kept on the request and not in a member, so that overlapping requests of different sources
  // each find their own province.
  outgoing.request.setAttribute(QNetworkRequest::User, provinceKey);
  outgoing.post = true;
  outgoing.body = QJsonDocument(body).toJson();
  return outgoing;
}

RequestNetworkBase::Parsed RequestWeatherData::parse(QNetworkReply* reply, const QByteArray& body,
                                                     XDataTableBuild* table) {
  // The request carries no token, and the answer only forecasts.
  ZN_LOG("RequestWeatherData::slotReadyRead,data = %s", BodyLogText(body).constData());
  Parsed parsed;
  const CloudReply answer = CloudReply::fromBody(body);
  if (answer.refused()) {
    parsed.message = answer.msg.isEmpty() ? QString::fromUtf8(kLoadSourceFailedText) : answer.msg;
    return parsed;
  }
  // Only the code 0 with a list of forecasts is an answer.
  if (!answer.succeeded() || !answer.value.isArray())
    return parsed;
  QHash<QString, QMap<QString, QString>> weather;
  for (const QJsonValue& element : answer.value.toArray()) {
    const QJsonObject entry = element.toObject();
    const QString city = entry.value(QLatin1String("city")).toString();
    if (weather.contains(city))
      continue;  // the first forecast of a city wins
    // Creates the city's entry; a field missing from the forecast, or one that is not a string, is
    // stored as empty text.
    QMap<QString, QString>& values = weather[city];
    for (const STRU_XDATA_FIELD_INFO& field : weatherFields_)
      values.insert(field.key, entry.value(field.key).toString());
  }
  const QString provinceKey = reply->request().attribute(QNetworkRequest::User).toString();
  // Tests the URL of the reply, which can differ from the prepared address once a redirect is
  // followed; hence the Unknown case is handled again.
  switch (modeOf(reply->url().toString())) {
    case Mode::Province:
      // An unknown province key gives an empty list, which still ends as a success without rows.
      buildRows(provinceCities_.value(provinceKey), weather, table);
      break;
    case Mode::AllCities:
      buildRows(allCities_, weather, table);
      break;
    case Mode::MainCities:
      buildRows(mainCities_, weather, table);
      break;
    case Mode::Unknown:
      return parsed;
  }
  parsed.ok = true;
  return parsed;
}

void RequestWeatherData::buildRows(const QStringList& cities,
                                   const QHash<QString, QMap<QString, QString>>& weather,
                                   XDataTableBuild* table) const {
  for (const QString& city : cities) {
    auto found = weather.constFind(city);
    if (found == weather.constEnd())
      continue;
    const QMap<QString, QString>& values = found.value();
    // The index the row will have once it is appended at the end of the loop; the picture is
    // registered for it beforehand.
    const int rowIndex = table->rows().size();
    XDataTableBuild::Row row;
    for (const STRU_XDATA_FIELD_INFO& field : weatherFields_) {
      const bool picture = field.key == QLatin1String(kPictureKey);
      // The first row adds the columns one by one, the count going from 0 to 7. Later rows find 7
      // and add none.
      if (table->columnCount() < weatherFields_.size())
        table->addColumn(field.key, field.title, picture ? 1 : 0);
      const int column = table->columnIndex(field.title);
      const QString value = values.value(field.key);
      if (picture) {
        // A weather text without an icon leaves its picture cell empty.
        table->addPicture(rowIndex, field.title, icons_.value(values.value(kWeatherTextKey)));
        row.insert(column, QString());
      } else if (!field.suffix.isEmpty()) {
        // For the value 25 the cell reads "25 ℃".
        row.insert(column, QStringLiteral("%1 %2").arg(value, field.suffix));
      } else {
        // 恩施市 is shown as 恩施州; a name without a correction stays as it is.
        row.insert(column,
                   field.key == QLatin1String("city") ? nameFixes_.value(value, value) : value);
      }
    }
    table->appendRow(row);
  }
}
