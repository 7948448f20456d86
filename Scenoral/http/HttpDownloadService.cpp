#include "HttpDownloadService.h"

#include "FileTransferSink.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// GUI thread only.
QNetworkAccessManager* g_manager = nullptr;
int g_running = 0;
QList<HttpDownloadService*> g_waiting;
int g_idleTimeoutMs = HttpDownloadService::kIdleTimeoutMs;

QNetworkAccessManager* sharedManager() {
  if (!g_manager) {
    g_manager = new QNetworkAccessManager;
    qAddPostRoutine([] {
      delete g_manager;
      g_manager = nullptr;
    });
  }
  return g_manager;
}

}  // namespace

HttpDownloadService::HttpDownloadService() : QObject(nullptr), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &HttpDownloadService::httpTimeout);
}

HttpDownloadService::~HttpDownloadService() {
  g_waiting.removeAll(this);
}

void HttpDownloadService::setIdleTimeoutMs(int ms) {
  g_idleTimeoutMs = ms;
}

void HttpDownloadService::start(const QString& url, FileTransferSink* sink) {
  url_ = url;
  sink_ = sink;
  if (g_running < kMaxRunning)
    run();
  else
    g_waiting.append(this);
}

void HttpDownloadService::run() {
  ++g_running;
  running_ = true;
  QNetworkRequest request(QUrl(url_, QUrl::TolerantMode));
  request.setRawHeader("Range", "bytes=0-");
  reply_ = sharedManager()->get(request);
  timer_->start(g_idleTimeoutMs);
  connect(reply_, &QNetworkReply::readyRead, this, &HttpDownloadService::httpReadyRead);
  connect(reply_, &QNetworkReply::finished, this, &HttpDownloadService::httpFinished);
}

void HttpDownloadService::cancel() {
  stopWith(kTransferCancelled);
}

void HttpDownloadService::abort() {
  stopWith(kTransferAborted);
}

void HttpDownloadService::stopWith(int code) {
  forcedCode_ = code;
  if (reply_)
    reply_->abort();  // emits finished, which reports
  else
    httpFinished();
}

void HttpDownloadService::httpReadyRead() {
  timer_->stop();
  data_.append(reply_->readAll());
  if (data_.size() > kMaxBytes) {
    stopWith(kTransferTimedOut);
    return;
  }
  timer_->start(g_idleTimeoutMs);
}

void HttpDownloadService::httpTimeout() {
  forcedCode_ = kTransferTimedOut;
  httpFinished();
}

void HttpDownloadService::httpFinished() {
  if (reported_)
    return;  // a timeout reports first; the reply's own end must not report again
  reported_ = true;
  g_waiting.removeAll(this);
  int code = kTransferDone;
  if (reply_) {
    if (forcedCode_ == -1)
      data_.append(reply_->readAll());
    if (reply_->error() != QNetworkReply::NoError)
      code = reply_->error();
    disconnect(reply_, nullptr, this, nullptr);
    reply_->abort();  // a timed-out request is abandoned, not left running
    reply_->deleteLater();
    reply_ = nullptr;
  }
  if (forcedCode_ != -1)
    code = forcedCode_;
  timer_->stop();
  if (sink_)
    sink_->onFinished(data_, code);
  deleteLater();
  if (running_) {
    running_ = false;
    --g_running;
    while (!g_waiting.isEmpty() && g_running < kMaxRunning)
      g_waiting.takeFirst()->run();
  }
}
