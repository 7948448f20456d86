/*
 * Checks which script calls the view's methods turn into, in what order they run, and what its
 * callbacks receive from the answers. A recording subclass stands in for the page: it lists each
 * script and answers the asking ones from a queue, through a zero timer. Scripts are posted rather
 * than run inside the call, so a test makes its calls first and then spins the event loop until
 * the list or a counter has the expected value. A callback is reached only while its page id is
 * registered through addCgId, so the tests that expect an answer register one first.
 */
#include "SourceItem/ZnWebEngineView.h"
#include "SourceItem/ZnPageScript.h"

#include <QApplication>
#include <QBuffer>
#include <QQueue>
#include <QTimer>
#include <QtTest>

namespace {

// A page that records the scripts it is given and answers from a queue,
// later, as the real page's answers arrive.
class RecordingPageEngine : public ZnWebEngineView {
 public:
  QStringList scripts;
  QQueue<QVariant> answers;
  bool pageExists = true;

 protected:
  bool hasPage() const override { return pageExists; }
  // A script run without a callback takes nothing from the queue. That is why a picture request,
  // which runs setContent and then getPixmapBySize, needs just one queued answer.
  void runPageScript(const QString& script, std::function<void(const QVariant&)> answer) override {
    scripts << script;
    if (!answer)
      return;
    // With an empty queue the answer is an invalid QVariant, which the tests use for a script
    // result of undefined.
    const QVariant value = answers.isEmpty() ? QVariant() : answers.dequeue();
    // The callback and the value are captured by copy because they outlive this call. With the
    // engine as the timer's context, nothing fires once the engine is destroyed.
    QTimer::singleShot(0, this, [answer, value] { answer(value); });
  }
};

QString pngDataUrl(const QSize& size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace

class tst_ZnWebEngineView : public QObject {
  Q_OBJECT

 private slots:
  void setterScripts_data();
  void setterScripts();
  void alignmentCalls_data();
  void alignmentCalls();
  void textArgumentsArriveUnchanged();
  void headersSplit_data();
  void headersSplit();
  void imageAnswers_data();
  void imageAnswers();
  void closedPageGetsNoAnswer();
  void contentAndPictureStayTogether();
  void noPageNoCall();
  void textAnswers_data();
  void textAnswers();
  void unansweredCallbacksAreReleased();
};

using Setter = std::function<void(ZnWebEngineView&)>;
// Lets a std::function travel through QVariant, which carries the columns of a test table. The
// declaration has to stand before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Setter)

void tst_ZnWebEngineView::setterScripts_data() {
  QTest::addColumn<Setter>("setter");
  QTest::addColumn<QString>("script");
  QTest::newRow("bold on") << Setter([](ZnWebEngineView& e) { e.setBold(true); }) << "setBold(1)";
  QTest::newRow("bold off") << Setter([](ZnWebEngineView& e) { e.setBold(false); }) << "setBold(0)";
  QTest::newRow("italic") << Setter([](ZnWebEngineView& e) { e.setItalic(true); })
                          << "setItalic(1)";
  QTest::newRow("underline") << Setter([](ZnWebEngineView& e) { e.setUnderLine(false); })
                             << "setUnderline(0)";
  QTest::newRow("size fraction") << Setter([](ZnWebEngineView& e) { e.setBondSize(10.5); })
                                 << "setFontSize(10.5)";
  QTest::newRow("size whole") << Setter([](ZnWebEngineView& e) { e.setBondSize(36); })
                              << "setFontSize(36)";
  // Spacing is written with two significant digits: 12.3 becomes 12, 0.75 stays whole, and 150
  // turns into the exponent form 1.5e+02.
  QTest::newRow("spacing 12.3") << Setter([](ZnWebEngineView& e) { e.setLetterSpacing(12.3); })
                                << "setLetterSpacing('12px')";
  QTest::newRow("spacing 0.75") << Setter([](ZnWebEngineView& e) { e.setLetterSpacing(0.75); })
                                << "setLetterSpacing('0.75px')";
  QTest::newRow("spacing 150") << Setter([](ZnWebEngineView& e) { e.setLetterSpacing(150); })
                               << "setLetterSpacing('1.5e+02px')";
  QTest::newRow("colour") << Setter([](ZnWebEngineView& e) {
    e.setColor(QColor(0xAB, 0x0C, 0xFF));
  }) << "setForeColor('#ab0cff')";
  QTest::newRow("direction") << Setter([](ZnWebEngineView& e) { e.setTextDirection(2); })
                             << "setWritingMode(2)";
  QTest::newRow("shadow") << Setter([](ZnWebEngineView& e) {
    e.setTextShadow(1.5, -2, "#000000", true);
  }) << "setTextShadow(1.5,-2,'#000000',1)";
  // Other numbers keep six significant digits, so 0.333333333 is cut to 0.333333.
  QTest::newRow("stroke") << Setter([](ZnWebEngineView& e) {
    e.setTextStroke(0.333333333, "#fff", false, true);
  }) << "setTextStroke(0.333333,'#fff',0,1)";
  QTest::newRow("line breaks") << Setter([](ZnWebEngineView& e) { e.setContent("a\r\nb\nc"); })
                               << "setContent('a<br>b<br>c')";
  // A carriage return and a line feed side by side, in either order, make one break, while two
  // equal characters make two. So the text here gives one break after a, two after b and two after
  // c.
  QTest::newRow("break pairs") << Setter([](ZnWebEngineView& e) {
    e.setContent("a\n\rb\r\rc\n\nd");
  }) << "setContent('a<br>b<br><br>c<br><br>d')";
  QTest::newRow("large and small numbers")
      << Setter([](ZnWebEngineView& e) { e.setTextShadow(12345678, 0.0000001, "#000000", false); })
      << "setTextShadow(1.23457e+07,1e-07,'#000000',0)";
  QTest::newRow("image placeholder with a sized picture")
      << Setter([](ZnWebEngineView& e) { e.addPixmap("it's\\\n", true, 2, "{a'b}", 30, 20); })
      << "insertImage('it\\'s\\\\\\n',1,2,'{a\\'b}',30,20)";
  // Without a given size the call still passes both size arguments, as -1 and -1.
  QTest::newRow("image placeholder")
      << Setter([](ZnWebEngineView& e) { e.addPixmap("列1", false, 4, "{id}"); })
      << "insertImage('列1',0,4,'{id}',-1,-1)";
}

void tst_ZnWebEngineView::setterScripts() {
  QFETCH(Setter, setter);
  QFETCH(QString, script);
  RecordingPageEngine engine;
  setter(engine);
  QVERIFY(engine.scripts.isEmpty());  // queued: nothing runs inside the call
  QTRY_COMPARE(engine.scripts, QStringList{script});
}

void tst_ZnWebEngineView::alignmentCalls_data() {
  QTest::addColumn<int>("alignment");
  QTest::addColumn<QString>("script");
  // The numbers are Qt alignment flags: 1 is left, 2 is right, 4 is horizontal centre and 128 is
  // vertical centre. Only the full value 132, both centres together, centres the text. Neither 4
  // alone nor 129, left with vertical centre, runs a script.
  QTest::newRow("left") << 1 << "setJustifyLeft()";
  QTest::newRow("right") << 2 << "setJustifyRight()";
  QTest::newRow("centre") << 132 << "setJustifyCenter()";
  QTest::newRow("horizontal centre alone") << 4 << "";
  QTest::newRow("left and vertical centre") << 129 << "";
}

void tst_ZnWebEngineView::alignmentCalls() {
  QFETCH(int, alignment);
  QFETCH(QString, script);
  RecordingPageEngine engine;
  engine.setAlignment(Qt::Alignment(alignment));
  // Scripts run in the order of the calls, so once the marker is listed the alignment has been
  // dealt with. Without it, an alignment that makes no script would look the same as one still
  // waiting.
  engine.setBold(true);  // a marker after it
  QTRY_VERIFY(!engine.scripts.isEmpty());
  QStringList expected;
  if (!script.isEmpty())
    expected << script;
  expected << "setBold(1)";
  QCOMPARE(engine.scripts, expected);
}

void tst_ZnWebEngineView::textArgumentsArriveUnchanged() {
  // The text gathers what could end or change a JavaScript string literal: a quote, a backslash,
  // line ends, and U+2028 and U+2029, which JavaScript also counts as line terminators. The %1
  // must stay as it is, so the text may not be taken for a format pattern.
  const QString tricky = QStringLiteral("it's a \\ back\nslash\r\u2028\u2029%1");
  QCOMPARE(ZnPageScript::text(tricky),
           QStringLiteral("'it\\'s a \\\\ back\\nslash\\r\\u2028\\u2029%1'"));
  RecordingPageEngine engine;
  engine.setPlainText(tricky);
  engine.addText(tricky);
  engine.setFontName(tricky);
  const QString literal = ZnPageScript::text(tricky);
  QTRY_COMPARE(engine.scripts.size(), 3);
  QCOMPARE(engine.scripts[0], "replaceAllText(" + literal + ")");
  QCOMPARE(engine.scripts[1], "addText(" + literal + ")");
  QCOMPARE(engine.scripts[2], "setFontName(" + literal + ")");
}

void tst_ZnWebEngineView::headersSplit_data() {
  QTest::addColumn<QVariant>("answer");
  QTest::addColumn<QStringList>("headers");
  // The split keeps the empty piece after the last @, so two names give three entries, and an
  // empty answer gives a list with one empty string rather than an empty list.
  QTest::newRow("two names each followed by @") << QVariant("a@b@") << QStringList{"a", "b", ""};
  QTest::newRow("empty") << QVariant("") << QStringList{""};
  QTest::newRow("undefined") << QVariant() << QStringList{""};
}

void tst_ZnWebEngineView::headersSplit() {
  QFETCH(QVariant, answer);
  QFETCH(QStringList, headers);
  RecordingPageEngine engine;
  engine.addCgId("7");
  engine.answers.enqueue(answer);
  QStringList got;
  int calls = 0;
  engine.getHeaders(
      [&](const QStringList& list) {
        got = list;
        ++calls;
      },
      "7");
  QTRY_COMPARE(calls, 1);
  QCOMPARE(got, headers);
  QCOMPARE(engine.scripts, QStringList{"getHeaders()"});
}

void tst_ZnWebEngineView::imageAnswers_data() {
  QTest::addColumn<QVariant>("answer");
  QTest::addColumn<int>("calls");
  QTest::addColumn<QSize>("size");
  QTest::newRow("png data url") << QVariant(pngDataUrl(QSize(7, 3))) << 1 << QSize(7, 3);
  // An empty answer makes no call at all, while a text that is no data URL makes one call with a
  // null image.
  QTest::newRow("empty answer") << QVariant("") << 0 << QSize();
  QTest::newRow("no marker") << QVariant("abc") << 1 << QSize();
}

void tst_ZnWebEngineView::imageAnswers() {
  QFETCH(QVariant, answer);
  QFETCH(int, calls);
  QFETCH(QSize, size);
  RecordingPageEngine engine;
  engine.addCgId("9");
  engine.answers.enqueue(answer);
  int got = 0;
  QImage image;
  engine.getPixmapBySize(
      "<b>x</b>", QSize(7, 3),
      [&](QImage i) {
        image = i;
        ++got;
      },
      "9");
  QTRY_COMPARE(engine.scripts.size(), 2);
  QCOMPARE(engine.scripts[0], QStringLiteral("setContent('<b>x</b>')"));
  QCOMPARE(engine.scripts[1], QStringLiteral("getPixmapBySize(7,3)"));
  // Both scripts are listed before the answer's timer fires. The wait lets a callback arrive, and
  // for the empty answer it gives a wrong call time to show itself.
  QTest::qWait(20);
  QCOMPARE(got, calls);
  // A default QSize is invalid, and the table uses it to say that no image is expected.
  QCOMPARE(image.isNull(), !size.isValid());
  if (size.isValid())
    QCOMPARE(image.size(), size);
}

void tst_ZnWebEngineView::closedPageGetsNoAnswer() {
  RecordingPageEngine engine;
  engine.addCgId("5");
  // Registrations of an id are counted: after two of them the first removal leaves the id open,
  // the second closes it, and a third returns false.
  engine.addCgId("5");
  engine.answers.enqueue(pngDataUrl(QSize(2, 2)));
  int got = 0;
  engine.getPixmapBySize(
      "x", QSize(2, 2), [&](QImage) { ++got; }, "5");
  QVERIFY(engine.removeCgId("5"));  // one registration remains
  QTRY_COMPARE(got, 1);
  QVERIFY(engine.removeCgId("5"));
  QVERIFY(!engine.removeCgId("5"));
  engine.answers.enqueue(pngDataUrl(QSize(2, 2)));
  engine.getPixmapBySize(
      "x", QSize(2, 2), [&](QImage) { ++got; }, "5");
  // Closing the id does not hold back the scripts: two per request make four. Only the answer is
  // dropped, so the counter stays at 1.
  QTRY_COMPARE(engine.scripts.size(), 4);
  QTest::qWait(20);
  QCOMPARE(got, 1);
}

void tst_ZnWebEngineView::contentAndPictureStayTogether() {
  RecordingPageEngine engine;
  engine.addCgId("1");
  engine.getPixmapBySize(
      "first", QSize(1, 1), [](QImage) {}, "1");
  // Called between two picture requests, this must not land between a content script and the
  // picture script that depends on it, or a picture could be taken of the wrong state.
  engine.setBold(true);
  engine.getPixmapBySize(
      "second", QSize(2, 2), [](QImage) {}, "1");
  QTRY_COMPARE(engine.scripts.size(), 5);
  QCOMPARE(engine.scripts, (QStringList{"setContent('first')", "getPixmapBySize(1,1)", "setBold(1)",
                                        "setContent('second')", "getPixmapBySize(2,2)"}));
}

void tst_ZnWebEngineView::noPageNoCall() {
  RecordingPageEngine engine;
  engine.pageExists = false;
  engine.addCgId("3");
  bool called = false;
  engine.getContent([&](const QString&) { called = true; }, "3");
  engine.setBold(true);
  // There is no event to wait for when nothing should happen, so the loop runs for a fixed short
  // time before the lists are checked.
  QTest::qWait(20);
  QVERIFY(engine.scripts.isEmpty());
  QVERIFY(!called);
}

void tst_ZnWebEngineView::textAnswers_data() {
  QTest::addColumn<QVariant>("answer");
  QTest::addColumn<QString>("text");
  QTest::newRow("html") << QVariant("<p>a</p>") << "<p>a</p>";
  QTest::newRow("undefined is empty") << QVariant() << "";
}

void tst_ZnWebEngineView::textAnswers() {
  QFETCH(QVariant, answer);
  QFETCH(QString, text);
  RecordingPageEngine engine;
  engine.addCgId("7");
  engine.answers.enqueue(answer);
  QStringList got;
  engine.getContent([&](const QString& html) { got << html; }, "7");
  QTRY_COMPARE(got, QStringList{text});
  // The first wait ends at the first answer; this one would let a second call for the same request
  // show up.
  QTest::qWait(20);
  QCOMPARE(got.size(), 1);
  QCOMPARE(engine.scripts, QStringList{"getContent()"});
}

// A request that will never be answered (no page yet, or its page closed)
// lets go of its callback: nothing the caller bound stays alive.
void tst_ZnWebEngineView::unansweredCallbacksAreReleased() {
  // Each callback captures a copy of the token, so the weak pointer expires only when the last
  // callback has been destroyed. The test needs no view into the engine for that.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  bool called = false;
  {
    ZnWebEngineView engine;  // initPage never called
    engine.addCgId("1");
    engine.getContent([&called, token](const QString&) { called = true; }, "1");
    engine.getPixmapBySize(
        "x", QSize(1, 1), [&called, token](QImage) { called = true; }, "1");
    // Drops the test's own reference, which leaves the callbacks as the only owners.
    token.reset();
    QVERIFY(!watch.expired());  // posted, not yet run
    // The engine is still alive here, so the release has to come from handling the posted requests
    // and not from its destructor.
    QTRY_VERIFY(watch.expired());
  }
  RecordingPageEngine closed;
  closed.answers.enqueue(pngDataUrl(QSize(1, 1)));
  token = std::make_shared<int>(0);
  watch = token;
  // This id was never registered, so the queued answer may not reach the callback, and the
  // callback must still be released.
  closed.getPixmapBySize(
      "x", QSize(1, 1), [&called, token](QImage) { called = true; }, "never opened");
  token.reset();
  QTRY_VERIFY(watch.expired());
  QVERIFY(!called);
}

int main(int argc, char* argv[]) {
  // Qt wants this attribute set before the application object exists, and Qt WebEngine relies on
  // the shared contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ZnWebEngineView test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnWebEngineView.moc"
