/*
 * Collects a reply's bytes in a child object of the reply, up to a limit. Read attaches the child
 * and connects it; onMetaData checks the announced length, and drain moves arrived bytes into
 * body_. Take finds the child by its type, so Read must have come first; it drains the rest and
 * hands the body over.
 */
#include "ReplyBody.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

ReplyBody::ReplyBody(QNetworkReply* reply, qint64 maxBytes)
    : QObject(reply), reply_(reply), maxBytes_(maxBytes) {}

void ReplyBody::AskUncompressed(QNetworkRequest* request) {
  // Asked for by us, an encoding is also left as it comes.
  request->setRawHeader("Accept-Encoding", "identity");
}

void ReplyBody::Read(QNetworkReply* reply, qint64 maxBytes) {
  auto* body = new ReplyBody(reply, maxBytes);
  reply->setReadBufferSize(kReadBufferBytes);
  connect(reply, &QNetworkReply::metaDataChanged, body, &ReplyBody::onMetaData);
  connect(reply, &QNetworkReply::readyRead, body, &ReplyBody::drain);
}

QByteArray ReplyBody::Take(QNetworkReply* reply, bool* tooLarge) {
  auto* body = reply->findChild<ReplyBody*>(QString(), Qt::FindDirectChildrenOnly);
  Q_ASSERT(body);
  if (body)
    body->drain();
  if (tooLarge)
    *tooLarge = body && body->tooLarge_;
  if (!body || body->tooLarge_)
    return QByteArray();
  QByteArray taken;
  // The swap leaves the collector empty, so a second Take would give only bytes that came since.
  taken.swap(body->body_);
  return taken;
}

void ReplyBody::onMetaData() {
  const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
  // Without an announced length, the count in drain alone keeps the limit.
  if (!announced.isValid())
    return;
  const qint64 length = announced.toLongLong();
  if (length > maxBytes_) {
    refuse();
    return;
  }
  // Bytes the peer says will come; pages are only taken as they are written.
  if (length > body_.capacity())
    body_.reserve(int(length));
}

bool ReplyBody::drain() {
  if (tooLarge_)
    return false;
  const qint64 waiting = reply_->bytesAvailable();
  if (waiting <= 0)
    return true;
  // Checked before reading: with a limit of 100 and 90 bytes held, 10 more are kept and 11 refuse
  // the body.
  if (body_.size() + waiting > maxBytes_) {
    refuse();
    return false;
  }
  const int at = body_.size();
  body_.resize(at + int(waiting));
  const qint64 read = reply_->read(body_.data() + at, waiting);
  // Cuts the body back to what was really read; a failed read of -1 adds nothing.
  body_.resize(at + int(qMax<qint64>(read, 0)));
  return true;
}

void ReplyBody::refuse() {
  // Set before the abort, because the owner's Take can run inside it and must already see the
  // refusal.
  tooLarge_ = true;
  body_ = QByteArray();
  reply_->abort();  // emits finished: the owner takes an empty body
}
