// The real text page under Xvfb: it must answer at once and really paint.
#include "SourceItem/ZnCGImageGenerator.h"
#include "SourceItem/ZnPageScript.h"
#include "SourceItem/ZnWebEngineView.h"
#include "testsupport/ImageChecks.h"

#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QtTest>

using ZnCGTest::inkBounds;

namespace {

// The layer id that is registered with the engine once and then passed with each request for
// content or pictures.
const QString kId = QStringLiteral("42");

// PNG keeps pixels exactly, so a test can compare colours after the page has decoded the URL.
QString pngDataUrl(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The engine with its page open to a test's own scripts.
class PageEngine : public ZnWebEngineView {
 public:
  using ZnWebEngineView::runPageScript;
};

}  // namespace

// All tests share one engine and one loaded page. Alignment, direction, spacing and content stay
// on the page from one test to the next, so a test sets those it depends on. The page answers
// through callbacks; the private helpers wait for the answer and make each request look like a
// plain function call.
class tst_ZnCGImageEnginePage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void rendersTextAtTheAskedSize();
  void alignmentMovesTheInk();
  void styleCommandsRewriteTheWholeContent();
  void storedHtmlCannotRunScript();
  void textLiteralsReadBack_data();
  void textLiteralsReadBack();
  void headersOfATemplate();
  void rowPictureDecodedAtOnce();
  void rowsOweNothingToTheLastTextLayer();
  void rowsAsTheGeneratorWritesThem_data();
  void rowsAsTheGeneratorWritesThem();
  void cellMarkupIsShownAsText();
  void onlyPictureCellsArePictures_data();
  void onlyPictureCellsArePictures();
  void paintsWhatTheLayoutShows_data();
  void paintsWhatTheLayoutShows();
  void cleanupTestCase();

 private:
  QString content();
  QImage picture(const QString& html, const QSize& size);
  QImage rowPicture(const QString& rowTemplate, const QString& rowJson, const QSize& size);

  QString evaluate(const QString& script);

  // Created in initTestCase and deleted in cleanupTestCase, because the page has to outlive the
  // single tests.
  PageEngine* engine_ = nullptr;
};

void tst_ZnCGImageEnginePage::initTestCase() {
  ZnTest::PrepareAppDir({QStringLiteral("ZnCGImageEngine")});
  engine_ = new PageEngine();
  engine_->addCgId(kId);
  engine_->initPage();
  // The page is ready once it echoes content back.
  QElapsedTimer timer;
  timer.start();
  // The content is sent again in each round, so an attempt made before the page has loaded does no
  // harm. A round can itself wait up to 10 s for its answer, so the 60 s are checked only between
  // rounds.
  while (timer.elapsed() < 60000) {
    engine_->setContent(QStringLiteral("ready"));
    if (content() == QStringLiteral("ready"))
      return;
    QTest::qWait(100);
  }
  // A failure in initTestCase makes Qt Test skip all the test functions, so none of them runs
  // against a page that is not there.
  QFAIL("the text page did not load");
}

void tst_ZnCGImageEnginePage::cleanupTestCase() {
  delete engine_;
  // Objects passed to deleteLater wait for an event loop, and none runs after the last test. Their
  // deletion is carried out here while the application still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString tst_ZnCGImageEnginePage::content() {
  QString answer;
  bool done = false;
  engine_->getContent(
      [&](const QString& html) {
        answer = html;
        done = true;
      },
      kId);
  // QTRY_VERIFY contains a plain return, which does not compile in a function with a result, hence
  // the lambda around it. After a timeout the failure is recorded, but only the lambda is left:
  // the helper goes on and returns an empty answer.
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
  return answer;
}

