#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

// An ordered list of request parameters.
class HttpParams {
 public:
  // The value is taken in its text form (QVariant::toString).
  void add(const QString& key, const QVariant& value);

  // "key=value" pairs joined with "&", as written, for display only.
  QString join() const;
  // The pairs as a query, every key and value percent-encoded, so that "&",
  // "=", "+", "#" and spaces in values reach the server as they are.
  QUrlQuery toQuery() const;
  // One string member per pair; a later pair of the same key wins.
  QJsonObject toJsonObject() const;

 private:
  QList<QPair<QString, QString>> entries_;
};

// Percent-encodes a key or value for QUrlQuery, which keeps "%XX" as given.
QString EncodeQueryPart(const QString& text);
