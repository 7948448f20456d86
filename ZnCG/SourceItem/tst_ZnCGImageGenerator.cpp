// The row image generator against a recording page: the row it sends, the
// order of its requests, its stop and restart, and the three views over row
// pictures of known sizes.
#include "SourceItem/ZnCGImageGenerator.h"
#include "testsupport/FakeRowPage.h"

#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using ZnCGTest::FakeRowPage;
using ZnCGTest::fillGenerator;
using ZnCGTest::solid;
using Columns = ZnCGImageGenerator::Columns;
using Pictures = ZnCGImageGenerator::Pictures;

// QFETCH and addColumn carry values inside a QVariant, so these container types must be registered
// before the data tables of rowJson can use them as columns.
Q_DECLARE_METATYPE(Columns)
Q_DECLARE_METATYPE(Pictures)

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// Sets only the data member and leaves the rest at their defaults. The text is what rowJson puts
// behind "data:image/png;base64,", so "QUJD" becomes "data:image/png;base64,QUJD".
ZnCG_NS::ImageInfo picture(const QString& data) {
  ZnCG_NS::ImageInfo info;
  info.data = data;
  return info;
}

// pixel() returns colour and alpha together, so comparing it with QColor::rgba() also demands an
// opaque pixel. The coordinates must lie inside the image.
QRgb colourAt(const QImage& image, int x, int y) {
  return image.pixel(x, y);
}

}  // namespace

// Each test function, and each row of its data table, gets a new page from init(), so the recorded
// requests start from nothing. The generators are locals of the test functions and are therefore
// destroyed before cleanup() deletes the page they were given.
class tst_ZnCGImageGenerator : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void rowJson_data();
  void rowJson();
  void rowsAreAskedInOrderOneAtATime();
  void formatWithoutColumnsIsRenderedOnce();
  void secondStartWithoutStopRendersOnce();
  void stopDuringAWaitReturnsAtOnce();
  void staleAnswerNeverJoinsTheNextJob();
  void answerAfterTheGeneratorIsGone();

  void composeHorizontal_data();
  void composeHorizontal();
  void composeVertical_data();
  void composeVertical();
  void nullRowPicturesTakeNoPlace();
  void tablePages_data();
  void tablePages();
  void copyPixelsClips_data();
  void copyPixelsClips();

 private:
  std::unique_ptr<ZnCGImageGenerator> make();
  // A job of one column "c" holding cells, one row each.
  void start(ZnCGImageGenerator& generator, const QStringList& cells);

  FakeRowPage* page_ = nullptr;
};

void tst_ZnCGImageGenerator::initTestCase() {
  ZnTest::PrepareAppDir();
}

void tst_ZnCGImageGenerator::init() {
  page_ = new FakeRowPage();
  // "7" is the id that start() and the direct startJob() calls pass.
  page_->addCgId(QStringLiteral("7"));
  page_->addCgId(QString());
}

void tst_ZnCGImageGenerator::cleanup() {
  delete page_;
  page_ = nullptr;
}

std::unique_ptr<ZnCGImageGenerator> tst_ZnCGImageGenerator::make() {
  // The lambda copies the pointer, not this, so it keeps returning the page of the current test
  // whatever happens to page_ later. A generator must therefore not outlive that page.
  FakeRowPage* page = page_;
  return std::make_unique<ZnCGImageGenerator>([page] { return page; });
}

void tst_ZnCGImageGenerator::start(ZnCGImageGenerator& generator, const QStringList& cells) {
  // The row count is taken from the cells, so the single column is exactly as long as the job. Two
  // cells give two row requests.
  generator.startJob(QStringLiteral("##c##"), Columns{cells}, {QStringLiteral("c")}, 0,
                     QSize(10, 10), cells.size(), 1, QStringLiteral("7"));
}

// ---- the row ----

