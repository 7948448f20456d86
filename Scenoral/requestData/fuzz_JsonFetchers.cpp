// The bodies that the weather, live-comment and microblog services send are
// outside input: any bytes go through each fetcher's parser (the weather one
// for each kind of city list), and through the locator reader as the text
// of a stored locator.
#include "requestData/RequestMicroLiveData.h"
#include "requestData/RequestWeatherData.h"
#include "requestData/RequestWeiboData.h"
#include "requestData/XDataLocator.h"
#include "requestData/XDataTableBuild.h"

#include <platform/testsupport/FuzzApplication.h>

#include <QNetworkReply>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename Fetcher>
class Parser : public Fetcher {
 public:
  using Fetcher::parse;
};

// A finished reply to a request of url, as the weather parser reads it.
class AnsweredReply : public QNetworkReply {
 public:
  AnsweredReply(const QString& url, const QString& provinceKey) {
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::User, provinceKey);
    setRequest(request);
    setUrl(request.url());
  }
  void abort() override {}

 protected:
  qint64 readData(char*, qint64) override { return -1; }
};

template <typename Fetcher>
void parseAs(Fetcher* fetcher, QNetworkReply* reply, const QByteArray& body) {
  XDataTableBuild table;
  fetcher->parse(reply, body, &table);
  for (const XDataTableBuild::Row& row : table.rows()) {
    if (!row.isEmpty() && (row.firstKey() < 0 || row.lastKey() >= table.columnCount()))
      std::abort();  // a cell outside the columns
  }
}

void readLocator(const QString& locator) {
  QString address;
  QString query;
  XDataLocator::splitAtFirstMark(locator, &address, &query);
  QList<bool> hasValue;
  const QList<XDataLocator::Pair> pairs = XDataLocator::pairs(query, &hasValue);
  if (pairs.size() != hasValue.size())
    std::abort();
  if (!pairs.isEmpty())
    XDataLocator::value(query, pairs.last().first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZnTest::FuzzApplication();
  static auto* weather = new Parser<RequestWeatherData>;
  static auto* comments = new Parser<RequestMicroLiveData>;
  static auto* microblog = new Parser<RequestWeiboData>;
  static const QString base = QStringLiteral("http://127.0.0.1/cloud/services/client/weather/");
  static AnsweredReply* const replies[] = {
      new AnsweredReply(base + QStringLiteral("inProvince"), QStringLiteral("吉林省")),
      new AnsweredReply(base + QStringLiteral("allCities"), QString()),
      new AnsweredReply(base + QStringLiteral("mainCities"), QString()),
  };

  const QByteArray body(reinterpret_cast<const char*>(data), int(size));
  for (AnsweredReply* reply : replies)
    parseAs(weather, reply, body);
  parseAs(comments, replies[0], body);
  parseAs(microblog, replies[0], body);
  readLocator(QString::fromUtf8(body));
  return 0;
}
