/*
 * Each route first compares the access token in the query with the field, answering 403 on a
 * mismatch, and then replies from the public containers, read at the time of the request. Comments
 * and topic posts are looked up by a query value, and an unknown key gives an empty list.
 */
#include "FakeMicroblogApi.h"

#include <QJsonObject>

namespace {

// A slice of at most count entries when the request names a count.
QJsonArray limited(const QJsonArray& entries, const FakeHttpRequest& request) {
  bool ok = false;
  const int count = request.queryValue(QStringLiteral("count")).toInt(&ok);
  // Of 5 entries, a count of 2 gives the first 2, while 9 or no number gives all 5.
  if (!ok || count >= entries.size())
    return entries;
  QJsonArray slice;
  for (int i = 0; i < count; ++i)
    slice.append(entries.at(i));
  return slice;
}

}  // namespace

FakeMicroblogApi::FakeMicroblogApi() {
  auto guarded = [this](std::function<FakeHttpResponse(const FakeHttpRequest&)> body) {
    // The handler is copied in, because it is called long after guarded has gone.
    return [this, body](const FakeHttpRequest& request) {
      if (request.queryValue(QStringLiteral("access_token")) != accessToken)
        return FakeHttpResponse::json(
            QJsonObject{{"error", "invalid_access_token"}, {"error_code", 21332}}, 403);
      return body(request);
    };
  };
  server_.route(
      QStringLiteral("/2/comments/show.json"), guarded([this](const FakeHttpRequest& request) {
        const QJsonArray comments = commentsOfPost.value(request.queryValue(QStringLiteral("id")));
        return FakeHttpResponse::json(QJsonObject{{"comments", limited(comments, request)}});
      }));
  server_.route(
      QStringLiteral("/2/search/topics.json"), guarded([this](const FakeHttpRequest& request) {
        const QJsonArray posts = postsOfTopic.value(request.queryValue(QStringLiteral("q")));
        return FakeHttpResponse::json(QJsonObject{{"statuses", limited(posts, request)}});
      }));
  server_.route(QStringLiteral("/2/statuses/user_timeline.json"),
                guarded([this](const FakeHttpRequest&) {
                  return FakeHttpResponse::json(QJsonObject{{"statuses", timeline}});
                }));
}
