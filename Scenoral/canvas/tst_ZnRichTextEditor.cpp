// The in-place editor widget with its real page under Xvfb.
#include "canvas/ZnRichTextBridge.h"
#include "canvas/ZnRichTextEditor.h"
#include "canvas/ZnRichTextWebView.h"
#include "panels/testsupport/RichTextPageSupport.h"

#include <platform/AppDir.h>
#include <platform/testsupport/TestAppDir.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTimer>
#include <QWebEnginePage>
#include <QtTest>

using ZnTest::EvaluateInPage;
using ZnTest::SelectTextScript;

namespace {

// Upper bound in milliseconds for one wait on the page. The QTRY macros poll and go on as soon as
// the condition holds, so the full 15 seconds pass only when a case fails.
constexpr int kWaitMs = 15000;

// One snapshot of what the editor remembers of the page's last reports. It stays an aggregate so
// that the data rows can fill it by position, which makes the order of the members binding. The
// alignment is an int holding Qt's flag values: 1 left, 2 right, 132 centre.
struct Cache {
  bool bold, italic, underline;
  int alignment;
  QString fore, back;
  double size;
  QString name;
  TextShadowStyle shadow;
  TextStrokeStyle stroke;
};

Cache cacheOf(const ZnRichTextEditor& e) {
  return {e.isBold(),    e.isItalic(), e.isUnderline(), int(e.alignment()), e.foreColor(),
          e.backColor(), e.fontSize(), e.fontName(),    e.textShadow(),     e.textStroke()};
}

// The box's settings as the page holds them: background, writing mode,
// alignment, editing area and zoom.
QString boxState(QWebEnginePage* page) {
  // The six values are joined with '|' in a fixed order that the callers compare against or cut by
  // position. The first three are computed styles, so they show what really applies. The last
  // three are the inline values, so they show what was written to the element, such as "142px".
  const QString script = QStringLiteral(
      "(function(){var e=document.getElementById('editor'),"
      "s=getComputedStyle(e);return [getComputedStyle(document.body)"
      ".backgroundColor, s.writingMode, s.textAlign, e.style.width,"
      "e.style.height, document.getElementById('scaler').style.transform]"
      ".join('|');})()");
  return EvaluateInPage(page, script).toString();
}

// The script errors the pages report, while one of these lives.
QStringList* g_scriptErrors = nullptr;
// The handler that was installed before noteScriptError. Messages are passed on to it, and the
// destructor of ScriptErrors puts it back.
QtMessageHandler g_otherHandler = nullptr;

// Qt WebEngine logs console output of a page under the category "js", which is how page messages
// are told from the program's own. Every message still goes on to the earlier handler, so the test
// log stays complete.
void noteScriptError(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_scriptErrors && qstrcmp(context.category, "js") == 0)
    g_scriptErrors->append(text);
  g_otherHandler(type, context, text);
}

// Collects through two globals, because a message handler is a plain function without an object.
// Only one may live at a time: a second would save noteScriptError as its own earlier handler, and
// the handler would then call itself without end.
struct ScriptErrors {
  ScriptErrors() {
    g_scriptErrors = &seen;
    g_otherHandler = qInstallMessageHandler(noteScriptError);
  }
  ~ScriptErrors() {
    qInstallMessageHandler(g_otherHandler);
    g_scriptErrors = nullptr;
  }
  QStringList seen;
};

// A canvas of its own with an editor whose page has only begun to load.
struct FreshEditor {
  // Members are built in the order of their declaration: the canvas first, since the editor's
  // constructor takes its address, then the editor, then the spy that watches it. Reordering the
  // declarations would hand out objects that do not exist yet.
  FreshEditor()
      : editor(new ZnRichTextEditor(&canvas)), loaded(editor, &ZnRichTextEditor::SignalLoadFinish) {
    canvas.resize(800, 600);
  }
  QWidget canvas;
  ZnRichTextEditor* editor;
  QSignalSpy loaded;
};

}  // namespace

// Lets a Cache travel in a QVariant, which QTest::addColumn and QFETCH need. The macro has to
// stand outside any namespace and ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(Cache)

