#pragma once

#include "IRequest.h"
#include "XDataTableBuild.h"
#include "http/HttpRequest.h"

#include <QByteArray>
#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUuid>

class QNetworkAccessManager;
class QNetworkReply;

// What the network fetchers share: one request per source at a time, each
// bounded in time and size, answered through the completion of the latest
// request. A fetch fails when the source gave no whole answer with a status
// from 200 to 299, when the source went away, or when the type's parser
// refuses the body; its table then stays as it was.
class RequestNetworkBase : public QObject, public IRequest {
  Q_OBJECT

 public:
  // Bodies larger than this are refused.
  static constexpr qint64 kMaxBodyBytes = 32 * 1024 * 1024;

  ~RequestNetworkBase() override;

  void request(const QString& url, const QUuid& uid, XDataRequestDone done) override;

 protected:
  struct Outgoing {
    bool valid = false;  // false: the locator cannot be sent
    QNetworkRequest request;
    bool post = false;
    QByteArray body;
  };
  struct Parsed {
    bool ok = false;
    QString message;  // shown before the completion when not empty
  };

  RequestNetworkBase();

  // The request for a locator: TLS settings, form content type and
  // keep-alive are set up; the fetcher adds its own.
  static Outgoing outgoingFor(const QUrl& url, const QString& locator);
  virtual Outgoing prepare(const QString& locator) = 0;
  // Reads the body of a whole answer into table.
  virtual Parsed parse(QNetworkReply* reply, const QByteArray& body, XDataTableBuild* table) = 0;

 private slots:
  void slotReadyRead();

 private:
  void watch(QNetworkReply* reply);
  void fail(const QUuid& uid, const QString& message);

  QNetworkAccessManager* manager_;
  QMap<QUuid, QNetworkReply*> replies_;
  XDataRequestDone done_;
  HttpRequest downloader_;
};
