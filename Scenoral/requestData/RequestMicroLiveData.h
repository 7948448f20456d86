#pragma once

#include "RequestNetworkBase.h"
#include "XDataFieldInfo.h"

#include <QList>
#include <QStringList>

// Fetcher of live-activity comments: posts the locator's query pairs with
// the cloud session's token and reads the comments of the reply. Avatars
// are downloaded into their cells after the table is in place.
class RequestMicroLiveData : public RequestNetworkBase {
  Q_OBJECT

 public:
  RequestMicroLiveData();

 protected:
  Outgoing prepare(const QString& locator) override;
  Parsed parse(QNetworkReply* reply, const QByteArray& body, XDataTableBuild* table) override;

 private:
  QList<STRU_XDATA_FIELD_INFO> commentFields_;
  QStringList pictureKeys_;
};