// Renders the given HTML as a text layer and waits for the picture, handling a timeout as
// content() does.
QImage tst_ZnCGImageEnginePage::picture(const QString& html, const QSize& size) {
  QImage image;
  bool done = false;
  engine_->getPixmapBySize(
      html, size,
      [&](QImage i) {
        image = i;
        done = true;
      },
      kId);
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
  // One fixed format for all answers lets whole pictures be compared with each other. A null
  // picture stays null.
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Asks for a picture of one data row: the page fills the ##title## marks of the template from the
// JSON object. Unlike picture(), the text comes from the row and not from the HTML alone.
QImage tst_ZnCGImageEnginePage::rowPicture(const QString& rowTemplate, const QString& rowJson,
                                           const QSize& size) {
  QImage image;
  bool done = false;
  engine_->getPixmaps(
      rowTemplate, rowJson, 0, size.width(), size.height(), 0, 1,
      [&](QImage i) {
        image = i;
        done = true;
      },
      kId);
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
  return image.convertToFormat(QImage::Format_ARGB32);
}

void tst_ZnCGImageEnginePage::rendersTextAtTheAskedSize() {
  // An earlier test may have left another alignment, and the check on the left edge below depends
  // on it.
  engine_->setAlignment(Qt::AlignLeft);
  const QImage image =
      picture(QStringLiteral("<span style=\"font-size:40pt;color:#ff0000\">测试文字</span>"),
              QSize(400, 100));
  QCOMPARE(image.size(), QSize(400, 100));
  // The bounds hold whatever is not transparent. 40pt is about 53 pixels, so four full-width
  // glyphs should span roughly 213, well above the 150 required.
  const QRect ink = inkBounds(image);
  QVERIFY2(!ink.isEmpty(), "the text must leave ink");
  QVERIFY(ink.left() < 20);
  QVERIFY(ink.width() > 150);  // four CJK glyphs at 40pt, never empty boxes of nothing
  // Red text on a transparent ground.
  int red = 0;
  // Counts only fully opaque red. The blended pixels at the glyph edges are partly transparent and
  // do not match.
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255 && qRed(image.pixel(x, y)) > 200 &&
          qGreen(image.pixel(x, y)) < 50)
        ++red;
  QVERIFY(red > 200);
}

// Renders the same HTML twice with only the alignment changed. The left case comes second, which
// leaves the page left aligned for later tests.
void tst_ZnCGImageEnginePage::alignmentMovesTheInk() {
  const QString html = QStringLiteral("<span style=\"font-size:20pt\">AB</span>");
  engine_->setAlignment(Qt::AlignRight);
  const QRect right = inkBounds(picture(html, QSize(300, 60)));
  engine_->setAlignment(Qt::AlignLeft);
  const QRect left = inkBounds(picture(html, QSize(300, 60)));
  // An empty rectangle has its left edge at 0 and would pass the check for left alignment, so
  // emptiness is ruled out first.
  QVERIFY(!left.isEmpty() && !right.isEmpty());
  QVERIFY(left.left() < 30);
  QVERIFY(right.right() > 270);
}

void tst_ZnCGImageEnginePage::styleCommandsRewriteTheWholeContent() {
  // Bold comes from an element, from a style and not at all. The commands have to reach all three
  // runs.
  engine_->setContent(QStringLiteral("<b>a</b><span style=\"font-weight:bold\">b</span>c"));
  engine_->setBold(false);
  engine_->setColor(QColor(0, 255, 0));
  const QString html = content();
  QVERIFY2(!html.contains(QStringLiteral("<b>")), qPrintable(html));
  QVERIFY(html.contains(QStringLiteral("font-weight: normal")));
  // A browser may write the colour back in either form, so both are accepted.
  QVERIFY(html.contains(QStringLiteral("color: rgb(0, 255, 0)")) ||
          html.contains(QStringLiteral("#00ff00")));
  // Feeding the answer back keeps the style.
  engine_->setContent(html);
  // The page must not wrap or rewrite its own output again; otherwise the content would grow with
  // each load and save.
  QCOMPARE(content(), html);
}

void tst_ZnCGImageEnginePage::storedHtmlCannotRunScript() {
  // Three ways to carry script: an event handler on a picture that fails to load, a script element
  // and a link address. The first two would replace the content with a word that the checks look
  // for.
  engine_->setContent(QStringLiteral(
      "<img src=\"x\" onerror=\"document.getElementById('content').textContent='pwned'\">"
      "<script>document.getElementById('content').textContent='pwned'</script>"
      "<a href=\"javascript:alert(1)\">ok</a>"));
  QTest::qWait(300);  // long enough for a failed picture load to fire its handler
  const QString html = content();
  QVERIFY2(!html.contains(QStringLiteral("pwned")), qPrintable(html));
  QVERIFY(!html.contains(QStringLiteral("onerror")));
  QVERIFY(!html.contains(QStringLiteral("<script")));
  QVERIFY(!html.contains(QStringLiteral("javascript:")));
  // The link's text remains, so the unwanted parts were removed and the content was not simply
  // dropped.
  QVERIFY(html.contains(QStringLiteral("ok")));
}

