/*
 * Turns the JSON body of a cloud reply into a CloudReply and builds the service's addresses.
 * fromBody parses the bytes and passes the result to fromObject; a body that is no JSON object
 * goes on as an empty one and comes out unanswered.
 */
#include "CloudReply.h"

#include "ZnServiceSettings.h"

#include <QJsonDocument>

const char* const kCloudLoginPath = "/cloud/services/client/auth/loginByDemo";
const char* const kCloudKeepAlivePath = "/cloud/services/client/auth/keepalive";
const char* const kCloudLogoutPath = "/cloud/services/client/auth/logout";
const char* const kCloudAccessTokenPath = "/cloud/services/client/sina/getAccessToken";

CloudReply CloudReply::fromObject(const QJsonObject& object) {
  CloudReply reply;
  reply.answered = !object.isEmpty();
  const QJsonValue code = object.value(QLatin1String("code"));
  // A code sent as text, such as "0", is no number: hasCode stays false, and the reply counts
  // neither as succeeded nor as refused.
  if (code.isDouble()) {
    reply.hasCode = true;
    reply.code = code.toInt();
  }
  reply.value = object.value(QLatin1String("value"));
  reply.msg = object.value(QLatin1String("msg")).toString();
  return reply;
}

CloudReply CloudReply::fromBody(const QByteArray& body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  return fromObject(document.isObject() ? document.object() : QJsonObject());
}

QString CloudUrl(const char* path) {
  return CloudServiceBaseUrl() + QLatin1String(path);
}
