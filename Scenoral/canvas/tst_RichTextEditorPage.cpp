// The rich text editor page itself, in Qt WebEngine under Xvfb: its calls,
// its style reports, typing into it, and what it shows against what the
// engine's text page draws of the same HTML.
#include "canvas/ZnRichTextBridge.h"
#include "panels/testsupport/RichTextPageSupport.h"

#include <SourceItem/ZnWebEngineView.h>
#include <platform/AppDir.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using ZnTest::EvaluateInPage;
using ZnTest::ScriptString;
using ZnTest::SelectTextScript;

namespace {

// The id registered with the engine view and sent with each picture request; both have to be the
// same.
const QString kEngineId = QStringLiteral("page-test");
// An upper limit: the waits end as soon as their condition holds, so only a failing test takes
// this long.
constexpr int kWaitMs = 15000;

// Every key of the expected object has that value in the actual one;
// nested objects compare whole.
bool hasSubset(const QJsonObject& actual, const QJsonObject& expected) {
  // An empty expected object matches anything, even when no report has come; the row that inserts
  // a column uses this to skip the check.
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    if (!actual.contains(it.key()) || actual.value(it.key()) != it.value())
      return false;
  }
  return true;
}

// Text that does not parse gives an empty object, and hasSubset accepts that for any report. The
// literals in the rows therefore have to be valid JSON, or they check nothing.
QJsonObject json(const char* text) {
  return QJsonDocument::fromJson(QByteArray(text)).object();
}

}  // namespace

// All tests share one loaded page, because starting it is slow. What one test leaves in the page
// is seen by the next: init() resets the settings of the box, and each test sets its own content
// and selection. Changes reach the page as script calls through run(); style reports, size
// requests and clicks come back through the signals of the ZnRichTextBridge singleton.
class tst_RichTextEditorPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void callsOnAKnownSelection_data();
  void callsOnAKnownSelection();
  void selectStateTellsWholeText_data();
  void selectStateTellsWholeText();
  void reportTypesAreTheContractsTypes();
  void typingIsEditedAndUndoneInWords();
  void pasteTakesOnlyText();
  void boxAsksToGrowWithItsText_data();
  void boxAsksToGrowWithItsText();
  void columnClicksAndTheirSettings();
  void viewMatchesTheEnginePicture_data();
  void viewMatchesTheEnginePicture();
  void cleanupTestCase();

 private:
  QVariant run(const QString& script) { return EvaluateInPage(view_->page(), script); }
  // The HTML is turned into a script string first. Put into the call as it is, its quotes and line
  // breaks would end or break the script.
  void setContent(const QString& html) {
    run(QStringLiteral("setContent(%1)").arg(ScriptString(html)));
  }
  QString content() { return run(QStringLiteral("getContent()")).toString(); }
  // The widget that takes the view's keys, with the keyboard focus.
  QWidget* focusedInput();
  QJsonObject lastReport() const;
  QImage enginePicture(const QString& html, const QSize& size);
  QImage viewPicture(const QString& html, const QSize& size);

  QWebEngineView* view_ = nullptr;
  QWebChannel* channel_ = nullptr;
  QSignalSpy* reports_ = nullptr;
  ZnWebEngineView* engine_ = nullptr;
};

void tst_RichTextEditorPage::initTestCase() {
  ZnTest::PrepareAppDir({QStringLiteral("richTextEditor"), QStringLiteral("ZnCGImageEngine")});
  view_ = new QWebEngineView();
  channel_ = new QWebChannel(view_);
  // The page finds the bridge under this name. It is registered, and the channel set, before the
  // page is loaded, so that the page's script meets it at start.
  channel_->registerObject(QStringLiteral("bridge"), ZnRichTextBridge::instance());
  view_->page()->setWebChannel(channel_);
  view_->page()->setBackgroundColor(Qt::transparent);
  reports_ = new QSignalSpy(ZnRichTextBridge::instance(), &ZnRichTextBridge::SignalUpdateFontStyle);
  // Created before load(), so the signal cannot be missed.
  QSignalSpy loaded(view_->page(), &QWebEnginePage::loadFinished);
  view_->load(QUrl(QStringLiteral("file:///%1/%2")
                       .arg(ZnPlatform::AppDir(), QStringLiteral("richTextEditor/index.html"))));
  view_->resize(480, 320);
  view_->show();
  // Pictures are grabbed from the view later, so it has to be really on screen.
  QVERIFY(QTest::qWaitForWindowExposed(view_));
  QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);
  // loadFinished is also sent for a failed load, with false as its argument.
  QVERIFY(loaded.first().at(0).toBool());
  // The channel is open once a caret in the text is reported.
  setContent(QStringLiteral("ready"));
  // Offsets count characters of the text; two equal ones set a caret, here after the first letter.
  run(SelectTextScript(1, 1));
  QTRY_VERIFY_WITH_TIMEOUT(!reports_->isEmpty(), kWaitMs);

  // The second renderer, whose pictures the view is compared with. The id is added before the page
  // is initialised.
  engine_ = new ZnWebEngineView();
  engine_->addCgId(kEngineId);
  engine_->initPage();
}