void tst_ZnCGImageEnginePage::headersOfATemplate() {
  engine_->setContent(QStringLiteral("##姓名## 说 ##内容##"));
  QStringList headers;
  bool done = false;
  engine_->getHeaders(
      [&](const QStringList& h) {
        headers = h;
        done = true;
      },
      kId);
  // No lambda is needed here, as the test function itself returns nothing.
  QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
  // The titles come back without their ## marks and in the order in which they appear.
  QCOMPARE(headers, (QStringList{QStringLiteral("姓名"), QStringLiteral("内容")}));
}

void tst_ZnCGImageEnginePage::rowPictureDecodedAtOnce() {
  QImage blue(20, 20, QImage::Format_ARGB32);
  blue.fill(QColor(0, 0, 255));
  // A picture travels under the bare title and a text under the title with its marks. Both keys
  // are in this row, but the template asks only for the picture.
  const QString row = QStringLiteral("{\"图\":\"%1\",\"##名##\":\"x\"}").arg(pngDataUrl(blue));
  const QImage image = rowPicture(QStringLiteral("##图##"), row, QSize(60, 40));
  QCOMPARE(image.size(), QSize(60, 40));
  const QRect ink = inkBounds(image);
  QVERIFY2(!ink.isEmpty(), "a picture given as a data URL is painted in the same answer");
  // The centre of the ink lies inside the picture, away from edges where colours could blend.
  QCOMPARE(qBlue(image.pixel(ink.center())), 255);
  QCOMPARE(qAlpha(image.pixel(ink.center())), 255);

  // A picture that is part of the template itself, without a size, is laid
  // out at its own size in the same answer.
  QImage green(24, 16, QImage::Format_ARGB32);
  green.fill(QColor(0, 255, 0));
  const QString withPicture = QStringLiteral("<img src=\"%1\">").arg(pngDataUrl(green));
  // The template has no marks, so an empty row object is enough.
  const QRect picture = inkBounds(rowPicture(withPicture, QStringLiteral("{}"), QSize(100, 40)));
  QCOMPARE(picture.size(), QSize(24, 16));
}

// Direction and spacing left by a vertical, spaced text layer neither reach
// a data row nor are lost for that layer's next picture.
void tst_ZnCGImageEnginePage::rowsOweNothingToTheLastTextLayer() {
  // Three equal full-width glyphs make the direction readable from the bounds: taller than wide is
  // a column, wider than tall is a line.
  const QString text = QStringLiteral("<span style=\"font-size:20pt;color:#ffffff\">国国国</span>");
  engine_->setAlignment(Qt::AlignLeft);
  engine_->setTextDirection(1);
  engine_->setLetterSpacing(20);
  // Taken before and after the row picture. If the row had changed the layer's direction or
  // spacing for good, the second picture would differ.
  const QRect column = inkBounds(picture(text, QSize(200, 200)));
  const QImage row = rowPicture(QStringLiteral("<span style=\"font-size:20pt\">##名##</span>"),
                                QStringLiteral("{\"##名##\":\"国国国\"}"), QSize(200, 200));
  const QRect line = inkBounds(row);
  const QRect again = inkBounds(picture(text, QSize(200, 200)));
  // Put back before the checks, because a failing check leaves the function at once and would pass
  // the vertical setting on to the next test.
  engine_->setTextDirection(0);
  engine_->setLetterSpacing(0);
  QVERIFY(column.height() > column.width());
  QVERIFY2(line.width() > line.height(), "the row is laid out across");
  // 20pt is about 27 pixels, so three glyphs take about 81 and the limit is 91. With the spacing
  // of 20 the two gaps alone would add 40.
  QVERIFY2(line.width() < 3 * 27 + 10, "without the text layer's spacing");
  QCOMPARE(again, column);
}

