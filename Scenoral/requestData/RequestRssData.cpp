/*
 * Fetches a feed by a GET to the whole locator and hands the XML to RssFeedParser. The charset
 * from the reply's header goes along, for feeds that do not declare an encoding themselves. A
 * failed parse is reported twice: its details go to the log, a fixed text to the user.
 */
#include "RequestRssData.h"

#include "Dump/ZnLog.h"
#include "RssFeedParser.h"

#include <QNetworkReply>
#include <QUrl>

RequestNetworkBase::Outgoing RequestRssData::prepare(const QString& locator) {
  Outgoing outgoing = outgoingFor(QUrl(locator, QUrl::TolerantMode), locator);
  // The feed hosts have always been sent this header under this name.
  outgoing.request.setRawHeader(
      "Content-Type", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8");
  return outgoing;
}

namespace {

// The charset parameter of the reply's content type, as sent; empty when
// there is none.
QByteArray charsetOf(QNetworkReply* reply) {
  const QByteArray type = reply ? reply->rawHeader("Content-Type") : QByteArray();
  // mid(1) skips the media type. From text/xml; Charset="GBK" this returns GBK: the parameter name
  // is compared in lower case, the value keeps its case and loses its quotes.
  for (const QByteArray& parameter : type.split(';').mid(1)) {
    const int equals = parameter.indexOf('=');
    if (equals >= 0 && parameter.left(equals).trimmed().toLower() == "charset") {
      QByteArray value = parameter.mid(equals + 1).trimmed();
      if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
      return value;
    }
  }
  return QByteArray();
}

}  // namespace

RequestNetworkBase::Parsed RequestRssData::parse(QNetworkReply* reply, const QByteArray& body,
                                                 XDataTableBuild* table) {
  Parsed parsed;
  QString error;
  parsed.ok = RssFeedParser::parse(body, charsetOf(reply), table, &error);
  if (!parsed.ok) {
    ZN_LOG(" 解析rss 错误 ， %s", error.toLocal8Bit().constData());
    parsed.message = QStringLiteral("解析源失败，源不符合Rss 2.0 规则，请确认源是否正确！");
  }
  return parsed;
}
