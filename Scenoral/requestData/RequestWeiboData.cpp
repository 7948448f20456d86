/*
 * Requests comments or posts with a GET whose query is rebuilt around the session's current access
 * token, then reads the list found in the JSON answer. The shape of the answer, not the locator,
 * decides between the two field lists and so between the two sets of columns. readEntries hands
 * over one row per entry and lets fieldValue resolve each key, including those that reach into the
 * nested user object.
 */
#include "RequestWeiboData.h"

#include "XDataLocator.h"
#include "ZnXWeiboDataLogin.h"
#include "http/HttpParams.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {

const char* const kAccessTokenKey = "access_token";

// "user_name" is the member "name" of the entry's "user" object; other keys
// are members of the entry itself.
QString fieldValue(const QJsonObject& entry, const QString& key) {
  // Cuts at the first underscore only, so "user_profile_image_url" reads the member
  // "profile_image_url" of the user object. The test matches "user" anywhere in a key, so a new
  // field whose key contains it is looked up there too.
  if (key.contains(QLatin1String("user"))) {
    const QString member = key.mid(key.indexOf(QLatin1Char('_')) + 1);
    return entry.value(QLatin1String("user")).toObject().value(member).toString();
  }
  return entry.value(key).toString();
}

}  // namespace

RequestWeiboData::RequestWeiboData() {
  commentFields_ = {
      {QStringLiteral("user_idstr"), QStringLiteral("用户id"), 1, QString()},
      {QStringLiteral("user_name"), QStringLiteral("用户名"), 1, QString()},
      {QStringLiteral("user_location"), QStringLiteral("所在地"), 1, QString()},
      {QStringLiteral("created_at"), QStringLiteral("日期"), 1, QString()},
      {QStringLiteral("text"), QStringLiteral("评论信息"), 1, QString()},
      {QStringLiteral("user_profile_image_url"), QStringLiteral("头像"), 1, QString()},
  };
  // Columns are addressed by title, so each field of a post needs its own.
  statusFields_ = {
      {QStringLiteral("user_idstr"), QStringLiteral("用户id"), 1, QString()},
      {QStringLiteral("user_name"), QStringLiteral("用户名"), 1, QString()},
      {QStringLiteral("user_location"), QStringLiteral("所在地"), 1, QString()},
      {QStringLiteral("created_at"), QStringLiteral("日期"), 1, QString()},
      {QStringLiteral("text"), QStringLiteral("微博内容"), 1, QString()},
      {QStringLiteral("thumbnail_pic"), QStringLiteral("缩略图"), 1, QString()},
      {QStringLiteral("user_profile_image_url"), QStringLiteral("头像"), 1, QString()},
  };
  // One list serves both kinds of entry; "thumbnail_pic" occurs only among the fields of a post.
  pictureKeys_ =
      QStringList{QStringLiteral("user_profile_image_url"), QStringLiteral("thumbnail_pic")};
}

RequestNetworkBase::Outgoing RequestWeiboData::prepare(const QString& locator) {
  QString address;
  QString query;
  XDataLocator::splitAtFirstMark(locator, &address, &query);
  // The current access token goes first; a stored one is never used.
  QUrlQuery sent;
  // QUrlQuery expects its items percent-encoded already. A plain "+" would be sent as it is, and
  // servers commonly read that as a space.
  sent.addQueryItem(QLatin1String(kAccessTokenKey),
                    EncodeQueryPart(ZnXWeiboDataLogin::instance()->getWeiboAccessToken()));
  for (const XDataLocator::Pair& pair : XDataLocator::pairs(query)) {
    if (pair.first != QLatin1String(kAccessTokenKey))
      sent.addQueryItem(EncodeQueryPart(pair.first), EncodeQueryPart(pair.second));
  }
  QUrl url(address, QUrl::TolerantMode);
  url.setQuery(sent);
  return outgoingFor(url, locator);
}

RequestNetworkBase::Parsed RequestWeiboData::parse(QNetworkReply*, const QByteArray& body,
                                                   XDataTableBuild* table) {
  Parsed parsed;
  // A body that is not JSON, or whose top level is no object, gives an empty object here and ends
  // in the refusal below.
  const QJsonObject reply = QJsonDocument::fromJson(body).object();
  const QJsonValue comments = reply.value(QLatin1String("comments"));
  const QJsonValue statuses = reply.value(QLatin1String("statuses"));
  // Posts are read only when the key "comments" is absent altogether: an answer with "comments"
  // set to null is refused even if it has a list of statuses. The refusal carries no message, so
  // only the completion reports it.
  if (comments.isArray())
    readEntries(comments.toArray(), commentFields_, table);
  else if (!reply.contains(QLatin1String("comments")) && statuses.isArray())
    readEntries(statuses.toArray(), statusFields_, table);
  else
    return parsed;
  parsed.ok = true;
  return parsed;
}

void RequestWeiboData::readEntries(const QJsonArray& entries,
                                   const QList<STRU_XDATA_FIELD_INFO>& fields,
                                   XDataTableBuild* table) const {
  for (const QJsonValue& element : entries) {
    // An element that is no object becomes an empty one, and all its fields read as empty text.
    const QJsonObject entry = element.toObject();
    table->appendFieldRow(fields, pictureKeys_,
                          [&entry](const QString& key) { return fieldValue(entry, key); });
  }
}