// Runs a script in the page and waits for its value as a string. A value that is not convertible,
// such as undefined, comes back empty.
QString tst_ZnCGImageEnginePage::evaluate(const QString& script) {
  QString answer;
  bool done = false;
  engine_->runPageScript(script, [&](const QVariant& value) {
    answer = value.toString();
    done = true;
  });
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
  return answer;
}

// The page's script engine reads every text literal back as the text.
void tst_ZnCGImageEnginePage::textLiteralsReadBack_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << QString();
  QTest::newRow("quotes and backslashes") << QStringLiteral("it's \"a\" \\ \\' \\\\");
  QTest::newRow("trailing backslash") << QStringLiteral("end\\");
  // A raw carriage return or line feed may not stand inside a quoted script string, so each
  // combination has to be escaped.
  QTest::newRow("line breaks") << QStringLiteral("a\rb\nc\r\nd\n\re");
  // Older versions of the script language treat these two characters as line ends inside a string
  // too.
  QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c");
  QTest::newRow("script end, placeholder, Chinese")
      << QStringLiteral("</script><script>x()</script> %1 中文 ');alert(1);('");
}

void tst_ZnCGImageEnginePage::textLiteralsReadBack() {
  QFETCH(QString, text);
  // The literal is the whole script, so its value is the string as the engine parsed it. Any
  // escape that is missing or doubled shows up as a difference.
  QCOMPARE(evaluate(ZnPageScript::text(text)), text);
}

// A picture cell and an empty cell travel under the bare column title.
void tst_ZnCGImageEnginePage::rowsAsTheGeneratorWritesThem_data() {
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("cell");
  QTest::addColumn<bool>("blueInk");
  // The cell holds a key into the picture map, not the picture itself; rowJson looks it up.
  QTest::newRow("picture") << QStringLiteral("图") << QStringLiteral("##{p}##") << true;
  QTest::newRow("empty cell shows nothing") << QStringLiteral("名") << QString() << false;
}

void tst_ZnCGImageEnginePage::rowsAsTheGeneratorWritesThem() {
  QFETCH(QString, column);
  QFETCH(QString, cell);
  QFETCH(bool, blueInk);
  QImage blue(20, 20, QImage::Format_ARGB32);
  blue.fill(QColor(0, 0, 255));
  ZnCG_NS::ImageInfo info;
  const QString url = pngDataUrl(blue);
  // The map wants only the base64 part, so the URL is cut after its comma.
  info.data = url.mid(url.indexOf(QLatin1Char(',')) + 1);
  // One column with one cell, written as row 0. The template below puts the marks around the title
  // itself, whichever key the cell travelled under.
  const QString row = ZnCGImageGenerator::rowJson({column}, ZnCGImageGenerator::Columns{{cell}}, 0,
                                                  {{QStringLiteral("##{p}##"), info}});
  const QImage image =
      rowPicture(QStringLiteral("<span style=\"color:#ffffff\">##%1##</span>").arg(column), row,
                 QSize(60, 40));
  const QRect ink = inkBounds(image);
  // The two flags are opposites: ink must be present exactly when blue ink is expected, so an
  // empty cell must not leave its ##title## mark on the picture.
  QCOMPARE(ink.isEmpty(), !blueInk);
  if (blueInk)
    QCOMPARE(image.pixel(ink.center()), qRgb(0, 0, 255));
}