class tst_ZnRichTextEditor : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test finds these slots by name and runs the cases in this order on one shared editor.
  // init() does not reset the background colour, so a case that changes it on editor_ has to leave
  // it at #000000 again.
  void initTestCase();
  void init();
  void argumentForms_data();
  void argumentForms();
  void textSurvivesTheRoundTrip_data();
  void textSurvivesTheRoundTrip();
  void reportsFillTheCache_data();
  void reportsFillTheCache();
  void panelsHearOnlyAnEditorInSight();
  void resizeOnRequest_data();
  void resizeOnRequest();
  void ownSizeGoesToThePage();
  void edgeDragResizes();
  void backgroundToggles();
  void alignmentOutsideTheThreeSendsNothing();
  void loadResendsTheKeptSettings();
  void settingsBeforeTheLoadReachThePage();
  void failedLoadCallsNothingAndTheNextLoadGetsTheSettings();
  void selectStateOfThePage();
  void selectStateWaitsAtMostASecond();
  void contextMenuShowsWhatApplies();
  void cleanupTestCase();

 private:
  QVariant run(const QString& script) { return EvaluateInPage(editor_->editorPage(), script); }
  QString content();
  void reload();

  // Created in initTestCase() and deleted in cleanupTestCase(). Only the canvas is deleted there;
  // no slot deletes editor_ itself.
  QWidget* canvas_ = nullptr;
  ZnRichTextEditor* editor_ = nullptr;
};

void tst_ZnRichTextEditor::initTestCase() {
  // Has to come before the editor is created, as the page is loaded from the richTextEditor folder
  // of the application directory. The failed-load case renames that same folder to make a load
  // fail.
  ZnTest::PrepareAppDir({QStringLiteral("richTextEditor"), QStringLiteral("ZnCGImageEngine")});
  canvas_ = new QWidget;
  canvas_->resize(800, 600);
  editor_ = new ZnRichTextEditor(canvas_);
  // The spy is set up before the window is shown, because waiting for the exposure already runs
  // the event loop and the load could end during that wait.
  QSignalSpy loaded(editor_, &ZnRichTextEditor::SignalLoadFinish);
  canvas_->show();
  QVERIFY(QTest::qWaitForWindowExposed(canvas_));
  // The first load gets a longer limit than kWaitMs. If it fails here, Qt Test runs none of the
  // cases.
  QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);
}

void tst_ZnRichTextEditor::cleanupTestCase() {
  delete canvas_;
}

// Every case starts with an empty text, so that no earlier text still
// asks the box to grow.
void tst_ZnRichTextEditor::init() {
  // The page answers an empty text with a single break. Waiting for that answer also shows that
  // the page has taken the new text before the other settings follow.
  editor_->setContent(QString());
  QCOMPARE(content(), QStringLiteral("<br>"));
  editor_->setWritingMode(0);
  editor_->setZoom(1.0);
  editor_->setAlignment(Qt::AlignLeft);
  // Several cases compute their expected numbers from this rectangle: the right edge at x 300, the
  // page's area of 184 by 64, and 199 as the last column inside the box.
  editor_->setGeometry(100, 100, 200, 80);
}

// Turns the editor's callback answer into a return value by running the event loop until the
// callback has come.
QString tst_ZnRichTextEditor::content() {
  QString answer;
  bool done = false;
  editor_->getContent([&](const QString& html) {
    answer = html;
    done = true;
  });
  // On failure the QTRY macro executes a bare return, which a function returning QString cannot
  // contain, so it sits in a lambda. The failure is recorded all the same, and content() then
  // returns an empty string.
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs); }();
  return answer;
}

// A reload as the end of an edit makes it, keeping what the editor keeps.
void tst_ZnRichTextEditor::reload() {
  QSignalSpy loaded(editor_, &ZnRichTextEditor::SignalLoadFinish);
  editor_->webView()->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
  [&] { QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kWaitMs); }();
}