// The channel is a child of the view and goes with it; the bridge is a singleton and stays.
void tst_RichTextEditorPage::cleanupTestCase() {
  delete reports_;
  delete view_;
  delete engine_;
  // No event loop runs any more at this point, so objects waiting for deleteLater() are freed by
  // delivering those events by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every case starts from the same box: black, left, across, no spacing,
// unscaled, 384 by 284.
void tst_RichTextEditorPage::init() {
  // Runs before every test function and every data row. The black background also serves
  // viewPicture(), which takes every pixel that is not black for ink.
  run(QStringLiteral(
      "setEditorBackgroundColor('#000000'); setJustifyLeft(); setWritingMode(0);"
      "setLetterSpacing('0px'); zoom(1); setSelectionBackground(0); setEditorSize(384, 284);"));
}

QWidget* tst_RichTextEditorPage::focusedInput() {
  // Without a window manager a request made before the window is mapped is
  // dropped by the server: ask again until it holds.
  bool active = false;
  // Ten tries of up to a second each.
  for (int attempt = 0; attempt < 10 && !active; ++attempt) {
    view_->activateWindow();
    active = QTest::qWaitForWindowActive(view_, 1000);
  }
  // QVERIFY contains a plain return, which does not compile in a function that returns a value.
  // Inside a lambda it records the failure and leaves only the lambda, so the lines after it still
  // run.
  [&] { QVERIFY(active); }();
  view_->setFocus();
  // The view passes its input on to an inner widget. Key and mouse events sent to the view itself
  // would not reach the page.
  QWidget* input = view_->focusProxy();
  [&] {
    QVERIFY(input);
    QTRY_VERIFY(input->hasFocus());
  }();
  return input;
}

QJsonObject tst_RichTextEditorPage::lastReport() const {
  // Before the first report this is an empty object, which matches no expected key.
  if (reports_->isEmpty())
    return {};
  return QJsonDocument::fromJson(reports_->last().at(0).toString().toUtf8()).object();
}

void tst_RichTextEditorPage::callsOnAKnownSelection_data() {
  // A row reads: set html, select from..to, run call, then compare the content with expected and
  // the report with report. In abcdef, 2 to 4 is cd, and equal numbers are a caret. An empty call
  // checks the report of the selection alone.
  QTest::addColumn<QString>("html");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<QString>("call");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<QJsonObject>("report");

  const QString plain = QStringLiteral("abcdef");
  auto part = [](const QString& style) {
    return QStringLiteral("ab<span style=\"%1\">cd</span>ef").arg(style);
  };
  QTest::newRow("bold on a part") << plain << 2 << 4 << "setBold(1)"
                                  << part(QStringLiteral("font-weight: bold;"))
                                  << json(R"({"bold": true})");
  // A caret selects nothing, so the style goes to the whole text, which is wrapped in one zn-text
  // block to carry it.
  QTest::newRow("bold on the whole text at the caret")
      << plain << 3 << 3 << "setBold(1)"
      << "<div class=\"zn-text\" style=\"font-weight: bold;\">abcdef</div>"
      << json(R"({"bold": true})");
  // The tag is split around the selection instead of being overridden inside it: ab and ef keep a
  // b tag each, cd gets a span of normal weight.
  QTest::newRow("bold off inside a bold tag")
      << "<b>abcdef</b>" << 2 << 4 << "setBold(0)"
      << "<b>ab</b><span style=\"font-weight: normal;\">cd</span><b>ef</b>"
      << json(R"({"bold": false})");
  QTest::newRow("italic on a part")
      << plain << 2 << 4 << "setItalic(1)" << part(QStringLiteral("font-style: italic;"))
      << json(R"({"fontItalic": true})");
  QTest::newRow("underline on a part")
      << plain << 2 << 4 << "setUnderline(1)" << part(QStringLiteral("text-decoration: underline;"))
      << json(R"({"fontUnderline": true})");
  // In CSS an underline set on a block is drawn through its children, and none on a child does not
  // remove it. So the underline has to leave the block and be given to ab and ef separately.
  QTest::newRow("underline off inside an underlined whole")
      << "<div class=\"zn-text\" style=\"text-decoration: underline;\">abcdef</div>" << 2 << 4
      << "setUnderline(0)"
      << "<div class=\"zn-text\"><span style=\"text-decoration: underline;\">ab</span>"
         "<span style=\"text-decoration: none;\">cd</span>"
         "<span style=\"text-decoration: underline;\">ef</span></div>"
      << json(R"({"fontUnderline": false})");
  QTest::newRow("colour on a part")
      << plain << 2 << 4 << "setForeColor(\"#ff0000\")"
      << part(QStringLiteral("color: rgb(255, 0, 0);")) << json(R"({"fontForeColor": "#ff0000"})");
  QTest::newRow("size on a part") << plain << 2 << 4 << "setFontSize(20)"
                                  << part(QStringLiteral("font-size: 20pt;"))
                                  << json(R"({"fontSize": "20pt"})");
  QTest::newRow("family on a part") << plain << 2 << 4 << "setFontName(\"DejaVu Sans\")"
                                    << part(QStringLiteral("font-family: &quot;DejaVu Sans&quot;;"))
                                    << json(R"({"fontName": "DejaVu Sans"})");
  QTest::newRow("shadow on a part")
      << plain << 2 << 4 << "setTextShadow(2,3,\"#ff0000\",1)"
      << part(QStringLiteral("text-shadow: rgb(255, 0, 0) 2px 3px 0px;"))
      << json(R"({"enableShadow": 1, "fontTextShadow": "rgb(255, 0, 0) 2px 3px 0px"})");
  // A shadow is inherited, unlike an underline, so none on the inner span is enough and the block
  // keeps its style.
  QTest::newRow("shadow off on a part of a shadowed whole")
      << "<div class=\"zn-text\" style=\"text-shadow: rgb(255, 0, 0) 2px 3px 0px;\">abcdef</div>"
      << 2 << 4 << "setTextShadow(2,3,\"#ff0000\",0)"
      << "<div class=\"zn-text\" style=\"text-shadow: rgb(255, 0, 0) 2px 3px 0px;\">ab"
         "<span style=\"text-shadow: none;\">cd</span>ef</div>"
      << json(R"({"enableShadow": 0, "fontTextShadow": ""})");
  // The arguments are width, colour, on or off, and kind. CSS has no property for the kind, so it
  // travels in a custom one, --zn-stroke-type.
  QTest::newRow("outline on a part")
      << plain << 2 << 4 << "setTextStroke(4,\"#0000ff\",1,1)"
      << part(QStringLiteral("-webkit-text-stroke: 4px rgb(0, 0, 255); --zn-stroke-type:1;"))
      << json(R"({"fontTextStroke": {"enableStroke": 1, "strokeType": 1,
                 "webkitTextStrokeWidth": "4px", "webkitTextStrokeColor": "#0000ff"}})");
  // Selecting all six characters works like the caret: the style goes on the block, not on a span.
  QTest::newRow("inner outline on all of the text")
      << plain << 0 << 6 << "setTextStroke(2.5,\"#00ff00\",1,0)"
      << "<div class=\"zn-text\" style=\"-webkit-text-stroke: 2.5px rgb(0, 255, 0); "
         "--zn-stroke-type:0;\">abcdef</div>"
      << json(R"({"fontTextStroke": {"enableStroke": 1, "strokeType": 0,
                 "webkitTextStrokeWidth": "2.5px", "webkitTextStrokeColor": "#00ff00"}})");
  // Two sizes in one selection have no common value, which is reported as -1.
  QTest::newRow("sizes differ across the selection")
      << "<span style=\"font-size: 20pt;\">ab</span>cd" << 0 << 4 << ""
      << "<span style=\"font-size: 20pt;\">ab</span>cd" << json(R"({"fontSize": "-1"})");
  // Alignment belongs to the box: the HTML stays as it was and only the report changes. All three
  // flags are checked, since exactly one may be set.
  QTest::newRow("centre") << plain << 3 << 3 << "setJustifyCenter()" << plain
                          << json(R"({"fontJustifyLeft": false, "fontJustifyCenter": true,
                                      "fontJustifyRight": false})");
  QTest::newRow("right") << plain << 3 << 3 << "setJustifyRight()" << plain
                         << json(R"({"fontJustifyLeft": false, "fontJustifyCenter": false,
                                     "fontJustifyRight": true})");
  QTest::newRow("left after right")
      << plain << 3 << 3 << "setJustifyRight(); setJustifyLeft()" << plain
      << json(R"({"fontJustifyLeft": true, "fontJustifyRight": false})");
  // Colours are reported in lower case, however they were given.
  QTest::newRow("background") << plain << 3 << 3 << "setEditorBackgroundColor('#FFFFFF')" << plain
                              << json(R"({"fontBackColor": "#ffffff"})");
  // Direction, spacing, scale and the selection's look are the box's, not
  // the HTML's.
  for (const char* call : {"setWritingMode(1)", "setLetterSpacing(\"1.5px\")", "zoom(2)",
                           "setSelectionBackground(1)", "setEditorSize(100,40)"}) {
    // The call also serves as the name of the row. The report still says 12pt after zoom(2), so
    // sizes are given unscaled.
    QTest::newRow(call) << plain << 3 << 3 << call << plain << json(R"({"fontSize": "12pt"})");
  }
  // The arguments after the name are resize, alignment, id, width and height; each comes back in
  // an attribute. The visible text is the name between ## signs.
  QTest::newRow("column at the caret")
      << plain << 3 << 3 << "insertImage('图',1, 2, '{0000-1}', 40, 30 )"
      << "abc<span class=\"zn-column\" id=\"{0000-1}\" data-column=\"图\" data-resize=\"1\" "
         "data-align=\"2\" data-width=\"40\" data-height=\"30\">##图##</span>def"
      << QJsonObject();
  // Bold and italic are two steps, so one undo takes back the italic alone.
  QTest::newRow("undo") << plain << 2 << 4 << "setBold(1); setItalic(1); undo()"
                        << part(QStringLiteral("font-weight: bold;"))
                        << json(R"({"bold": true, "fontItalic": false})");
  // The second undo finds nothing left and has to do nothing.
  QTest::newRow("undo to the start")
      << plain << 2 << 4 << "setBold(1); undo(); undo()" << plain << json(R"({"bold": false})");
  QTest::newRow("redo") << plain << 2 << 4 << "setBold(1); undo(); redo()"
                        << part(QStringLiteral("font-weight: bold;")) << json(R"({"bold": true})");
  // Italic is set after the undo, so the redo must not bring bold back on top of it.
  QTest::newRow("a new change drops what could be redone")
      << plain << 2 << 4 << "setBold(1); undo(); setItalic(1); redo()"
      << part(QStringLiteral("font-style: italic;")) << json(R"({"bold": false})");
}

