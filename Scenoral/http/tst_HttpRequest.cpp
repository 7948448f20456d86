/*
 * Runs the HTTP client against a local fake server and compares both ends: what the call returns
 * and what the server recorded. The server is started once with its fixed routes, and its record
 * is cleared before each test, so the first recorded request belongs to the test that looks at it.
 * Floods come from a separate peer that counts the bytes it sent. The last two tests need no
 * server: one inspects a request that is only built, the other the state of a network manager.
 */
#include "http/ConnectivityProbe.h"
#include "http/HttpParams.h"
#include "http/HttpRequest.h"
#include "http/HttpRequestImpl.h"
#include "testsupport/FakeHttpServer.h"
#include "testsupport/FakeHttpServerThread.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using Pairs = QList<QPair<QString, QString>>;
// QTest::addColumn and QFETCH carry values through QVariant, which needs the list type declared.
Q_DECLARE_METATYPE(Pairs)

class tst_HttpRequest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(server_.listen());
    server_.serve(QStringLiteral("/echo"), "plain body", "text/plain");
    // Echoes the posted object with the request's content type added, so a test can check body and
    // header from the reply alone.
    server_.route(QStringLiteral("/json"), [](const FakeHttpRequest& request) {
      QJsonObject reply = request.json();
      reply.insert(QStringLiteral("contentType"),
                   QString::fromLatin1(request.headers.value("content-type")));
      return FakeHttpResponse::json(reply);
    });
    // Accepts the request and never answers, which leaves it to the client to end the wait.
    server_.route(QStringLiteral("/silent"), [](const FakeHttpRequest&) {
      FakeHttpResponse response;
      response.mode = FakeHttpResponse::Mode::Never;
      return response;
    });
  }

  // Runs before every data row too, so counts such as "one request" hold per row. The routes stay.
  void init() { server_.clearRequests(); }

  // Parameters reach the server whole, whatever characters they hold.
  void getSendsParameters_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Pairs>("params");
    QTest::addColumn<Pairs>("received");
    const Pairs plain{{"a", "1"}, {"b", "x y"}};
    QTest::newRow("plain") << "/echo" << plain << plain;
    // Unescaped, "#" would begin the fragment and cut off the rest, "&" and "=" would split the
    // value, "+" could turn into a space and "%41" into "A".
    const Pairs special{{"q", "#话题#&k=v+w%41"}, {"id", "42"}};
    QTest::newRow("delimiters in values") << "/echo" << special << special;
    // The address already has a "?", so the new parameter has to be joined with "&" and come after
    // the old one.
    QTest::newRow("after an existing query")
        << "/echo?first=0" << Pairs{{"a", "1"}} << Pairs{{"first", "0"}, {"a", "1"}};
    QTest::newRow("no parameters") << "/echo" << Pairs{} << Pairs{};
  }
  void getSendsParameters() {
    QFETCH(QString, path);
    QFETCH(Pairs, params);
    QFETCH(Pairs, received);
    HttpParams list;
    for (const auto& pair : params)
      list.add(pair.first, pair.second);
    HttpRequest client;
    QCOMPARE(client.get(server_.baseUrl() + path, list), QByteArray("plain body"));
    // One call must make exactly one request, without a silent repeat.
    QCOMPARE(server_.requests().size(), 1);
    QCOMPARE(server_.requests().first().method, QByteArray("GET"));
    // Compared as an ordered list, so the order of the parameters counts as well as their text.
    QCOMPARE(server_.requests().first().queryItems(), received);
  }

  void postJsonAnswers_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("object") << QByteArray("{\"code\":0,\"value\":\"v\"}")
                            << QJsonObject{{"code", 0}, {"value", "v"}};
    // Valid JSON, but not an object: the caller gets the same empty object as for a body that
    // cannot be parsed.
    QTest::newRow("array") << QByteArray("[1,2]") << QJsonObject();
    QTest::newRow("not json") << QByteArray("<html></html>") << QJsonObject();
    QTest::newRow("empty") << QByteArray() << QJsonObject();
  }
  void postJsonAnswers() {
    QFETCH(QByteArray, reply);
    QFETCH(QJsonObject, expected);
    // Served anew for each row, since the reply is the row's own data.
    server_.serve(QStringLiteral("/fixed"), reply, "application/json");
    HttpRequest client;
    QCOMPARE(client.postJson(server_.baseUrl() + "/fixed", QJsonObject{{"k", "v"}}), expected);
    const FakeHttpRequest sent = server_.requests().first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(sent.json(), (QJsonObject{{"k", "v"}}));
  }

  void postParamsSendsStrings() {
    HttpParams params;
    // The "=" signs inside the value would show up a client that builds the body by splitting
    // "key=value" text.
    params.add(QStringLiteral("token"), QStringLiteral("a=b=c"));
    params.add(QStringLiteral("page"), 2);
    HttpRequest client;
    const QJsonObject echoed = client.postParamsAsJson(server_.baseUrl() + "/json", params);
    QCOMPARE(echoed.value("token"), QJsonValue("a=b=c"));
    // The number 2 was added, but parameters travel as text, so the JSON holds the string "2".
    QCOMPARE(echoed.value("page"), QJsonValue("2"));
    QCOMPARE(echoed.value("contentType"), QJsonValue("application/json"));
  }

  // No answer: the call comes back empty, and the client serves the next
  // request as if nothing had happened.
  void syncCallWithoutAnswerComesBackEmpty() {
    // One client makes all three calls, so anything left over from an unanswered one would spoil
    // the last.
    HttpRequest client;
    QCOMPARE(client.get(server_.baseUrl() + "/silent", HttpParams()), QByteArray());
    QCOMPARE(client.postJson(server_.baseUrl() + "/silent", QJsonObject{{"a", 1}}), QJsonObject());
    QCOMPARE(client.get(server_.baseUrl() + "/echo", HttpParams()), QByteArray("plain body"));
  }

  // A reply larger than the limit is no answer: refused as it comes in, or
  // at once when the length it announces says so; the peer gets to send
  // little beyond the limit.
  void oversizedReplyIsNoAnswer_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("chunked");
    // Derived from the limit, so the rows stay just above it when the limit changes.
    const qint64 over = HttpRequestImpl::kMaxReplyBytes + 1024;
    QTest::newRow("a KB over, announced") << over << false;
    QTest::newRow("a KB over, in chunks") << over << true;
    // The cast gives the value the column's exact type, qint64, which the test table requires; 200
    // << 20 is 209,715,200 bytes.
    QTest::newRow("200 MB announced") << (qint64(200) << 20) << false;
    QTest::newRow("200 MB in chunks") << (qint64(200) << 20) << true;
  }
  void oversizedReplyIsNoAnswer() {
    QFETCH(qint64, bytes);
    QFETCH(bool, chunked);
    // What socket buffers and one read may hold beyond what was taken.
    const qint64 slack = qint64(16) << 20;
    FakeHttpServerThread peer;
    QVERIFY(peer.listen());
    peer.configure([=](FakeHttpServer& server) {
      server.route(QStringLiteral("/huge"), [=](const FakeHttpRequest&) {
        FakeHttpResponse response;
        response.mode = FakeHttpResponse::Mode::Flood;
        response.floodBytes = bytes;
        response.chunked = chunked;
        return response;
      });
    });
    HttpRequest client;
    QCOMPARE(client.get(peer.baseUrl() + "/huge", HttpParams()), QByteArray());
    const qint64 sent = peer.floodedBytes();
    // An announced length can be refused before any of the body is taken, so only the slack is
    // allowed. In chunks the size shows only as bytes arrive, so the limit is added. The 200 MB
    // rows are the ones that go far past either bound.
    QVERIFY2(sent <= (chunked ? HttpRequestImpl::kMaxReplyBytes : 0) + slack,
             qPrintable(QString("the peer sent %1 MB").arg(sent >> 20)));
  }

  // 200 KB that inflate to 200 MB: the client asks for bodies as they are,
  // and one compressed anyway comes back uninflated.
  void compressedReplyIsNotInflated() {
    // qCompress puts a 4-byte length before the zlib stream. Without it the rest is what HTTP
    // calls "deflate", so a client that inflates bodies would be able to inflate this one.
    const QByteArray deflated = qCompress(QByteArray(200 << 20, 'z'), 9).mid(4);
    server_.route(QStringLiteral("/deflated"), [&](const FakeHttpRequest&) {
      FakeHttpResponse response;
      response.body = deflated;
      response.contentEncoding = "deflate";
      return response;
    });
    HttpRequest client;
    // Comparing with the packed bytes settles it: an inflated body would be 200 MB of "z" and
    // differ at once.
    QVERIFY(client.get(server_.baseUrl() + "/deflated", HttpParams()) == deflated);
    QCOMPARE(server_.requests().first().headers.value("accept-encoding"),
             QByteArray("identity"));
  }

  void asyncPostAnnouncesBody_data() {
    QTest::addColumn<bool>("reachable");
    QTest::newRow("answered") << true;
    QTest::newRow("nobody listens") << false;
  }
  void asyncPostAnnouncesBody() {
    QFETCH(bool, reachable);
    QString url = server_.baseUrl() + "/json";
    if (!reachable) {
      QTcpServer closed;
      // Port 0 lets the system pick a free port. Closing the server again leaves an address on
      // this machine where the connection is refused quickly, instead of one that waits for a
      // timeout.
      QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
      url = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
      closed.close();
    }
    HttpRequest client;
    // The spy is attached before the request starts, so no signal can be missed.
    QSignalSpy spy(&client, &HttpRequest::receviceData);
    client.postAsJsonAsync(url, QJsonObject{{"session", "s"}});
    // The signal is expected once in both rows: a failed request also reports, and the receiver
    // tells it by the empty body.
    QTRY_COMPARE(spy.count(), 1);
    const QByteArray body = spy.first().first().toByteArray();
    if (reachable)
      QCOMPARE(QJsonDocument::fromJson(body).object().value("session"), QJsonValue("s"));
    else
      QVERIFY(body.isEmpty());
  }

  // Certificate checks wherever the address names "https".
  void tlsWhereTheAddressSaysHttps_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("verified");
    QTest::newRow("https") << "https://cloud.test/a" << true;
    QTest::newRow("https in the query") << "http://cloud.test/?next=https" << true;
    QTest::newRow("capital HTTPS") << "HTTPS://cloud.test/a" << false;
    QTest::newRow("http") << "http://cloud.test/a" << false;
  }
  void tlsWhereTheAddressSaysHttps() {
    QFETCH(QString, url);
    QFETCH(bool, verified);
    // The request is only built, not sent, so the host names need not exist.
    const QNetworkRequest request = HttpRequestImpl::makeRequest(QUrl(url), url);
    QCOMPARE(request.sslConfiguration().peerVerifyMode() == QSslSocket::VerifyPeer, verified);
    // Expected in every row, whatever the scheme.
    QCOMPARE(request.rawHeader("Connection"), QByteArray("keep-alive"));
  }

  // A manager that does not report the network as reachable is made to
  // send: at once for this machine's own services, after a lookup of the
  // probe host otherwise.
  void probeMakesTheManagerSend_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("loopback") << "http://127.0.0.1:1/";
    QTest::newRow("localhost") << "http://localhost:1/";
    QTest::newRow("outside host") << "http://192.0.2.1/";
  }
  void probeMakesTheManagerSend() {
    QFETCH(QString, target);
    // The lookup for the outside target then asks for a name this machine resolves itself, and the
    // test passes without internet access.
    ZnTest::SetConfig(QStringLiteral("probe_host"), QStringLiteral("localhost"));
    QNetworkAccessManager manager;
    // Starts from the opposite state, so the final check can only pass if run() changed it.
    manager.setNetworkAccessible(QNetworkAccessManager::NotAccessible);
    ConnectivityProbe::run(&manager, QUrl(target));
    // Checked straight after the call with no waiting, so run() must have finished its lookup and
    // set the state before it returns.
    QCOMPARE(manager.networkAccessible(), QNetworkAccessManager::Accessible);
  }

 private:
  FakeHttpServer server_;
};

QTEST_MAIN(tst_HttpRequest)
#include "tst_HttpRequest.moc"