void tst_ZnRichTextEditor::argumentForms_data() {
  QTest::addColumn<QString>("actual");
  QTest::addColumn<QString>("expected");
  QTest::newRow("number 1.0") << ZnRichTextEditor::scriptNumber(1.0) << "1";
  QTest::newRow("number 0.75") << ZnRichTextEditor::scriptNumber(0.75) << "0.75";
  // Numbers are written with six significant digits, so 1234567 becomes 1.23457e+06. That is still
  // a valid JavaScript number, but the last digit is rounded away.
  QTest::newRow("number of seven digits")
      << ZnRichTextEditor::scriptNumber(1234567.0) << "1.23457e+06";
  QTest::newRow("apostrophe and line break")
      << ZnRichTextEditor::lineBreaksToBr(QStringLiteral("it's\nok")) << "it's<br>ok";
  // Either order of CR and LF counts as one pair. The input has CR LF, LF CR, a lone CR and two
  // LFs, giving one, one, one and two breaks.
  QTest::newRow("CR LF is one break")
      << ZnRichTextEditor::lineBreaksToBr(QStringLiteral("a\r\nb\n\rc\rd\n\ne"))
      << "a<br>b<br>c<br>d<br><br>e";
  // The literal is wrapped in single quotes, so double quotes pass unchanged while the backslash
  // is doubled. U+2028 becomes an escape, because older JavaScript takes the raw character for a
  // line end inside a literal.
  QTest::newRow("a text cannot end its literal")
      << ZnRichTextEditor::scriptString(QStringLiteral("a\"b\\c</script>\u2028"))
      << "'a\"b\\\\c</script>\\u2028'";
}

void tst_ZnRichTextEditor::argumentForms() {
  QFETCH(QString, actual);
  QFETCH(QString, expected);
  QCOMPARE(actual, expected);
}

void tst_ZnRichTextEditor::textSurvivesTheRoundTrip_data() {
  QTest::addColumn<QString>("sent");
  QTest::addColumn<QString>("answered");
  // Each part would break a careless way of building the script: the apostrophe with the bracket
  // would close the call and run alert, %1 would be filled by QString::arg, and the two-character
  // sequences \' and \n would lose their backslash.
  const QString hostile = QStringLiteral(
      "<span style=\"color: rgb(255, 0, 0);\">a\\b 'single' \"double\" &lt;/script&gt; "
      "中文 %1 \\' \\n \u2028 ');alert(1);('</span>");
  QTest::newRow("backslash, quotes, script end, Chinese") << hostile << hostile;
  QTest::newRow("line breaks arrive as breaks")
      << QStringLiteral("it's\r\nok\nyes") << QStringLiteral("it's<br>ok<br>yes");
  // An unescaped backslash at the end would swallow the closing quote of the script's literal.
  QTest::newRow("paragraph separator, trailing backslash")
      << QStringLiteral("a\u2029b\\") << QStringLiteral("a\u2029b\\");
}

// What the page answers is byte for byte what was sent, also after the
// page was reloaded and got the kept content again.
void tst_ZnRichTextEditor::textSurvivesTheRoundTrip() {
  QFETCH(QString, sent);
  QFETCH(QString, answered);
  editor_->setContent(sent);
  QCOMPARE(content(), answered);
  // The editor keeps the text after the line breaks were converted, so its own copy equals the
  // page's answer and not the string that was sent.
  QCOMPARE(editor_->content(), answered);
  // The kept text is sent a second time here. Escaping or converting it before storing and again
  // on sending would show up as a difference below.
  reload();
  QCOMPARE(content(), answered);
}