void tst_ZnCGImageGenerator::rowJson_data() {
  QTest::addColumn<QStringList>("headers");
  QTest::addColumn<Columns>("columns");
  QTest::addColumn<int>("row");
  QTest::addColumn<Pictures>("pictures");
  QTest::addColumn<QJsonObject>("expected");

  const QStringList ab = {QStringLiteral("名"), QStringLiteral("图")};
  // The keys are the full cell text that stands for a picture. One entry has data and the other
  // has none, which gives the two picture outcomes below.
  const Pictures pictures = {{QStringLiteral("##{p1}##"), picture(QStringLiteral("QUJD"))},
                             {QStringLiteral("##{p2}##"), picture(QString())}};

  // A cell with text is stored under "##title##", while picture cells and empty cells are stored
  // under the title alone. The key thus tells which kind of value follows.
  QTest::newRow("text cell under the marked title")
      << ab << Columns{{QStringLiteral("张三")}, {QStringLiteral("x")}} << 0 << Pictures()
      << QJsonObject{{QStringLiteral("##名##"), QStringLiteral("张三")},
                     {QStringLiteral("##图##"), QStringLiteral("x")}};
  QTest::newRow("picture cell under the bare title")
      << ab << Columns{{QStringLiteral("a")}, {QStringLiteral("##{p1}##")}} << 0 << pictures
      << QJsonObject{{QStringLiteral("##名##"), QStringLiteral("a")},
                     {QStringLiteral("图"), QStringLiteral("data:image/png;base64,QUJD")}};
  // The key is still the bare title, but the value is an empty string with no "data:" prefix.
  QTest::newRow("picture without data is empty")
      << ab << Columns{{QStringLiteral("a")}, {QStringLiteral("##{p2}##")}} << 0 << pictures
      << QJsonObject{{QStringLiteral("##名##"), QStringLiteral("a")},
                     {QStringLiteral("图"), QString()}};
  // Row 1 is asked for. The first column has an empty cell there, and the second column holds just
  // one cell, so its index is past the end. Both must give an empty value, and the short column
  // must not be read out of range.
  QTest::newRow("empty and missing cells use the bare title")
      << ab << Columns{{QStringLiteral("a"), QString()}, {QStringLiteral("b")}} << 1 << Pictures()
      << QJsonObject{{QStringLiteral("名"), QString()}, {QStringLiteral("图"), QString()}};
  // Carriage returns, line feeds and the tab vanish without leaving a space, so a to e close up to
  // "abcde". The backslash passes unchanged once the JSON has been parsed.
  QTest::newRow("line breaks and tabs go, quotes and markup are escaped")
      << QStringList{QStringLiteral("t")}
      << Columns{{QStringLiteral("a\r\nb\nc\rd\te\"f'g\\h & <i>")}} << 0 << Pictures()
      << QJsonObject{
             {QStringLiteral("##t##"), QStringLiteral("abcde&quot;f&#39;g\\h &amp; &lt;i&gt;")}};
  QTest::newRow("a feed's markup stays text")
      << QStringList{QStringLiteral("t")}
      << Columns{{QStringLiteral("<img src=x onerror=alert(1)>")}} << 0 << Pictures()
      << QJsonObject{
             {QStringLiteral("##t##"), QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")}};
  QTest::newRow("columns without a title are not sent")
      << QStringList{QStringLiteral("t")} << Columns{{QStringLiteral("a")}, {QStringLiteral("b")}}
      << 0 << Pictures() << QJsonObject{{QStringLiteral("##t##"), QStringLiteral("a")}};
  // Both cells are text, so both map to the key "##t##", and the second value replaces the first.
  QTest::newRow("a later column of the same title wins")
      << QStringList{QStringLiteral("t"), QStringLiteral("t")}
      << Columns{{QStringLiteral("a")}, {QStringLiteral("b")}} << 0 << Pictures()
      << QJsonObject{{QStringLiteral("##t##"), QStringLiteral("b")}};
}

void tst_ZnCGImageGenerator::rowJson() {
  QFETCH(QStringList, headers);
  QFETCH(Columns, columns);
  QFETCH(int, row);
  QFETCH(Pictures, pictures);
  QFETCH(QJsonObject, expected);
  const QString text = ZnCGImageGenerator::rowJson(headers, columns, row, pictures);
  QJsonParseError error;
  // Parsing before comparing makes the order of keys and the spacing irrelevant, and proves that
  // quotes and backslashes in cells leave the JSON valid.
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  QCOMPARE(error.error, QJsonParseError::NoError);
  QCOMPARE(document.object(), expected);
  // JSON writes a line break inside a string as an escape, so a raw one in the text can come only
  // from the layout.
  QVERIFY2(text.contains(QLatin1Char('\n')), "indented JSON");
}

// ---- the job ----

void tst_ZnCGImageGenerator::rowsAreAskedInOrderOneAtATime() {
  auto generator = make();
  QSignalSpy started(generator.get(), &ZnCGImageGenerator::SignalStartPreview);
  // Set before the job starts, so that even the first answer is held back until releaseHeld().
  page_->holdRows = true;
  generator->startJob(QStringLiteral("<b>##c##</b>"),
                      Columns{{QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2")}},
                      {QStringLiteral("c")}, 1, QSize(320, 40), 3, 132, QStringLiteral("7"));
  for (int r = 0; r < 3; ++r) {
    // The row count can grow only after the previous answer was released, so at r = 1 exactly two
    // requests must have been made. The short wait that follows gives a request sent too early the
    // time to show up.
    QTRY_COMPARE(page_->rows.size(), r + 1);
    // The next row waits for this one's answer.
    QTest::qWait(20);
    QCOMPARE(page_->rows.size(), r + 1);
    QCOMPARE(QJsonDocument::fromJson(page_->rows.last().toUtf8()).object(),
             (QJsonObject{{QStringLiteral("##c##"), QStringLiteral("r%1").arg(r)}}));
    page_->releaseHeld();
    QTRY_COMPARE(generator->rowImageCount(), r + 1);
    // The signal comes with the first picture and must not be repeated for the later ones, so the
    // count stays 1 in each pass.
    QCOMPARE(started.count(), 1);
  }
  const QStringList args = ZnCGTest::scriptArgs(page_->scripts.last());
  QCOMPARE(args.mid(0, 1), QStringList{QStringLiteral("<b>##c##</b>")});
  // After the format and the argument skipped here come the fourth startJob() argument (1), the
  // width and height (320, 40), a 0, and the seventh argument (132). Comparing the whole tail also
  // fixes the number of arguments.
  QCOMPARE(args.mid(2), (QStringList{"1", "320", "40", "0", "132"}));
}

void tst_ZnCGImageGenerator::formatWithoutColumnsIsRenderedOnce() {
  auto generator = make();
  // With no columns there is no cell data to send, yet the row count of 1 still leads to one
  // request, whose row text is empty.
  generator->startJob(QStringLiteral("fixed"), Columns(), {}, 0, QSize(50, 20), 1, 1,
                      QStringLiteral("7"));
  QTRY_COMPARE(generator->rowImageCount(), 1);
  QVERIFY(generator->wait(10000));
  QCOMPARE(page_->rows, QStringList{QString()});
}

void tst_ZnCGImageGenerator::secondStartWithoutStopRendersOnce() {
  auto generator = make();
  start(*generator, {QStringLiteral("a"), QStringLiteral("b")});
  QTRY_COMPARE(generator->rowImageCount(), 2);
  // The first run has to be over before the second start. Otherwise the second could be ignored
  // merely because a job was still running, and the test would prove less.
  QVERIFY(generator->wait(10000));
  start(*generator, {QStringLiteral("a"), QStringLiteral("b")});
  // Leaves time for unwanted requests to arrive. Both counts must stay at 2, because the finished
  // pictures are kept until stopJob() is called.
  QTest::qWait(50);
  QCOMPARE(page_->rows.size(), 2);
  QCOMPARE(generator->rowImageCount(), 2);
}

void tst_ZnCGImageGenerator::stopDuringAWaitReturnsAtOnce() {
  auto generator = make();
  page_->holdRows = true;
  start(*generator, {QStringLiteral("a")});
  QTRY_COMPARE(page_->rows.size(), 1);
  // The page never answers; the stop must not wait for it.
  std::atomic<bool> stopped{false};
  // stopJob() runs on its own thread so that this one can keep handling events and measure the
  // wait. A blocked stop then shows up as a timeout.
  std::thread stopper([&] {
    generator->stopJob();
    stopped = true;
  });
  QTRY_VERIFY_WITH_TIMEOUT(stopped.load(), 10000);
  // The lambda holds references to locals, so the thread must end before they go out of scope.
  stopper.join();
  QCOMPARE(generator->rowImageCount(), 0);
  // Even with looping on, a stopped generator that has no pictures returns a null image.
  QCOMPARE(generator->nextPageImage(QRect(0, 0, 10, 10), true), QImage());
}

void tst_ZnCGImageGenerator::staleAnswerNeverJoinsTheNextJob() {
  auto generator = make();
  QSignalSpy started(generator.get(), &ZnCGImageGenerator::SignalStartPreview);
  page_->holdRows = true;
  // The first request is answered with red, 11 wide, and the second with green, 22 wide, so width
  // and colour both tell which answer was used.
  page_->rowImages = {solid(QSize(11, 5), kRed), solid(QSize(22, 5), kGreen)};
  start(*generator, {QStringLiteral("a")});
  // The first request must really be outstanding before the stop, or there would be no late answer
  // to test.
  QTRY_COMPARE(page_->held.size(), 1);
  generator->stopJob();
  start(*generator, {QStringLiteral("a")});
  QTRY_COMPARE(page_->held.size(), 2);
  // The first job's answer arrives late, then the second's.
  page_->releaseHeld();
  QTRY_COMPARE(generator->rowImageCount(), 1);
  // Gives a wrongly accepted second picture time to raise the count above 1.
  QTest::qWait(20);
  QCOMPARE(generator->rowImageCount(), 1);
  QCOMPARE(started.count(), 1);
  QRect source(0, 0, 30, 5);
  const QImage strip = generator->composeHorizontal(source);
  // At x = 15 the green picture (0 to 21) has a pixel, while the red one (0 to 10) has already
  // ended. Red followed by green would also show green here, which is why the count is checked as
  // well.
  QCOMPARE(colourAt(strip, 15, 0), kGreen.rgba());
}

void tst_ZnCGImageGenerator::answerAfterTheGeneratorIsGone() {
  auto generator = make();
  page_->holdRows = true;
  start(*generator, {QStringLiteral("a")});
  QTRY_COMPARE(page_->held.size(), 1);
  generator.reset();
  page_->releaseHeld();  // must not reach the deleted generator
  // Delivers calls still queued by the release while the page exists. There is no value to
  // compare: the test passes if nothing touches the destroyed object.
  QCoreApplication::processEvents();
}

// ---- views ----

// Rows of widths 300 (red) and 200 (green), 10 high.
void tst_ZnCGImageGenerator::composeHorizontal_data() {
  QTest::addColumn<QRect>("source");
  QTest::addColumn<QList<int>>("redGreen");  // x of a red and a green pixel, -1 none
  QTest::addColumn<QRect>("remainder");

  // The rows lie side by side, red at 0 to 299 and green at 300 to 499. A window from 250 to 349
  // takes 50 columns of each, and an empty remainder means that it was filled completely.
  QTest::newRow("across both rows") << QRect(250, 0, 100, 10) << QList<int>{0, 99} << QRect();
  QTest::newRow("inside the first") << QRect(10, 0, 100, 10) << QList<int>{50, -1} << QRect();
  // The window covers 450 to 549. Green fills the first 50 columns of the strip, and the 50
  // columns from 500 on are reported as still missing.
  QTest::newRow("past the end") << QRect(450, 0, 100, 10) << QList<int>{-1, 0}
                                << QRect(500, 0, 50, 10);
  QTest::newRow("wholly past the end")
      << QRect(600, 0, 100, 10) << QList<int>{-1, -1} << QRect(600, 0, 100, 10);
}

void tst_ZnCGImageGenerator::composeHorizontal() {
  QFETCH(QRect, source);
  QFETCH(QList<int>, redGreen);
  QFETCH(QRect, remainder);
  auto generator = make();
  QVERIFY(fillGenerator(*page_, *generator,
                        {solid(QSize(300, 10), kRed), solid(QSize(200, 10), kGreen)}));
  // composeHorizontal() changes its argument into the part it could not fill, so the original
  // request is kept for the checks.
  const QRect asked = source;
  const QImage strip = generator->composeHorizontal(source);
  // The strip has the full requested size even when the rows run out, and the unfilled part stays
  // transparent.
  QCOMPARE(strip.size(), asked.size());
  if (redGreen[0] >= 0)
    QCOMPARE(colourAt(strip, redGreen[0], 5), kRed.rgba());
  if (redGreen[1] >= 0)
    QCOMPARE(colourAt(strip, redGreen[1], 5), kGreen.rgba());
  if (remainder.isValid()) {
    QCOMPARE(source, remainder);
    QCOMPARE(qAlpha(colourAt(strip, asked.width() - 1, 5)), 0);
  } else {
    QVERIFY(!source.isValid());
  }
  // 50 from each row exactly where the window crosses the seam.
  if (asked == QRect(250, 0, 100, 10)) {
    QCOMPARE(colourAt(strip, 49, 5), kRed.rgba());
    QCOMPARE(colourAt(strip, 50, 5), kGreen.rgba());
  }
}

// Rows of heights 30 (red) and 20 (green), 10 wide; windows of the full
// width, as the screen stage asks.
void tst_ZnCGImageGenerator::composeVertical_data() {
  QTest::addColumn<QRect>("source");
  QTest::addColumn<int>("seam");  // first green line, -1 none
  QTest::addColumn<QRect>("remainder");

  QTest::newRow("across both rows") << QRect(0, 20, 10, 25) << 10 << QRect();
  QTest::newRow("past the end") << QRect(0, 40, 10, 20) << 0 << QRect(0, 50, 10, 10);
  QTest::newRow("no height") << QRect(0, 0, 10, 0) << -1 << QRect(0, 0, 10, 0);
}

void tst_ZnCGImageGenerator::composeVertical() {
  QFETCH(QRect, source);
  QFETCH(int, seam);
  QFETCH(QRect, remainder);
  auto generator = make();
  QVERIFY(fillGenerator(*page_, *generator,
                        {solid(QSize(10, 30), kRed), solid(QSize(10, 20), kGreen)}));
  const QImage stack = generator->composeVertical(source);
  if (seam < 0) {
    // A window without height gives a null image and leaves the request as it was.
    QVERIFY(stack.isNull());
    QCOMPARE(source, remainder);
    return;
  }
  if (seam > 0)
    QCOMPARE(colourAt(stack, 5, seam - 1), kRed.rgba());
  QCOMPARE(colourAt(stack, 5, seam), kGreen.rgba());
  if (remainder.isValid()) {
    QCOMPARE(source, remainder);
    QCOMPARE(qAlpha(colourAt(stack, 5, stack.height() - 1)), 0);
  } else {
    QVERIFY(!source.isValid());
  }
}

void tst_ZnCGImageGenerator::nullRowPicturesTakeNoPlace() {
  auto generator = make();
  // The null pictures stand before and after the real one, so a width or height given to the first
  // would shift the red row, and one given to the last would shorten the remainder.
  QVERIFY(fillGenerator(*page_, *generator, {QImage(), solid(QSize(30, 10), kRed), QImage()}));
  QRect across(0, 0, 50, 10);
  const QImage strip = generator->composeHorizontal(across);
  QCOMPARE(colourAt(strip, 0, 5), kRed.rgba());
  // 30 of the 50 columns are filled, so the remainder starts at 30 and is 20 wide.
  QCOMPARE(across, QRect(30, 0, 20, 10));
  QRect down(0, 0, 30, 20);
  generator->composeVertical(down);
  QCOMPARE(down, QRect(0, 10, 30, 10));
}

// Rows 250 (red) and 80 (green) high, pages 100 high.
void tst_ZnCGImageGenerator::tablePages_data() {
  QTest::addColumn<bool>("loop");
  QTest::newRow("loop off") << false;
  QTest::newRow("loop on") << true;
}

void tst_ZnCGImageGenerator::tablePages() {
  QFETCH(bool, loop);
  auto generator = make();
  QImage tall(10, 250, QImage::Format_ARGB32);
  for (int y = 0; y < 250; ++y)
    for (int x = 0; x < 10; ++x)
      tall.setPixel(x, y, qRgba(255, y, 0, 255));  // the line number in green
  QVERIFY(fillGenerator(*page_, *generator, {tall, solid(QSize(10, 80), kGreen)}));
  const QRect window(0, 0, 10, 100);

  struct Page {
    int firstLine;  // line of the first row shown at the top, -1 the second row
    int inkHeight;
  };
  const QList<Page> pages = {{0, 100}, {100, 100}, {200, 50}, {-1, 80}};
  for (const Page& expected : pages) {
    // The window is the same each time: the generator itself remembers where the next page begins.
    const QImage page = generator->nextPageImage(window, loop);
    QCOMPARE(page.size(), window.size());
    if (expected.firstLine >= 0)
      QCOMPARE(qGreen(colourAt(page, 5, 0)), expected.firstLine);
    else
      QCOMPARE(colourAt(page, 5, 0), kGreen.rgba());
    QCOMPARE(qAlpha(colourAt(page, 5, expected.inkHeight - 1)), 255);
    // A full page has no line below its content, so reading one there would go outside the image.
    if (expected.inkHeight < 100)
      QCOMPARE(qAlpha(colourAt(page, 5, expected.inkHeight)), 0);
  }
  const QImage after = generator->nextPageImage(window, loop);
  if (!loop) {
    QVERIFY(after.isNull());
    return;
  }
  QCOMPARE(qGreen(colourAt(after, 5, 0)), 0);
  QCOMPARE(qRed(colourAt(after, 5, 0)), 255);
}

// A 4 x 4 source whose pixel (x, y) holds x and y in red and green, copied
// into a transparent 6 x 6 target.
void tst_ZnCGImageGenerator::copyPixelsClips_data() {
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QRect>("from");
  QTest::addColumn<QRect>("covered");       // in the target
  QTest::addColumn<QPoint>("firstSource");  // source pixel at covered's top left

  QTest::newRow("inside") << QPoint(1, 2) << QRect(1, 1, 2, 2) << QRect(1, 2, 2, 2) << QPoint(1, 1);
  // The block would cover x from -1 to 2 and y from -2 to 1. Cutting off the negative part leaves
  // 3 x 2 pixels, and the first one comes from source pixel (1, 2).
  QTest::newRow("off the target's top left")
      << QPoint(-1, -2) << QRect(0, 0, 4, 4) << QRect(0, 0, 3, 2) << QPoint(1, 2);
  QTest::newRow("off the target's bottom right")
      << QPoint(4, 5) << QRect(0, 0, 4, 4) << QRect(4, 5, 2, 1) << QPoint(0, 0);
  // Columns -2 and -1 do not exist in the source. The valid ones keep their distance from the
  // block's corner and land at x = 2, instead of sliding to the left edge.
  QTest::newRow("part lies outside the source")
      << QPoint(0, 0) << QRect(-2, 2, 4, 4) << QRect(2, 0, 2, 2) << QPoint(0, 2);
  // The empty covered rectangle contains no point, so the whole target must stay transparent.
  QTest::newRow("nothing of the source")
      << QPoint(0, 0) << QRect(5, 5, 3, 3) << QRect() << QPoint();
}

void tst_ZnCGImageGenerator::copyPixelsClips() {
  QFETCH(QPoint, at);
  QFETCH(QRect, from);
  QFETCH(QRect, covered);
  QFETCH(QPoint, firstSource);
  QImage source(4, 4, QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      source.setPixel(x, y, qRgba(x, y, 9, 255));
  QImage target(6, 6, QImage::Format_ARGB32);
  target.fill(Qt::transparent);
  ZnCGImageGenerator::copyPixels(target, at, source, from);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const QRgb pixel = target.pixel(x, y);
      if (!covered.contains(x, y)) {
        QCOMPARE(qAlpha(pixel), 0);
        continue;
      }
      // The offset inside the covered area is the same in both images. With covered at (0, 0) and
      // a first source pixel of (1, 2), target pixel (2, 1) must hold source pixel (3, 3).
      const QPoint expected = firstSource + (QPoint(x, y) - covered.topLeft());
      QCOMPARE(pixel, qRgba(expected.x(), expected.y(), 9, 255));
    }
  }
}

int main(int argc, char* argv[]) {
  // Qt requires this attribute to be set before the application object is created.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ZnCGImageGenerator test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGImageGenerator.moc"