void tst_RichTextEditorPage::callsOnAKnownSelection() {
  QFETCH(QString, html);
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(QString, call);
  QFETCH(QString, expected);
  QFETCH(QJsonObject, report);

  setContent(html);
  // Selected after the content is set, since new content replaces the nodes a selection points
  // into.
  run(SelectTextScript(from, to));
  if (!call.isEmpty())
    run(call);
  QCOMPARE(content(), expected);
  // The report of the same selection, after the call.
  run(SelectTextScript(from, to));
  // The report arrives over the channel after the script call has returned, so the latest one is
  // polled until it fits. On failure the message shows the last report as JSON.
  QTRY_VERIFY2_WITH_TIMEOUT(hasSubset(lastReport(), report),
                            QJsonDocument(lastReport()).toJson(QJsonDocument::Compact), kWaitMs);
}

void tst_RichTextEditorPage::selectStateTellsWholeText_data() {
  QTest::addColumn<QString>("select");
  QTest::addColumn<bool>("whole");
  QTest::newRow("caret") << SelectTextScript(2, 2) << true;
  QTest::newRow("part") << SelectTextScript(1, 3) << false;
  QTest::newRow("all") << SelectTextScript(0, 6) << true;
  // Without a selection a style would apply to all of the text, as it does at a caret, so the
  // answer is the same.
  QTest::newRow("no selection in the text")
      << QStringLiteral("getSelection().removeAllRanges()") << true;
}