// A feed's cell holding markup is drawn as the very text it holds, and what
// it holds never runs.
void tst_ZnCGImageEnginePage::cellMarkupIsShownAsText() {
  // Mixes an element with a handler, a formatting element, an entity and both kinds of quotes, so
  // that escaping too little or twice changes the drawn text.
  const QString markup =
      QStringLiteral("<img src=x onerror=\"window.znOwned=1\"><b>粗</b> &amp; '\"");
  const QString style = QStringLiteral("<span style=\"font-size:16pt;color:#ffffff\">%1</span>");
  engine_->setAlignment(Qt::AlignLeft);
  engine_->setTextDirection(0);
  engine_->setLetterSpacing(0);
  const QString row = ZnCGImageGenerator::rowJson({QStringLiteral("c")},
                                                  ZnCGImageGenerator::Columns{{markup}}, 0, {});
  const QImage asRow = rowPicture(style.arg(QStringLiteral("##c##")), row, QSize(700, 60));
  // The reference picture: the same characters, escaped by Qt and drawn as ordinary layer text.
  const QImage asText = picture(style.arg(markup.toHtmlEscaped()), QSize(700, 60));
  QTest::qWait(300);  // long enough for a failed picture load to fire its handler
  // String() turns a missing variable into a word. A bare undefined would arrive as an empty
  // string and be hard to tell from a failed call.
  QCOMPARE(evaluate(QStringLiteral("String(window.znOwned)")), QStringLiteral("undefined"));
  // Two blank pictures would be equal, so enough ink is required before the comparison.
  QVERIFY(inkBounds(asRow).width() > 300);
  QCOMPARE(inkBounds(asRow), inkBounds(asText));
  QCOMPARE(asRow, asText);
}

// A text cell that holds a data URL is drawn as the text it holds; the
// same URL in a picture column is drawn as the picture.
void tst_ZnCGImageEnginePage::onlyPictureCellsArePictures_data() {
  // The row always holds both columns, and the parameter only picks the title that the template
  // shows. What separates the cases is thus the kind of cell, as both lead to the same URL.
  QTest::addColumn<QString>("column");
  QTest::addColumn<bool>("asPicture");
  QTest::newRow("text cell holding a data URL") << QStringLiteral("文") << false;
  QTest::newRow("picture column") << QStringLiteral("图") << true;
}

void tst_ZnCGImageEnginePage::onlyPictureCellsArePictures() {
  QFETCH(QString, column);
  QFETCH(bool, asPicture);
  QImage blue(20, 20, QImage::Format_ARGB32);
  blue.fill(QColor(0, 0, 255));
  const QString url = pngDataUrl(blue);
  ZnCG_NS::ImageInfo info;
  info.data = url.mid(url.indexOf(QLatin1Char(',')) + 1);
  const QString row = ZnCGImageGenerator::rowJson(
      {QStringLiteral("文"), QStringLiteral("图")},
      ZnCGImageGenerator::Columns{{url}, {QStringLiteral("##{p}##")}}, 0,
      {{QStringLiteral("##{p}##"), info}});
  const QString style = QStringLiteral("<span style=\"font-size:8pt;color:#ffffff\">%1</span>");
  engine_->setAlignment(Qt::AlignLeft);
  engine_->setTextDirection(0);
  engine_->setLetterSpacing(0);
  // The base64 text is long and has to fit on one line, which explains the great width and the
  // small font.
  const QSize size(4000, 40);
  const QImage shown = rowPicture(style.arg(QStringLiteral("##%1##").arg(column)), row, size);
  const QRect ink = inkBounds(shown);
  QVERIFY(!ink.isEmpty());
  if (asPicture) {
    // The picture keeps its own 20x20 pixels and nothing else in the row leaves ink.
    QCOMPARE(ink.size(), QSize(20, 20));
    QCOMPARE(shown.pixel(ink.center()), qRgb(0, 0, 255));
  } else {
    QCOMPARE(shown, picture(style.arg(url.toHtmlEscaped()), size));
    // Wider than any 20-pixel picture, so what was drawn really is the text of the URL.
    QVERIFY(ink.width() > 200);
  }
}

using PageSetup = std::function<void(ZnWebEngineView&)>;
// Checks the styled picture against the same content without the command.
using PictureCheck = std::function<QString(const QImage& styled, const QImage& plain)>;
// Test columns are stored as QVariant, which needs these declarations for the function types. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PageSetup)
Q_DECLARE_METATYPE(PictureCheck)

