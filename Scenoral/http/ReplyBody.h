#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkReply;
class QNetworkRequest;

// The body of a reply, read as it arrives and never beyond a limit. The
// reply holds at most kReadBufferBytes unread, so that neither the reply's
// buffer nor one read on the GUI thread grows with what the peer sends; a
// body whose announced length or received bytes pass the limit is refused
// at once: the reply is aborted and its body is empty. A child of its
// reply; GUI thread only.
class ReplyBody : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kReadBufferBytes = 256 * 1024;

  // Asks the peer for the body as it is: a compressed one would be inflated
  // whole by the network thread, past any limit, before a byte is read.
  static void AskUncompressed(QNetworkRequest* request);

  // Starts reading the reply's body; called right after the request is sent.
  static void Read(QNetworkReply* reply, qint64 maxBytes);
  // The body received, with what the reply still holds; empty when it was
  // refused, and then tooLarge is set.
  static QByteArray Take(QNetworkReply* reply, bool* tooLarge = nullptr);

 private:
  ReplyBody(QNetworkReply* reply, qint64 maxBytes);
  void onMetaData();
  // Moves what the reply holds onto the body; false once refused.
  bool drain();
  void refuse();

  QNetworkReply* reply_;
  qint64 maxBytes_;
  QByteArray body_;
  bool tooLarge_ = false;
};
