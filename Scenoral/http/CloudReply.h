#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Paths of the cloud service below its base address.
extern const char* const kCloudLoginPath;
extern const char* const kCloudKeepAlivePath;
extern const char* const kCloudLogoutPath;
extern const char* const kCloudAccessTokenPath;

// The envelope of every cloud reply: {"code": 0 on success, "value": the
// payload, "msg": a failure text}. A reply counts as a success only when it
// carries the code 0 itself: a reply without a code is a broken answer.
struct CloudReply {
  bool answered = false;  // a JSON object with at least one member came
  bool hasCode = false;
  int code = 0;
  QJsonValue value;
  QString msg;

  static CloudReply fromObject(const QJsonObject& object);
  static CloudReply fromBody(const QByteArray& body);

  bool succeeded() const { return answered && hasCode && code == 0; }
  bool refused() const { return answered && hasCode && code != 0; }
};

// The base address of the cloud service followed by path.
QString CloudUrl(const char* path);