namespace {

// True for a fully opaque pixel whose three channels each differ by less than 40. Red 216 still
// counts as 255 and red 215 does not; half-transparent edge pixels never match.
bool near(QRgb pixel, QColor colour) {
  return qAlpha(pixel) == 255 && qAbs(qRed(pixel) - colour.red()) < 40 &&
         qAbs(qGreen(pixel) - colour.green()) < 40 && qAbs(qBlue(pixel) - colour.blue()) < 40;
}

// Pixels of a colour in a rectangle.
int count(const QImage& image, const QRect& rect, QColor colour) {
  int n = 0;
  // Cut to the image, so a rectangle that reaches outside cannot address missing pixels. An empty
  // overlap gives 0.
  const QRect r = rect & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      n += near(image.pixel(x, y), colour) ? 1 : 0;
  return n;
}

// Grows the bounds pixel by pixel. Uniting with a null rectangle gives the other one, so the first
// match starts the bounds, and without a match the result stays null.
QRect inkOf(const QImage& image, QColor colour) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (near(image.pixel(x, y), colour))
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// Bounds of any ink inside a rectangle.
QRect inkIn(const QImage& image, const QRect& rect) {
  // Here a pixel counts as soon as it is not fully transparent, whatever its colour, unlike in
  // inkOf.
  QRect bounds;
  const QRect r = rect & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0)
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// The tag gives no width or height, so the layout learns the size only from the decoded picture.
QString pictureTag() {
  QImage green(24, 16, QImage::Format_ARGB32);
  green.fill(QColor(0, 255, 0));
  return QStringLiteral("<img src=\"%1\">").arg(pngDataUrl(green));
}

// Rows of two full blocks, white on transparent.
const QString kBlocks =
    QStringLiteral("<span style=\"font-size:30pt;color:#ffffff\">\u2588\u2588</span>");

}  // namespace

