#pragma once

#include "RequestNetworkBase.h"
#include "XDataFieldInfo.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

// Fetcher of microblog sources: the comments of a post, or the posts of a
// topic search, read from the microblog open API with the access token of
// the cloud session. Avatars and thumbnails are downloaded into their cells
// after the table is in place.
class RequestWeiboData : public RequestNetworkBase {
  Q_OBJECT

 public:
  RequestWeiboData();

 protected:
  Outgoing prepare(const QString& locator) override;
  Parsed parse(QNetworkReply* reply, const QByteArray& body, XDataTableBuild* table) override;

 private:
  void readEntries(const QJsonArray& entries, const QList<STRU_XDATA_FIELD_INFO>& fields,
                   XDataTableBuild* table) const;

  QList<STRU_XDATA_FIELD_INFO> commentFields_;
  QList<STRU_XDATA_FIELD_INFO> statusFields_;
  QStringList pictureKeys_;
};
