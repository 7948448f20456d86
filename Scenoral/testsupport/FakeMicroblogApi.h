#pragma once

#include "FakeHttpServer.h"

#include <QJsonArray>
#include <QMap>
#include <QString>

// The microblog open API as the editor uses it, on 127.0.0.1: the comments
// of a post, a topic search and the bound account's timeline, each behind
// the access token. Pictures are served under any path given to
// server().serve.
class FakeMicroblogApi {
 public:
  FakeMicroblogApi();

  bool start() { return server_.listen(); }
  QString baseUrl() const { return server_.baseUrl(); }
  FakeHttpServer& server() { return server_; }

  QString accessToken = QStringLiteral("2.00FakeMicroblogToken");
  QMap<QString, QJsonArray> commentsOfPost;  // post id to its comments
  QMap<QString, QJsonArray> postsOfTopic;    // topic text to its posts
  QJsonArray timeline;

 private:
  FakeHttpServer server_;
};