void tst_RichTextEditorPage::selectStateTellsWholeText() {
  QFETCH(QString, select);
  QFETCH(bool, whole);
  // Offsets run across the tag: 0 to 6 covers abc and def, although they lie in different nodes.
  setContent(QStringLiteral("abc<b>def</b>"));
  run(select);
  const QVariant state = run(QStringLiteral("getSelectState()"));
  // The type is checked first because toBool() would also turn a number or a string into a
  // boolean.
  QCOMPARE(state.userType(), int(QMetaType::Bool));
  QCOMPARE(state.toBool(), whole);
}

// The program reads numbers and booleans by type: a wrong type counts as
// absent.
void tst_RichTextEditorPage::reportTypesAreTheContractsTypes() {
  setContent(QStringLiteral(
      "<span style=\"text-shadow: rgb(1, 2, 3) 1px 1px 0px; -webkit-text-stroke: 2px red\">x"
      "</span>"));
  run(SelectTextScript(0, 1));
  // Waiting for the shadow makes sure that this report belongs to the new content and not to
  // something set before it.
  QTRY_VERIFY_WITH_TIMEOUT(lastReport().value(QStringLiteral("enableShadow")) == 1, kWaitMs);
  const QJsonObject r = lastReport();
  for (const char* key : {"bold", "fontItalic", "fontUnderline", "fontJustifyLeft",
                          "fontJustifyCenter", "fontJustifyRight"})
    QVERIFY2(r.value(QLatin1String(key)).isBool(), key);
  for (const char* key :
       {"fontForeColor", "fontBackColor", "fontSize", "fontName", "fontTextShadow"})
    QVERIFY2(r.value(QLatin1String(key)).isString(), key);
  // JSON has one kind of number, so isDouble() holds for whole numbers too; true or false would
  // fail it.
  QVERIFY(r.value(QStringLiteral("enableShadow")).isDouble());
  const QJsonObject stroke = r.value(QStringLiteral("fontTextStroke")).toObject();
  QVERIFY(stroke.value(QStringLiteral("enableStroke")).isDouble());
  QVERIFY(stroke.value(QStringLiteral("strokeType")).isDouble());
  QVERIFY(stroke.value(QStringLiteral("webkitTextStrokeWidth")).isString());
  QVERIFY(stroke.value(QStringLiteral("webkitTextStrokeColor")).isString());
}