// A font report replaces all the font fields: what it leaves out becomes false, an empty string or
// size 0, not the earlier value. Only the outline survives when it is missing. Shadow and outline
// reports leave the font fields alone, so those rows expect the starting values.
void tst_ZnRichTextEditor::reportsFillTheCache_data() {
  QTest::addColumn<QString>("slot");
  QTest::addColumn<QString>("report");
  QTest::addColumn<Cache>("expected");

  // Before each row the outline is on, inner, 3 px, green.
  const TextStrokeStyle kept{true, 3, QStringLiteral("#00ff00"), false};
  const TextShadowStyle off;
  // 132 is Qt::AlignCenter, that is 4 for horizontal plus 128 for vertical. The shadow's colour
  // comes first here and has blanks inside its brackets, so splitting the value at blanks alone
  // would tear it apart.
  QTest::newRow("full report")
      << "font"
      << R"({"bold": true, "fontItalic": true, "fontUnderline": true, "fontJustifyLeft": false,
            "fontJustifyCenter": true, "fontJustifyRight": false, "fontForeColor": "#ff0000",
            "fontBackColor": "#000000", "fontSize": "14px", "fontName": "'宋体'",
            "enableShadow": 1, "fontTextShadow": "rgb(0, 0, 0) 2px 3px 0px",
            "fontTextStroke": {"enableStroke": 1, "strokeType": 1,
                               "webkitTextStrokeWidth": "2.5px", "webkitTextStrokeColor": "#0000ff"}})"
      << Cache{true,
               true,
               true,
               132,
               "#ff0000",
               "#000000",
               14,
               "'宋体'",
               TextShadowStyle{true, 2, 3, "rgb(0, 0, 0)"},
               TextStrokeStyle{true, 2.5, "#0000ff", true}};
  // The right flag is false and the result is still 2, Qt::AlignRight: right is what remains when
  // neither left nor centre is reported as true.
  QTest::newRow("size without unit; right when neither left nor centre")
      << "font"
      << R"({"fontSize": "14", "fontJustifyLeft": false, "fontJustifyRight": false})"
      << Cache{false, false, false, 2, "", "", 14, "", off, kept};
  // Once an outline report has content, missing parts do not fall back to the kept outline: the
  // width goes from 3 to 0 and the colour from #00ff00 to #FF0000, while the type is read even
  // though the outline is off.
  QTest::newRow("no size; only the outline changes, the shadow is off")
      << "font"
      << R"({"fontJustifyLeft": true, "fontTextStroke": {"enableStroke": 0, "strokeType": 1}})"
      << Cache{false, false, false, 1,   "",
               "",    0,     "",    off, TextStrokeStyle{false, 0, "#FF0000", true}};
  // The -1 is passed on as it is, which keeps it distinct from the 0 that stands for a report
  // without a size.
  QTest::newRow("no size shown") << "font"
                                 << R"({"fontSize": "-1"})"
                                 << Cache{false, false, false, 2, "", "", -1, "", off, kept};
  // Flags for bold and alignment must be JSON booleans, the size a string and enableShadow a
  // number. Nothing is converted, so the number 14 gives size 0 and the string "true" does not
  // count as left.
  QTest::newRow("wrong types count as absent")
      << "font"
      << R"({"bold": 1, "fontSize": 14, "enableShadow": true,
                      "fontTextShadow": "1px 1px red", "fontJustifyLeft": "true"})"
      << Cache{false, false, false, 2, "", "", 0, "", off, kept};
  // Text that cannot be parsed acts like a font report with no fields, so the font fields are
  // cleared here too.
  QTest::newRow("not JSON") << "font"
                            << "{bold: true"
                            << Cache{false, false, false, 2, "", "", 0, "", off, kept};
  QTest::newRow("shadow, colour last")
      << "shadow"
      << R"({"enableShadow": 1, "fontTextShadow": "2px 3px #ff0000"})"
      << Cache{false, false,     false,
               1,     "#FFFFFF", "#FFFFFF",
               12,    "宋体",    TextShadowStyle{true, 2, 3, "#ff0000"},
               kept};
  // An empty value still switches the shadow on, with offsets of 0 and the colour #FF0000.
  QTest::newRow("shadow on without a value")
      << "shadow"
      << R"({"enableShadow": 1, "fontTextShadow": ""})"
      << Cache{false, false,     false,
               1,     "#FFFFFF", "#FFFFFF",
               12,    "宋体",    TextShadowStyle{true, 0, 0, "#FF0000"},
               kept};
  // An empty object differs from one that only says enableStroke 0: here the whole kept outline
  // stays as it was.
  QTest::newRow("empty outline report changes nothing")
      << "stroke"
      << R"({"fontTextStroke": {}})"
      << Cache{false, false, false, 1, "#FFFFFF", "#FFFFFF", 12, "宋体", off, kept};
}

