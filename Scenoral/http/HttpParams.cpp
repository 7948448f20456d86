/*
 * Keeps request parameters as text pairs in the order they were added and gives them out as
 * display text, a query or JSON.
 */
#include "HttpParams.h"

#include <QStringList>
#include <QUrl>

void HttpParams::add(const QString& key, const QVariant& value) {
  entries_.append(qMakePair(key, value.toString()));
}

QString HttpParams::join() const {
  QStringList pairs;
  // Both marks are replaced in one pass, so a key containing "%2" is not filled with the value.
  for (const auto& entry : entries_)
    pairs.append(QStringLiteral("%1=%2").arg(entry.first, entry.second));
  return pairs.join(QLatin1Char('&'));
}

QUrlQuery HttpParams::toQuery() const {
  QUrlQuery query;
  for (const auto& entry : entries_)
    query.addQueryItem(EncodeQueryPart(entry.first), EncodeQueryPart(entry.second));
  return query;
}

QJsonObject HttpParams::toJsonObject() const {
  QJsonObject object;
  for (const auto& entry : entries_)
    object.insert(entry.first, entry.second);
  return object;
}

QString EncodeQueryPart(const QString& text) {
  // The encoded text is pure ASCII, so fromLatin1 loses nothing: "a&b" becomes "a%26b".
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