// Keys go to the real view, as a user types them.
void tst_RichTextEditorPage::typingIsEditedAndUndoneInWords() {
  setContent(QString());
  // The focus comes before the caret is placed, so that the keys land where the script puts it.
  QWidget* input = focusedInput();
  run(SelectTextScript(0, 0));
  QTest::keyClicks(input, QStringLiteral("ab cd"));
  QTest::keyClick(input, Qt::Key_Return);
  QTest::keyClicks(input, QStringLiteral("ef"));
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("ab cd<br>ef"), kWaitMs);

  // A style change is a step of its own; so are the words typed and the
  // break, whose empty line keeps the caret.
  run(QStringLiteral("setBold(1)"));
  // The undo steps from here: first the bold goes, then ef, then the line break, then cd with the
  // space before it.
  QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("ab cd<br>ef"), kWaitMs);
  QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
  // A break at the very end shows no empty line by itself, so a second one stands there while the
  // caret is on that line.
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("ab cd<br><br>"), kWaitMs);
  QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("ab cd"), kWaitMs);
  QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("ab"), kWaitMs);
  // Redo brings back one step, the word cd.
  QTest::keyClick(input, Qt::Key_Y, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("ab cd"), kWaitMs);
  // Formatting keys do not bypass the program's style commands.
  run(SelectTextScript(0, 2));
  // Ctrl+B must do nothing. The x then replaces the selected ab and comes out without a bold tag.
  QTest::keyClick(input, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(input, QStringLiteral("x"));
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("x cd"), kWaitMs);
}

// A picture or an empty clipboard leaves the text alone; text comes in as
// text, with its line breaks.
void tst_RichTextEditorPage::pasteTakesOnlyText() {
  setContent(QStringLiteral("<b>keep</b>"));
  QWidget* input = focusedInput();
  // The whole word stays selected during the pastes, so anything they inserted would replace it
  // and be noticed.
  run(SelectTextScript(0, 4));

  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QApplication::clipboard()->setImage(picture);
  QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
  QApplication::clipboard()->clear();
  QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
  // A key after the pastes shows they were handled.
  QTest::keyClick(input, Qt::Key_End);
  QTest::keyClicks(input, QStringLiteral("!"));
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("<b>keep!</b>"), kWaitMs);

  QApplication::clipboard()->setText(QStringLiteral("<i>a</i>\nb"));
  QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
  // The tags of the pasted text arrive escaped, as characters to read, and its newline becomes a
  // br inside the bold text.
  QTRY_COMPARE_WITH_TIMEOUT(content(), QStringLiteral("<b>keep!&lt;i&gt;a&lt;/i&gt;<br>b</b>"),
                            kWaitMs);
}

