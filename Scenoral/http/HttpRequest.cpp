/*
 * Passes requests on to an HttpRequestImpl that it owns and repeats that object's receviceData
 * signal as its own. Downloads go past it, each into its own HttpDownloadService.
 */
#include "HttpRequest.h"

#include "HttpDownloadService.h"
#include "HttpRequestImpl.h"

HttpRequest::HttpRequest() : QObject(nullptr), impl_(new HttpRequestImpl) {
  connect(impl_, &HttpRequestImpl::receviceData, this, &HttpRequest::receviceData);
}

HttpRequest::~HttpRequest() {
  delete impl_;
}

QByteArray HttpRequest::get(const QString& url, const HttpParams& params) {
  return impl_->get(url, params);
}

QJsonObject HttpRequest::postJson(const QString& url, const QJsonObject& body) {
  return impl_->postJson(url, body);
}

QJsonObject HttpRequest::postParamsAsJson(const QString& url, const HttpParams& params) {
  return impl_->postParamsAsJson(url, params);
}

void HttpRequest::postAsJsonAsync(const QString& url, const QJsonObject& body) {
  impl_->postAsJsonAsync(url, body);
}

FileTransferController* HttpRequest::download(const QString& url, const QString&,
                                              FileTransferSink* sink) {
  // Not owned by this client: the returned pointer is good only until the transfer has reported
  // and its deferred deletion has run.
  auto* service = new HttpDownloadService;
  service->start(url, sink);
  return service;
}
