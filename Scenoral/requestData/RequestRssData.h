#pragma once

#include "RequestNetworkBase.h"

// Fetcher of RSS sources: GETs the feed address that the locator holds.
class RequestRssData : public RequestNetworkBase {
  Q_OBJECT

 public:
  RequestRssData() = default;

 protected:
  Outgoing prepare(const QString& locator) override;
  Parsed parse(QNetworkReply* reply, const QByteArray& body, XDataTableBuild* table) override;
};
