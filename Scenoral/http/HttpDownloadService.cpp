/*
 * Runs downloads into memory through one shared manager, at most kMaxRunning at a time. start runs
 * a service or queues it; run sends the request and arms the idle timer. A finished reply, a
 * timeout, a stop and endAll all lead to httpFinished, which reports to the sink, schedules the
 * deletion and starts waiting services. The lists and counters are shared by all services without
 * a lock.
 */
#include "HttpDownloadService.h"

#include "FileTransferSink.h"
#include "ReplyBody.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// GUI thread only.
QNetworkAccessManager* g_manager = nullptr;
int g_running = 0;
QList<HttpDownloadService*> g_waiting;
QList<HttpDownloadService*> g_live;  // made and not deleted yet
bool g_ending = false;
int g_idleTimeoutMs = HttpDownloadService::kIdleTimeoutMs;

// The downloads end first, because their replies are children of the manager deleted next.
void endAtExit() {
  HttpDownloadService::endAll();
  delete g_manager;
  g_manager = nullptr;
}

QNetworkAccessManager* sharedManager() {
  if (!g_manager)
    g_manager = new QNetworkAccessManager;
  return g_manager;
}

// Deletes what deleteLater scheduled for this object now.
void deleteNow(QObject* object) {
  if (object)
    QCoreApplication::sendPostedEvents(object, QEvent::DeferredDelete);
}

}  // namespace

HttpDownloadService::HttpDownloadService() : QObject(nullptr), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &HttpDownloadService::httpTimeout);
  // The static's initializer runs once per process, so the first service registers the exit
  // routine and later ones do not add it again.
  static const bool routineAdded = (qAddPostRoutine(&endAtExit), true);
  Q_UNUSED(routineAdded);
  g_live.append(this);
}

HttpDownloadService::~HttpDownloadService() {
  g_waiting.removeAll(this);
  g_live.removeAll(this);
}

void HttpDownloadService::endAll() {
  g_ending = true;  // waiting downloads must not start as running ones end
  // A copy is walked, because each deleted service takes itself out of g_live.
  const QList<HttpDownloadService*> live = g_live;
  for (HttpDownloadService* service : live) {
    QPointer<HttpDownloadService> alive(service);
    if (!service->reported_) {
      // A sink that is a QObject deletes itself later; here that is now.
      QPointer<QObject> sink(dynamic_cast<QObject*>(service->sink_));
      service->forcedCode_ = kTransferAborted;
      service->httpFinished();
      deleteNow(sink);
    }
    // A service that had already reported skips the block above and only has its pending deletion
    // carried out here.
    deleteNow(alive);
  }
  g_ending = false;
}

int HttpDownloadService::liveCount() {
  return g_live.size();
}

void HttpDownloadService::setIdleTimeoutMs(int ms) {
  g_idleTimeoutMs = ms;
}

void HttpDownloadService::start(const QString& url, FileTransferSink* sink) {
  url_ = url;
  sink_ = sink;
  // With 6 running, a seventh waits in g_waiting until httpFinished of another one calls its run.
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
  ReplyBody::AskUncompressed(&request);
  reply_ = sharedManager()->get(request);
  // Attaches the body collector that httpFinished later asks for the bytes through Take.
  ReplyBody::Read(reply_, kMaxBytes);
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
  // Set before the abort, which emits finished at once: httpFinished would otherwise report the
  // reply's own error instead of this code.
  forcedCode_ = code;
  if (reply_)
    reply_->abort();  // emits finished, which reports
  else
    httpFinished();
}

// The bytes themselves are read as they come by the reply's body.
void HttpDownloadService::httpReadyRead() {
  // Each arrival restarts the wait, so a slow transfer may last far longer than the timeout as
  // long as no single gap reaches it.
  timer_->start(g_idleTimeoutMs);
}

void HttpDownloadService::httpTimeout() {
  forcedCode_ = kTransferTimedOut;
  httpFinished();
}

// The code is chosen in rising priority: kTransferDone, then the reply's error, then forcedCode_.
// A cancelled reply thus reports 1005 and not the error its abort caused.
void HttpDownloadService::httpFinished() {
  if (reported_)
    return;  // a timeout reports first; the reply's own end must not report again
  reported_ = true;
  // A service stopped while waiting leaves the queue here, so that it is not run after it has
  // reported.
  g_waiting.removeAll(this);
  int code = kTransferDone;
  if (reply_) {
    bool tooLarge = false;
    data_ = ReplyBody::Take(reply_, &tooLarge);
    // The refusal aborted the reply, whose error would hide the reason; a code already forced by a
    // stop or timeout is kept.
    if (tooLarge && forcedCode_ == -1)
      forcedCode_ = kTransferTimedOut;
    if (reply_->error() != QNetworkReply::NoError)
      code = reply_->error();
    // Comes before the abort, whose finished signal would call this slot again.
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
  // Deferred, because this slot may be running inside a signal of the service's own timer or
  // reply.
  deleteLater();
  // A service that never ran took no slot and gives none back.
  if (running_) {
    running_ = false;
    --g_running;
    while (!g_ending && !g_waiting.isEmpty() && g_running < kMaxRunning)
      g_waiting.takeFirst()->run();
  }
}
