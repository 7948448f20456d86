/*
 * Carries a fetch from locator to table, leaving the request's shape and the reading of the body
 * to the subclass. request() sends and files the reply under its source; the finished signal leads
 * to slotReadyRead, which checks the answer, lets parse fill a separate table and commits it only
 * on success. Failures go through fail(). One completion is held for the whole object, so a later
 * request replaces it for other sources too.
 */
#include "RequestNetworkBase.h"

#include "FetchMessage.h"
#include "core/ZnXDataRegistry.h"
#include "http/ConnectivityProbe.h"
#include "http/HttpRequestImpl.h"
#include "http/ReplyBody.h"
#include "http/ZnServiceSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

// Marks put on a reply before it is aborted, so that slotReadyRead can tell why it ended.
const char* const kFailedProperty = "zn_fetchFailed";
const char* const kSupersededProperty = "zn_superseded";

STRU_XDATA_WIDGET_INFO* recordOf(const QUuid& uid) {
  ZnXDataRegistry* sources = ZnXDataRegistry::instance();
  return sources && !uid.isNull() ? sources->GetXDataTable(uid) : nullptr;
}

}  // namespace

RequestNetworkBase::RequestNetworkBase() : QObject(nullptr), manager_(new QNetworkAccessManager) {}

RequestNetworkBase::~RequestNetworkBase() {
  // Replies still running end with the manager; nobody is told any more.
  for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>())
    disconnect(reply, nullptr, this, nullptr);
  delete manager_;
}

RequestNetworkBase::Outgoing RequestNetworkBase::outgoingFor(const QUrl& url,
                                                             const QString& locator) {
  Outgoing outgoing;
  // A relative address such as "feed.xml" is a valid QUrl but names no host, so it is not sent.
  outgoing.valid = url.isValid() && !url.host().isEmpty();
  outgoing.request = HttpRequestImpl::makeRequest(url, locator);
  return outgoing;
}

void RequestNetworkBase::request(const QString& url, const QUuid& uid, XDataRequestDone done) {
  done_ = std::move(done);
  const Outgoing outgoing = prepare(url);
  if (!outgoing.valid) {
    // Answered from the event loop, like every other fetch of this kind.
    QTimer::singleShot(0, this,
                       [this, uid] { fail(uid, QString::fromUtf8(kLoadSourceFailedText)); });
    return;
  }
  QPointer<RequestNetworkBase> self(this);
  ConnectivityProbe::run(manager_, outgoing.request.url());
  if (!self)
    return;  // the owner went away while the probe waited
  QNetworkReply* reply = outgoing.post ? manager_->post(outgoing.request, outgoing.body)
                                       : manager_->get(outgoing.request);
  // A newer refresh of the same source replaces the one still running.
  QNetworkReply* older = replies_.value(uid);
  replies_.insert(uid, reply);
  watch(reply);
  connect(reply, SIGNAL(finished()), this, SLOT(slotReadyRead()));
  // The map already holds the new reply here. The mark must be set before abort(), because
  // aborting emits finished(), and slotReadyRead then has to leave by its superseded branch
  // instead of reporting a load failure.
  if (older) {
    older->setProperty(kSupersededProperty, true);
    older->abort();
  }
}

void RequestNetworkBase::watch(QNetworkReply* reply) {
  // As a child of the reply the timer dies with it. It is started once and not restarted by
  // arriving data, so it limits the whole transfer, not the pauses in it.
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, reply, [reply] {
    reply->setProperty(kFailedProperty, true);
    reply->abort();
  });
  timer->start(DataFetchTimeoutMs());
  ReplyBody::Read(reply, kMaxBodyBytes);
}

void RequestNetworkBase::fail(const QUuid& uid, const QString& message) {
  QPointer<RequestNetworkBase> self(this);
  if (!message.isEmpty())
    ShowFetchMessage(message);
  if (!self)
    return;  // the owner went away while the message was up
  // Found again after the message box: the source may have gone meanwhile.
  if (done_)
    done_(recordOf(uid), false);
}

void RequestNetworkBase::slotReadyRead() {
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (!reply)
    return;
  // The reply is the sender of the running signal, so it must outlive this slot; it is also read
  // below.
  reply->deleteLater();
  if (reply->property(kSupersededProperty).toBool()) {
    if (done_)
      done_(nullptr, false);
    return;
  }
  QUuid uid;
  // The map is keyed by source, so the reply has to be searched for. A reply that is not found
  // leaves uid null, and recordOf then gives null.
  for (auto it = replies_.begin(); it != replies_.end(); ++it) {
    if (it.value() == reply) {
      uid = it.key();
      replies_.erase(it);
      break;
    }
  }
  bool tooLarge = false;
  const QByteArray body = ReplyBody::Take(reply, &tooLarge);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A reply without a status gives 0 here and so fails the range check, as does a 304.
  const bool whole = reply->error() == QNetworkReply::NoError && !tooLarge &&
                     !reply->property(kFailedProperty).toBool() && status >= 200 && status <= 299;
  if (!whole || !recordOf(uid)) {
    fail(uid, QString::fromUtf8(kLoadSourceFailedText));
    return;
  }
  XDataTableBuild table;
  const Parsed parsed = parse(reply, body, &table);
  if (!parsed.ok) {
    fail(uid, parsed.message);
    return;
  }
  STRU_XDATA_WIDGET_INFO* record = recordOf(uid);
  table.commit(record, &downloader_);
  if (done_)
    done_(record, true);
}