// Each row holds a command to run on the page, the HTML, the picture size and a check. The check
// gets the picture after the command and the one before it, and returns an empty string when all
// is well or else a text that says what was found.
void tst_ZnCGImageEnginePage::paintsWhatTheLayoutShows_data() {
  QTest::addColumn<PageSetup>("setup");
  QTest::addColumn<QString>("html");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<PictureCheck>("check");
  const PageSetup plain = [](ZnWebEngineView&) {};

  // The browser decodes a data URL only after the call; the picture must
  // still be in this answer, at its own size.
  QTest::newRow("picture without a size")
      << plain
      << QStringLiteral("<span style=\"font-size:20pt\">图</span>") + pictureTag() +
             QStringLiteral("<span>文</span>")
      << QSize(200, 50) << PictureCheck([](const QImage& image, const QImage& plain) {
           // Looks at the first picture as well as the second. The second could profit from a
           // picture decoded earlier, the first could not.
           for (const QImage& i : {plain, image}) {
             const QRect green = inkOf(i, QColor(0, 255, 0));
             if (green.size() != QSize(24, 16))
               return QStringLiteral("picture at %1x%2").arg(green.width()).arg(green.height());
           }
           return QString();
         });

  // Between two underlined words the line runs on under the space, also
  // where the space ends one element and the next word starts another.
  QTest::newRow("underline crosses the space")
      << PageSetup([](ZnWebEngineView& e) { e.setUnderLine(true); })
      << QStringLiteral(
             "<span style=\"font-size:30pt;color:#ffffff\">ab </span>"
             "<span style=\"font-size:30pt;color:#ffffff\">cd</span>")
      << QSize(300, 80) << PictureCheck([](const QImage& image, const QImage&) {
           const QRect ink = inkOf(image, Qt::white);
           // Goes upward from the lowest white line to the middle of the ink, looking for one line
           // that is white over the whole width less two pixels. Letters alone cannot fill it,
           // because of the space between the words.
           for (int y = ink.bottom(); y > ink.center().y(); --y) {
             if (count(image, QRect(ink.left(), y, ink.width(), 1), Qt::white) >= ink.width() - 2)
               return QString();
           }
           return QStringLiteral("no unbroken underline");
         });

  // Every shadow lies below every glyph: the next glyph's shadow never
  // covers the one before it.
  QTest::newRow("shadows below all text") << PageSetup([](ZnWebEngineView& e) {
    // The shadow is shifted 12 pixels to the left, so the second block's shadow falls onto the
    // first block, where a wrong painting order would show.
    e.setTextShadow(-12, 6, QStringLiteral("#ff0000"), true);
  }) << kBlocks << QSize(200, 80) << PictureCheck([](const QImage& image, const QImage&) {
    const QRect white = inkOf(image, Qt::white);
    const int red = count(image, white, Qt::red);
    // Red must also exist somewhere, or a picture without any shadow would pass.
    return red == 0 && count(image, image.rect(), Qt::red) > 0
               ? QString()
               : QStringLiteral("%1 red over the text").arg(red);
  });

  // An outline laid behind shows around the glyphs, never over a neighbour.
  QTest::newRow("outline behind stays behind") << PageSetup([](ZnWebEngineView& e) {
    e.setTextStroke(6, QStringLiteral("#0000ff"), true, true);
  }) << kBlocks << QSize(200, 80) << PictureCheck([](const QImage& image, const QImage&) {
    const QRect white = inkOf(image, Qt::white);
    // Leaves out 8 lines at the top and bottom, where the block's blended edge meets the outline.
    const QRect inner = white.adjusted(0, 8, 0, -8);
    const int blue = count(image, inner, Qt::blue);
    const int around = count(image, image.rect(), Qt::blue);
    // A blue seam one pixel wide between the two blocks would count once for each inner line and
    // already reach the limit. A few stray pixels pass.
    return blue < inner.height() && around > 0 ? QString()
                                               : QStringLiteral("%1 blue inside").arg(blue);
  });

  // A thick outline and a shadow up and to the left keep their full reach
  // inside the picture: the text is inset, never cut at an edge. The
  // blocks' ink is the whole em box, so the reach is measured from it.
  QTest::newRow("thick outline keeps its width at every edge") << PageSetup([](ZnWebEngineView& e) {
    e.setTextStroke(8, QStringLiteral("#0000ff"), true, true);
  }) << kBlocks << QSize(200, 80) << PictureCheck([](const QImage& image, const QImage&) {
    const QRect white = inkOf(image, Qt::white), blue = inkOf(image, Qt::blue);
    const int left = white.left() - blue.left(), top = white.top() - blue.top();
    // At least 7 of the 8 pixels must show, which leaves one for a blended edge that near() does
    // not count.
    return left >= 7 && top >= 7 && blue.left() >= 0 && blue.top() >= 0
               ? QString()
               : QStringLiteral("outline reaches %1 left, %2 up").arg(left).arg(top);
  });
  QTest::newRow("thick outline right aligned") << PageSetup([](ZnWebEngineView& e) {
    // Set by the command, so the plain picture is still left aligned. The test goes back to the
    // left before each row.
    e.setAlignment(Qt::AlignRight);
    e.setTextStroke(8, QStringLiteral("#0000ff"), true, true);
  }) << kBlocks << QSize(200, 80) << PictureCheck([](const QImage& image, const QImage&) {
    const QRect white = inkOf(image, Qt::white), blue = inkOf(image, Qt::blue);
    const int right = blue.right() - white.right();
    // The picture's last column is 199. An outline that ends before it has not been cut off by the
    // edge.
    return right >= 7 && blue.right() < 199 ? QString()
                                            : QStringLiteral("outline reaches %1 right").arg(right);
  });
  QTest::newRow("shadow up and left") << PageSetup([](ZnWebEngineView& e) {
    e.setTextShadow(-6, -5, QStringLiteral("#ff0000"), true);
  }) << kBlocks << QSize(200, 80) << PictureCheck([](const QImage& image, const QImage&) {
    const QRect white = inkOf(image, Qt::white), red = inkOf(image, Qt::red);
    const int left = white.left() - red.left(), top = white.top() - red.top();
    // The shadow is moved by 6 and 5 pixels. Anything less means that it was cut at the left or
    // top edge.
    return left >= 6 && top >= 5
               ? QString()
               : QStringLiteral("shadow reaches %1 left, %2 up").arg(left).arg(top);
  });

  // Outline type 0 adds nothing outside the glyphs.
  QTest::newRow("outline over the glyphs") << PageSetup([](ZnWebEngineView& e) {
    e.setTextStroke(3, QStringLiteral("#0000ff"), true, false);
  }) << kBlocks << QSize(200, 80) << PictureCheck([](const QImage& image, const QImage& plain) {
    // Compares only the opacity with the plain picture: the outline may recolour pixels of the
    // glyphs but must not cover any new ones.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) != qAlpha(plain.pixel(x, y)))
          return QStringLiteral("ink outside");
    return count(image, image.rect(), Qt::blue) > 0 ? QString() : QStringLiteral("no outline");
  });

  // Vertical modes: the first line is the rightmost column (1) or the
  // leftmost (2); an upright glyph fills its own em box from the top of the
  // column (32 px at 24 pt), not one shifted down onto the next.
  for (int mode : {1, 2}) {
    QTest::newRow(qPrintable(QStringLiteral("vertical %1").arg(mode)))
        << PageSetup([mode](ZnWebEngineView& e) { e.setTextDirection(mode); })
        << QStringLiteral(
               "<span style=\"font-size:24pt;color:#ffffff\">国国</span><br>"
               "<span style=\"font-size:24pt;color:#ff0000\">二</span>")
        << QSize(200, 200) << PictureCheck([mode](const QImage& image, const QImage&) {
             const QRect first = inkOf(image, Qt::white);
             const QRect second = inkOf(image, Qt::red);
             if (first.isEmpty() || second.isEmpty())
               return QStringLiteral("no ink");
             // Mode 1 wants the first column to the right of the second, mode 2 does not. The two
             // sides differ exactly when the order is wrong for the mode.
             if ((mode == 1) != (first.left() > second.right()))
               return QStringLiteral("columns in the wrong order");
             if (first.height() <= first.width())
               return QStringLiteral("not a column");
             // Two glyphs of 32 pixels end at 64. If each were shifted down within its box, the
             // first would start too low or the last end too late.
             return first.top() <= 6 && first.bottom() <= 64
                        ? QString()
                        : QStringLiteral("glyphs at %1 to %2").arg(first.top()).arg(first.bottom());
           });
  }
  // Punctuation of vertical text takes its vertical form, as the browser
  // sets it: the full stop sits at the top right of its em box.
  QTest::newRow("vertical punctuation")
      << PageSetup([](ZnWebEngineView& e) { e.setTextDirection(1); })
      << QStringLiteral("<span style=\"font-size:24pt;color:#ffffff\">国。</span>")
      << QSize(100, 100) << PictureCheck([](const QImage& image, const QImage&) {
           // The first 32 lines hold the upper glyph. The search for the stop begins at 34, so
           // that a blended edge of the glyph is not taken for it.
           const QRect glyph = inkIn(image, QRect(0, 0, 100, 32));
           const QRect stop = inkIn(image, QRect(0, 34, 100, 30));
           if (glyph.isEmpty() || stop.isEmpty())
             return QStringLiteral("no ink");
           // The stop must lie right of the glyph's middle and within the upper 15 of the 30 lines
           // searched. The form used in horizontal text would sit at the lower left.
           return stop.center().x() > glyph.center().x() && stop.center().y() < 34 + 15
                      ? QString()
                      : QStringLiteral("stop at %1,%2")
                            .arg(stop.center().x())
                            .arg(stop.center().y());
         });
}

void tst_ZnCGImageEnginePage::paintsWhatTheLayoutShows() {
  QFETCH(PageSetup, setup);
  QFETCH(QString, html);
  QFETCH(QSize, size);
  QFETCH(PictureCheck, check);
  // Alignment and direction are changed by some rows and would otherwise still hold for the next
  // one.
  engine_->setAlignment(Qt::AlignLeft);
  engine_->setTextDirection(0);
  const QImage plain = picture(html, size);
  // Puts the row's HTML into the page itself, as the commands work on the page's current content.
  engine_->setContent(html);
  setup(*engine_);
  // The command changed the page's content: render exactly that.
  const QImage image = picture(content(), size);
  QCOMPARE(image.size(), size);
  const QString fault = check(image, plain);
  // Keeps the faulty picture in the temporary directory under the row's name, since the message
  // alone does not show what was painted.
  if (!fault.isEmpty())
    image.save(QStringLiteral("%1/%2.png").arg(QDir::tempPath(), QTest::currentDataTag()));
  QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

int main(int argc, char* argv[]) {
  // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only when it is set
  // before the application object is created.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ZnCGImageEnginePage test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGImageEnginePage.moc"