// Reports reach the editor through the bridge, as the page sends them.
void tst_ZnRichTextEditor::reportsFillTheCache() {
  QFETCH(QString, slot);
  QFETCH(QString, report);
  QFETCH(Cache, expected);
  ZnRichTextBridge* bridge = ZnRichTextBridge::instance();
  // A fresh cache: the widget's starting values, the outline as above.
  bridge->UpdateFontStyle(QStringLiteral(
      R"({"bold": false, "fontJustifyLeft": true, "fontForeColor": "#FFFFFF",
          "fontBackColor": "#FFFFFF", "fontSize": "12pt", "fontName": "宋体",
          "fontTextStroke": {"enableStroke": 1, "strokeType": 0, "webkitTextStrokeWidth": "3px",
                             "webkitTextStrokeColor": "#00ff00"}})"));
  // Created after the preparing report, so that its signal is not counted. The report under test
  // must then give exactly one signal, even if it is not valid JSON or changes nothing.
  QSignalSpy panels(editor_, &ZnRichTextEditor::SignalUpdateFontStyle);
  if (slot == QLatin1String("font"))
    bridge->UpdateFontStyle(report);
  else if (slot == QLatin1String("shadow"))
    bridge->UpdateTextShadowStyle(report);
  else
    bridge->UpdateTextStrokeStyle(report);
  QCOMPARE(panels.size(), 1);

  // Compared field by field, so that a failure names the field that differs.
  const Cache actual = cacheOf(*editor_);
  QCOMPARE(actual.bold, expected.bold);
  QCOMPARE(actual.italic, expected.italic);
  QCOMPARE(actual.underline, expected.underline);
  QCOMPARE(actual.alignment, expected.alignment);
  QCOMPARE(actual.fore, expected.fore);
  QCOMPARE(actual.back, expected.back);
  QCOMPARE(actual.size, expected.size);
  QCOMPARE(actual.name, expected.name);
  QCOMPARE(actual.shadow.enable, expected.shadow.enable);
  QCOMPARE(actual.shadow.x, expected.shadow.x);
  QCOMPARE(actual.shadow.y, expected.shadow.y);
  QCOMPARE(actual.shadow.color, expected.shadow.color);
  QCOMPARE(actual.stroke.enable, expected.stroke.enable);
  QCOMPARE(actual.stroke.width, expected.stroke.width);
  QCOMPARE(actual.stroke.color, expected.stroke.color);
  QCOMPARE(actual.stroke.type, expected.stroke.type);
}

// The parked editor's page speaks of no layer.
void tst_ZnRichTextEditor::panelsHearOnlyAnEditorInSight() {
  QSignalSpy panels(editor_, &ZnRichTextEditor::SignalUpdateFontStyle);
  // At the parked position a report still fills the cache, which is why isBold() changes, but the
  // panels' signal is held back. Back on the canvas, the next report gives the one signal counted
  // at the end.
  editor_->move(ZnRichTextEditor::kParkedPos);
  ZnRichTextBridge::instance()->UpdateFontStyle(QStringLiteral(R"({"bold": true})"));
  QVERIFY(editor_->isBold());
  QCOMPARE(panels.size(), 0);
  editor_->move(100, 100);
  ZnRichTextBridge::instance()->UpdateFontStyle(QStringLiteral(R"({"bold": false})"));
  QCOMPARE(panels.size(), 1);
}

// The frame takes 16 pixels in each direction. Vertical text asking for 234 gets a box 250 wide,
// and as the right edge stays at 300, the left edge moves to 50. Across, a request of 84 gives a
// height of 100.
void tst_ZnRichTextEditor::resizeOnRequest_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QSize>("request");
  QTest::addColumn<QRect>("geometry");
  // The box is 200 by 80: the page's area 184 by 64.
  QTest::newRow("vertical text grows to the left")
      << 1 << QSize(234, 64) << QRect(50, 100, 250, 80);
  QTest::newRow("the other vertical mode too") << 2 << QSize(234, 64) << QRect(50, 100, 250, 80);
  QTest::newRow("across, the left edge stays") << 0 << QSize(184, 84) << QRect(100, 100, 200, 100);
  // Across, a request counts only if its width is the present 184; for vertical text its height
  // must be the present 64. Any other value there means that the page measured a box of another
  // size.
  QTest::newRow("made for another width: dropped") << 0 << QSize(1, 84) << QRect(100, 100, 200, 80);
  QTest::newRow("made for another height: dropped")
      << 1 << QSize(234, 30) << QRect(100, 100, 200, 80);
  // The width fits, but 40 is less than the present 64, and a request does not make the box
  // smaller.
  QTest::newRow("made for a bigger box: dropped")
      << 0 << QSize(184, 40) << QRect(100, 100, 200, 80);
}

// The page asks for its content area; the box adds its frame. A request
// the page made for an earlier size of the box would undo its placement.
void tst_ZnRichTextEditor::resizeOnRequest() {
  QFETCH(int, mode);
  QFETCH(QSize, request);
  QFETCH(QRect, geometry);
  // Set before the request, since the writing mode decides which side has to match and which one
  // grows.
  editor_->setWritingMode(mode);
  ZnRichTextBridge::instance()->ResizeWidget(request.width(), request.height());
  QCOMPARE(editor_->geometry(), geometry);
}