void tst_RichTextEditorPage::boxAsksToGrowWithItsText_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<double>("zoom");
  QTest::addColumn<QString>("html");
  QTest::addColumn<bool>("grows");
  // Six lines of one character each: they overflow the box across the lines without any wrapping.
  const QString lines = QStringLiteral("一<br>二<br>三<br>四<br>五<br>六");
  QTest::newRow("across, downwards") << 0 << 1.0 << lines << true;
  QTest::newRow("across at zoom 2") << 0 << 2.0 << lines << true;
  QTest::newRow("vertical, leftwards") << 1 << 1.0 << lines << true;
  // The one case in which no request may come.
  QTest::newRow("text that fits") << 0 << 1.0 << QStringLiteral("一") << false;
}

// A box of 100 by 40 widget pixels; the request is in widget pixels of the
// content area and only ever grows the side the text flows to.
void tst_RichTextEditorPage::boxAsksToGrowWithItsText() {
  QFETCH(int, mode);
  QFETCH(double, zoom);
  QFETCH(QString, html);
  QFETCH(bool, grows);
  // Emptied first, so that the text of the case before does not ask for room when the box is made
  // small.
  setContent(QString());
  run(QStringLiteral("setWritingMode(%1); zoom(%2); setEditorSize(100, 40)").arg(mode).arg(zoom));
  // Starts after the box is set up, so it records what happens from the new content on.
  QSignalSpy sizes(ZnRichTextBridge::instance(), &ZnRichTextBridge::SignalResizeWidget);
  setContent(html);
  if (!grows) {
    // A later request shows that none came before it: a box too low for
    // one line.
    run(QStringLiteral("setEditorSize(100, 10)"));
    // A signal that does not come cannot be waited for, so one is provoked. The first recorded
    // request then has to be the one for a single line, between 14 and 26 pixels high.
    QTRY_VERIFY_WITH_TIMEOUT(!sizes.isEmpty(), kWaitMs);
    const int line = sizes.first().at(1).toInt() - ZnRichTextBridge::kFramePx;
    QVERIFY2(line > 14 && line < 26, qPrintable(QString::number(line)));
    return;
  }
  QTRY_VERIFY_WITH_TIMEOUT(!sizes.isEmpty(), kWaitMs);
  // The signal gives the size of the widget with its frame, which is taken off to get the content
  // area. The last request counts, as there may be several while the layout settles.
  const int width = sizes.last().at(0).toInt() - ZnRichTextBridge::kFramePx;
  const int height = sizes.last().at(1).toInt() - ZnRichTextBridge::kFramePx;
  if (mode == 0) {
    // Across, the width stays and the height grows: between 84 and 144 pixels for six lines at
    // zoom 1, between 168 and 288 at zoom 2.
    QCOMPARE(width, 100);
    // Six lines of 12 pt text, scaled.
    QVERIFY2(height > 6 * 14 * zoom && height < 6 * 24 * zoom, qPrintable(QString::number(height)));
  } else {
    // Written vertically, the lines stand side by side, so it is the width that grows and the
    // height that stays.
    QCOMPARE(height, 40);
    QVERIFY2(width > 6 * 14, qPrintable(QString::number(width)));
  }
}

