/*
 * Sends the locator's query pairs as one JSON object and turns the comment list of the answer into
 * rows. The base class drives both halves: prepare shapes the request before it is sent, and parse
 * sees only a whole answer with a 2xx status. The field list filled in the constructor names the
 * keys that are looked up in each comment.
 */
#include "RequestMicroLiveData.h"

#include "FetchMessage.h"
#include "XDataLocator.h"
#include "ZnXWeiboDataLogin.h"
#include "http/CloudReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

const char* const kTokenKey = "token";

}  // namespace

RequestMicroLiveData::RequestMicroLiveData() {
  commentFields_ = {
      {QStringLiteral("createTimeStr"), QStringLiteral("创建时间"), 1, QString()},
      {QStringLiteral("msg"), QStringLiteral("评论信息"), 1, QString()},
      {QStringLiteral("userLogo"), QStringLiteral("头像"), 1, QString()},
      {QStringLiteral("userName"), QStringLiteral("用户名"), 1, QString()},
  };
  pictureKeys_ = QStringList{QStringLiteral("userLogo")};
}

RequestNetworkBase::Outgoing RequestMicroLiveData::prepare(const QString& locator) {
  QString address;
  QString query;
  XDataLocator::splitAtFirstMark(locator, &address, &query);
  QJsonObject body;
  QList<bool> hasValue;
  const QList<XDataLocator::Pair> pairs = XDataLocator::pairs(query, &hasValue);
  // hasValue runs parallel to pairs, so one index serves both. The pairs id=7 and token=old leave
  // only id in the body, as the string "7"; a repeated key keeps its last value.
  for (int i = 0; i < pairs.size(); ++i) {
    // The stored token is stale; the current one is added below.
    if (hasValue.at(i) && !pairs.at(i).first.isEmpty() &&
        pairs.at(i).first != QLatin1String(kTokenKey))
      body.insert(pairs.at(i).first, pairs.at(i).second);
  }
  body.insert(QLatin1String(kTokenKey), ZnXWeiboDataLogin::instance()->getToken());
  Outgoing outgoing = outgoingFor(QUrl(address, QUrl::TolerantMode), locator);
  outgoing.request.setHeader(QNetworkRequest::ContentTypeHeader,
                             QStringLiteral("application/json"));
  outgoing.post = true;
  outgoing.body = QJsonDocument(body).toJson();
  return outgoing;
}

RequestNetworkBase::Parsed RequestMicroLiveData::parse(QNetworkReply*, const QByteArray& body,
                                                       XDataTableBuild* table) {
  // Starts as not ok and without a message, so an early return fails the fetch without showing
  // anything.
  Parsed parsed;
  const CloudReply reply = CloudReply::fromBody(body);
  if (reply.refused()) {
    parsed.message = reply.msg.isEmpty() ? QString::fromUtf8(kLoadSourceFailedText) : reply.msg;
    return parsed;
  }
  // Only the code 0 with a list of comments is an answer.
  if (!reply.succeeded() || !reply.value.isArray())
    return parsed;
  // An empty list is still a success and gives a table without rows.
  for (const QJsonValue& element : reply.value.toArray()) {
    const QJsonObject comment = element.toObject();
    table->appendFieldRow(commentFields_, pictureKeys_,
                          [&comment](const QString& key) { return comment.value(key).toString(); });
  }
  parsed.ok = true;
  return parsed;
}