void tst_ZnRichTextEditor::ownSizeGoesToThePage() {
  editor_->resize(200, 80);
  // The size reaches the page some time after the resize, so the width is polled. The height is
  // then read without a wait and must already be there.
  QTRY_COMPARE_WITH_TIMEOUT(
      run(QStringLiteral("document.getElementById('editor').style.width")).toString(),
      QStringLiteral("184px"), kWaitMs);
  QCOMPARE(run(QStringLiteral("document.getElementById('editor').style.height")).toString(),
           QStringLiteral("64px"));
}

// The user drags the right edge of the box: a rubber band follows, the box
// takes its size on release and tells the page. The box never moves.
void tst_ZnRichTextEditor::edgeDragResizes() {
  // Builds the events as Qt delivers real ones: a move names no button of its own but reports the
  // left one as held, and a release reports none as held. sendEvent returns only after the widget
  // has handled the event.
  auto send = [this](QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, editor_->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(editor_, &event);
  };
  // The last pixel column of the 200 wide box, at half its height and so away from the corners.
  const QPoint edge(199, 40);
  send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
  send(QEvent::MouseMove, edge + QPoint(60, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, edge + QPoint(60, 0), Qt::NoButton);
  QCOMPARE(editor_->geometry(), QRect(100, 100, 260, 80));
  // 260 less the 16 of the frame.
  QTRY_COMPARE_WITH_TIMEOUT(
      run(QStringLiteral("document.getElementById('editor').style.width")).toString(),
      QStringLiteral("244px"), kWaitMs);
  // The same gesture started inside the box, away from its edges, must leave the geometry alone.
  send(QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton);
  send(QEvent::MouseMove, QPoint(150, 60), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, QPoint(150, 60), Qt::NoButton);
  QCOMPARE(editor_->geometry(), QRect(100, 100, 260, 80));
}

void tst_ZnRichTextEditor::backgroundToggles() {
  editor_->setContent(QStringLiteral("x"));
  QCOMPARE(editor_->editorBackgroundColor(), QStringLiteral("#000000"));
  editor_->SlotSwitchBackGroundColor();
  QCOMPARE(editor_->editorBackgroundColor(), QStringLiteral("#FFFFFF"));
  QCOMPARE(editor_->styleSheet(), QStringLiteral("background-color: #FFFFFF;"));
  QTRY_COMPARE_WITH_TIMEOUT(
      run(QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
      QStringLiteral("rgb(255, 255, 255)"), kWaitMs);
  editor_->SlotSwitchBackGroundColor();
  QCOMPARE(editor_->editorBackgroundColor(), QStringLiteral("#000000"));
  // A colour that is neither of the two switches to black, as white does. This also leaves the
  // shared editor black for the next case.
  editor_->setEditorBackgroundColor(QStringLiteral("#123456"));
  editor_->SlotSwitchBackGroundColor();
  QCOMPARE(editor_->editorBackgroundColor(), QStringLiteral("#000000"));
}

void tst_ZnRichTextEditor::alignmentOutsideTheThreeSendsNothing() {
  const QString align =
      QStringLiteral("getComputedStyle(document.getElementById('editor')).textAlign");
  editor_->setAlignment(Qt::AlignRight);
  QTRY_COMPARE_WITH_TIMEOUT(run(align).toString(), QStringLiteral("right"), kWaitMs);
  // 4 is Qt::AlignHCenter alone. The editor keeps the value but has no command for it, so the page
  // stays on right. After the reload nothing is sent either, and the page shows its own initial
  // "start".
  editor_->setAlignment(4);
  QCOMPARE(int(editor_->alignment()), 4);
  QCOMPARE(run(align).toString(), QStringLiteral("right"));
  reload();
  QCOMPARE(run(align).toString(), QStringLiteral("start"));
}

// After a reload the page gets what the editor keeps, in the order of the
// contract.
void tst_ZnRichTextEditor::loadResendsTheKeptSettings() {
  editor_->setEditorBackgroundColor(QStringLiteral("#FFFFFF"));
  editor_->setContent(QStringLiteral("<b>kept</b>"));
  editor_->setWritingMode(1);
  editor_->setZoom(2);
  editor_->setAlignment(Qt::AlignCenter);
  editor_->resize(300, 116);
  reload();
  QCOMPARE(content(), QStringLiteral("<b>kept</b>"));
  // The editing area is the box less its frame, divided by the zoom: (300 - 16) / 2 = 142 and (116
  // - 16) / 2 = 50.
  QCOMPARE(boxState(editor_->editorPage()),
           QStringLiteral("rgb(255, 255, 255)|vertical-rl|center|142px|50px|scale(2)"));
  editor_->setEditorBackgroundColor(QStringLiteral("#000000"));
}

// What the program tells the editor before its page has loaded, as at
// start, is in the page once it has, without a script error on the way.
void tst_ZnRichTextEditor::settingsBeforeTheLoadReachThePage() {
  // Declared ahead of the editor, so it is destroyed after it and also hears messages from the
  // time the page is torn down.
  ScriptErrors errors;
  FreshEditor fresh;
  ZnRichTextEditor* early = fresh.editor;
  // No wait stands between the creation of the editor and these calls, so they are made while the
  // page is still loading.
  early->setEditorBackgroundColor(QStringLiteral("#FFFFFF"));
  early->setContent(QStringLiteral("<b>early</b>"));
  early->setWritingMode(1);
  early->setZoom(2);
  early->setAlignment(Qt::AlignCenter);
  early->resize(300, 116);
  early->setLetterSpacing(3);
  fresh.canvas.show();
  QTRY_VERIFY_WITH_TIMEOUT(!fresh.loaded.isEmpty(), 60000);
  QWebEnginePage* page = early->editorPage();
  QCOMPARE(EvaluateInPage(page, QStringLiteral("getContent()")).toString(),
           QStringLiteral("<b>early</b>"));
  QCOMPARE(boxState(page),
           QStringLiteral("rgb(255, 255, 255)|vertical-rl|center|142px|50px|scale(2)"));
  QCOMPARE(EvaluateInPage(page, QStringLiteral("document.getElementById('editor').style."
                                               "letterSpacing"))
               .toString(),
           QStringLiteral("3px"));
  QCOMPARE(errors.seen, QStringList());
}

// A page that could not be loaded is not called; what the editor keeps
// reaches the page at the next load that succeeds.
void tst_ZnRichTextEditor::failedLoadCallsNothingAndTheNextLoadGetsTheSettings() {
  ScriptErrors errors;
  QDir appDir(ZnPlatform::AppDir());
  const QString aside = QStringLiteral("richTextEditor-aside");
  QVERIFY(appDir.rename(QStringLiteral("richTextEditor"), aside));
  // Puts the folder back even if a check below returns early; otherwise later cases would find no
  // page to load.
  auto restore = qScopeGuard([&] { appDir.rename(aside, QStringLiteral("richTextEditor")); });
  FreshEditor fresh;
  ZnRichTextEditor* early = fresh.editor;
  fresh.canvas.show();
  // The signal also comes when a load fails, so waiting for it is enough to know that the attempt
  // is over.
  QTRY_VERIFY_WITH_TIMEOUT(!fresh.loaded.isEmpty(), 60000);
  early->setEditorBackgroundColor(QStringLiteral("#FFFFFF"));
  early->setWritingMode(1);
  early->setContent(QStringLiteral("x"));
  early->setBold(true);
  // The callback has to be called even without a page, and with an empty text although "x" was
  // set. A caller waiting for the answer would otherwise wait forever.
  bool answeredEmpty = false;
  early->getContent([&](const QString& html) { answeredEmpty = html.isEmpty(); });
  QTRY_VERIFY_WITH_TIMEOUT(answeredEmpty, kWaitMs);
  // Whatever reached the page has run once this answers.
  EvaluateInPage(early->editorPage(), QStringLiteral("1"));
  QCOMPARE(errors.seen, QStringList());

  // The guard is released first, as the folder is now renamed back by hand and a second rename at
  // the end would find nothing to move.
  restore.dismiss();
  QVERIFY(appDir.rename(aside, QStringLiteral("richTextEditor")));
  // Cleared so that the wait below ends only with the load that closeEditor() starts, not with the
  // failed one already recorded.
  fresh.loaded.clear();
  early->closeEditor();
  QTRY_VERIFY_WITH_TIMEOUT(!fresh.loaded.isEmpty(), 60000);
  // Only the first two of the six fields, background and writing mode, are compared.
  QCOMPARE(boxState(early->editorPage()).section(QLatin1Char('|'), 0, 1),
           QStringLiteral("rgb(255, 255, 255)|vertical-rl"));
  QCOMPARE(errors.seen, QStringList());
}

void tst_ZnRichTextEditor::selectStateOfThePage() {
  editor_->setContent(QStringLiteral("abcdef"));
  // The name reads the other way round: getSelectState() is false while text is selected, here
  // from 1 to 3, and true for a bare caret, as with 2 and 2 below.
  run(SelectTextScript(1, 3));
  QVERIFY(!editor_->getSelectState());
  run(SelectTextScript(2, 2));
  QVERIFY(editor_->getSelectState());
}

// A page that does not answer in time gives no state, and the editor goes
// on; the page here is busy far longer than the wait.
void tst_ZnRichTextEditor::selectStateWaitsAtMostASecond() {
  editor_->setContent(QStringLiteral("abc"));
  // With a bare caret the page would answer true, so the false expected below can only come from
  // giving up the wait.
  run(SelectTextScript(1, 1));
  // Returns at once while the page stays in its loop for 8 seconds and can answer nothing else.
  editor_->editorPage()->runJavaScript(
      QStringLiteral("var until = Date.now() + 8000; while (Date.now() < until) {}"));
  QVERIFY(!editor_->getSelectState());
  // The page answers again once it is done.
  QTRY_COMPARE_WITH_TIMEOUT(run(QStringLiteral("getSelectState()")).toBool(), true, 60000);
}

// The menu opens at a right click: copy only with selected text, paste only
// with text to paste; the background entry switches the background.
void tst_ZnRichTextEditor::contextMenuShowsWhatApplies() {
  editor_->setContent(QStringLiteral("abc"));
  QMenu* menu = editor_->webView()->contextMenu();
  QVERIFY(menu);
  struct Seen {
    bool shown = false;
    QStringList visible;
  };
  auto openMenu = [&](Seen& seen, QAction* choose) {
    // The menu runs its own loop: look at it from a timer, then close it.
    QTimer watcher;
    // Fires every 20 ms and does nothing until the menu is up. After the menu is hidden it does
    // nothing again, so the entries are collected once.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (!menu->isVisible())
        return;
      for (QAction* a : menu->actions())
        if (a->isVisible())
          seen.visible << a->text();
      seen.shown = true;
      if (choose)
        menu->setActiveAction(choose);
      // Hiding ends the menu's own loop. The chosen entry is triggered only afterwards, with its
      // list of visible entries already taken.
      menu->hide();
      if (choose)
        choose->trigger();
    });
    watcher.start(20);
    // Apart by more than a double click: the page counts a second right
    // click at once as one and may show no menu for it.
    QWidget* input = editor_->webView()->focusProxy();
    // The click goes to the view's focus proxy, the child widget that takes the input for the
    // page. The last argument is a delay before the click.
    QTest::mouseClick(input, Qt::RightButton, {}, QPoint(20, 10),
                      QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
    QTRY_VERIFY_WITH_TIMEOUT(seen.shown, kWaitMs);
  };

  // An empty clipboard and a bare caret rule out paste and copy, so only the background entry may
  // be visible.
  QApplication::clipboard()->clear();
  run(SelectTextScript(1, 1));
  Seen plain;
  openMenu(plain, nullptr);
  QCOMPARE(plain.visible, QStringList{QStringLiteral("切换背景颜色")});

  QApplication::clipboard()->setText(QStringLiteral("t"));
  run(SelectTextScript(0, 3));
  Seen both;
  // Relies on the background entry being the last one in the menu.
  QAction* background = menu->actions().last();
  openMenu(both, background);
  QCOMPARE(both.visible, (QStringList{QStringLiteral("复制"), QStringLiteral("粘贴"),
                                      QStringLiteral("切换背景颜色")}));
  QCOMPARE(editor_->editorBackgroundColor(), QStringLiteral("#FFFFFF"));
  editor_->setEditorBackgroundColor(QStringLiteral("#000000"));
}

int main(int argc, char* argv[]) {
  // Qt WebEngine needs shared OpenGL contexts, and the attribute only works if it is set before
  // the application object exists. This is why main() is written out instead of using QTEST_MAIN.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ZnRichTextEditor test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnRichTextEditor.moc"