void tst_RichTextEditorPage::columnClicksAndTheirSettings() {
  QSignalSpy images(ZnRichTextBridge::instance(), &ZnRichTextBridge::SignalClickedImageColumn);
  QSignalSpy texts(ZnRichTextBridge::instance(), &ZnRichTextBridge::SignalClickedTextColumn);
  setContent(QStringLiteral("<span style=\"font-size: 30pt\">x</span>"));
  run(SelectTextScript(1, 1));
  // The second argument chooses the kind of column: a click on the first, with 0, is reported as a
  // text column, one on the second, with 1, as an image column.
  run(
      QStringLiteral("insertImage('名',0, 4, '{t}', -1, -1 );"
                     "insertImage('图',1, 4, '{p}', 40, 30 )"));
  // Click the middle of each placeholder as the user would.
  auto centreOf = [this](const QString& id) {
    // The rectangle is relative to the visible page, which fills the widget, so its numbers serve
    // directly as the place of the click.
    const QVariantList r =
        run(QStringLiteral(
                "(function(){var b=document.getElementById('%1')"
                ".getBoundingClientRect();return [b.left+b.width/2,b.top+b.height/2];})()")
                .arg(id))
            .toList();
    return QPoint(r.value(0).toInt(), r.value(1).toInt());
  };
  QWidget* input = view_->focusProxy();
  QTest::mouseClick(input, Qt::LeftButton, {}, centreOf(QStringLiteral("{t}")));
  QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, kWaitMs);
  QCOMPARE(texts.first().at(0).toString(), QStringLiteral("名"));
  QTest::mouseClick(input, Qt::LeftButton, {}, centreOf(QStringLiteral("{p}")));
  QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, kWaitMs);
  // Name, width, height and alignment, as they were given to insertImage.
  QCOMPARE(images.first(), (QList<QVariant>{QStringLiteral("图"), 40, 30, 4}));

  // These calls name no column: they apply to the one clicked last, which is {p}.
  run(QStringLiteral("updatePixmapAligment(2); updatePixmapSize(64, 48)"));
  const QString html = content();
  QVERIFY2(html.contains(QStringLiteral("id=\"{p}\" data-column=\"图\" data-resize=\"1\" "
                                        "data-align=\"2\" data-width=\"64\" data-height=\"48\"")),
           qPrintable(html));
  // The page marks columns for its own use while editing; the HTML it hands out must be free of
  // those marks.
  QVERIFY2(!html.contains(QStringLiteral("contenteditable")) &&
               !html.contains(QStringLiteral("zn-current")),
           qPrintable(html));
  // Forgotten: later settings go nowhere.
  run(QStringLiteral("resetCurrentImg(); updatePixmapAligment(1)"));
  QCOMPARE(content(), html);
}

QImage tst_RichTextEditorPage::enginePicture(const QString& html, const QSize& size) {
  QImage image;
  bool done = false;
  // The picture comes by callback, possibly after this call has returned. A flag of its own tells
  // that the answer is there, whatever the image is.
  engine_->getPixmapBySize(
      html, size,
      [&](QImage i) {
        image = i;
        done = true;
      },
      kEngineId);
  // The wait keeps the event loop running, which the callback needs in order to arrive.
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs); }();
  return image;
}

// What the view shows of the editing area once it shows the HTML and
// holds still; without the caret.
QImage tst_RichTextEditorPage::viewPicture(const QString& html, const QSize& size) {
  const QRgb black = qRgb(0, 0, 0);
  auto grab = [&] {
    // A fixed format makes grabs comparable pixel by pixel. The editing area starts at the
    // top-left corner of the view, so the rest is cut off.
    return view_->grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(QRect({0, 0}, size));
  };
  // The view repaints some time after a script call. Waiting until the area is all black rules out
  // that the previous text is taken for the new one.
  setContent(QString());
  [&] { QTRY_VERIFY_WITH_TIMEOUT(ZnTest::InkBounds(grab(), black).isEmpty(), kWaitMs); }();
  setContent(html);
  // Removes the selection and the blinking caret, which would keep two grabs from ever being
  // equal.
  run(QStringLiteral("getSelection().removeAllRanges(); document.activeElement.blur()"));
  QImage shown, previous;
  auto settled = [&] {
    shown = grab();
    // Settled means two equal grabs in a row with some ink in them. The first grab is compared
    // with a null image, so at least two are taken.
    const bool still = shown == previous && !ZnTest::InkBounds(shown, black).isEmpty();
    previous = shown;
    return still;
  };
  [&] { QTRY_VERIFY_WITH_TIMEOUT(settled(), kWaitMs); }();
  return shown;
}

void tst_RichTextEditorPage::viewMatchesTheEnginePicture_data() {
  QTest::addColumn<QString>("html");
  QTest::addColumn<double>("zoom");
  // Chinese and Latin text, a wide outline, a bold red part, wrapping and a forced break in one
  // block, compared at both scales.
  const QString text = QStringLiteral(
      "<div class=\"zn-text\" style=\"font-size: 18pt; -webkit-text-stroke: 8px rgb(0, 0, 255);"
      " --zn-stroke-type:1;\">多行文字 wraps <span style=\"font-weight: bold; color: "
      "rgb(255, 0, 0);\">across lines</span> of the box<br>and breaks</div>");
  QTest::newRow("lines")
      << QStringLiteral(
             "<span style=\"font-size: 16pt;\">一行又一行 the text wraps <u>at the box's edge</u> "
             "<i>and</i> goes on</span>")
      << 1.0;
  QTest::newRow("zoom 1") << text << 1.0;
  QTest::newRow("zoom 2") << text << 2.0;
  // The shadow points up and left, towards the edges of the box, where the two renderers could cut
  // it off differently.
  QTest::newRow("shadow to the top left")
      << QStringLiteral(
             "<span style=\"font-size: 24pt; text-shadow: rgb(255, 0, 0) -6px -6px "
             "0px;\">国ABC</span>")
      << 1.0;
}

