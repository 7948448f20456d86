#include "RequestRssData.h"

#include "Dump/ZnLog.h"
#include "RssFeedParser.h"

#include <QUrl>

RequestNetworkBase::Outgoing RequestRssData::prepare(const QString& locator) {
  Outgoing outgoing = outgoingFor(QUrl(locator, QUrl::TolerantMode), locator);
  // The feed hosts have always been sent this header under this name.
  outgoing.request.setRawHeader(
      "Content-Type", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8");
  return outgoing;
}

RequestNetworkBase::Parsed RequestRssData::parse(QNetworkReply*, const QByteArray& body,
                                                 XDataTableBuild* table) {
  Parsed parsed;
  QString error;
  parsed.ok = RssFeedParser::parse(body, table, &error);
  if (!parsed.ok) {
    ZN_LOG(" 解析rss 错误 ， %s", error.toLocal8Bit().constData());
    parsed.message = QStringLiteral("解析源失败，源不符合Rss 2.0 规则，请确认源是否正确！");
  }
  return parsed;
}