// Same line breaks, same picture within a tolerance.
void tst_RichTextEditorPage::viewMatchesTheEnginePicture() {
  QFETCH(QString, html);
  QFETCH(double, zoom);
  const QSize box(220, 150);
  // The box grows with the zoom, 220 x 150 to 440 x 300 at zoom 2, so the lines have to break at
  // the same words at both scales.
  run(QStringLiteral("zoom(%1); setEditorSize(%2, %3)")
          .arg(zoom)
          .arg(box.width() * zoom)
          .arg(box.height() * zoom));
  const QImage shown = viewPicture(html, box * zoom);

  // Brings the engine to the same state as init() gives the page: left, across, no extra spacing.
  engine_->setAlignment(Qt::AlignLeft);
  engine_->setTextDirection(0);
  engine_->setLetterSpacing(0);
  // Drawn at the plain size and enlarged afterwards, whereas the view lays out the text at the
  // zoomed size.
  const QImage drawn = enginePicture(html, box);
  QImage expected(box * zoom, QImage::Format_ARGB32);
  expected.fill(Qt::black);
  {
    // Painted over black to match the background of the view. The painter ends with this block,
    // before the image is read.
    QPainter p(&expected);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(), box * zoom), drawn);
  }

  const QRgb black = qRgb(0, 0, 0);
  const auto shownLines = ZnTest::InkBands(shown, black);
  const auto drawnLines = ZnTest::InkBands(expected, black);
  // A different number of bands means that the text was broken into lines differently; there would
  // be no point in comparing further.
  QCOMPARE(shownLines.size(), drawnLines.size());
  for (int i = 0; i < shownLines.size(); ++i)
    QVERIFY(qAbs(shownLines[i].first - drawnLines[i].first) <= 2 * zoom);
  // A scaled picture may blur its outer pixels by one.
  const QRect shownInk = ZnTest::InkBounds(shown, black);
  const QRect drawnInk = ZnTest::InkBounds(expected, black);
  // At zoom 1 the ink has to end at exactly the same pixels on all four sides.
  const int slack = zoom == 1.0 ? 0 : 1;
  QVERIFY2(qAbs(shownInk.left() - drawnInk.left()) <= slack &&
               qAbs(shownInk.top() - drawnInk.top()) <= slack &&
               qAbs(shownInk.right() - drawnInk.right()) <= slack &&
               qAbs(shownInk.bottom() - drawnInk.bottom()) <= slack,
           qPrintable(QStringLiteral("ink %1,%2 %3x%4 against %5,%6 %7x%8")
                          .arg(shownInk.x())
                          .arg(shownInk.y())
                          .arg(shownInk.width())
                          .arg(shownInk.height())
                          .arg(drawnInk.x())
                          .arg(drawnInk.y())
                          .arg(drawnInk.width())
                          .arg(drawnInk.height())));
  // Unscaled, the pixels are the same; scaled, the shapes are.
  const double share = zoom == 1.0 ? ZnTest::DifferingShare(shown, expected, 60)
                                   : ZnTest::InkMismatch(shown, expected, black, 1);
  const double tolerance = 0.01;
  // Up to one percent may differ. Beyond that both pictures are kept in the temporary directory
  // under the name of the row, such as editor-lines.png and engine-lines.png, so they can be
  // looked at side by side.
  if (share > tolerance) {
    shown.save(QDir::temp().filePath(QStringLiteral("editor-%1.png").arg(QTest::currentDataTag())));
    expected.save(
        QDir::temp().filePath(QStringLiteral("engine-%1.png").arg(QTest::currentDataTag())));
  }
  QVERIFY2(share <= tolerance, qPrintable(QString::number(share)));
}

int main(int argc, char* argv[]) {
  // Qt WebEngine needs shared OpenGL contexts, and this attribute only takes effect when it is set
  // before the application object is created.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_RichTextEditorPage test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_RichTextEditorPage.moc"
