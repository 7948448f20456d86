// The marquee and the screen stage step by step over row pictures of known
// lengths: where the rows stand after each step, with loop off and on, and
// that a strip without length never holds a step.
#include "SourceItem/PaomaPainter.h"
#include "SourceItem/ScreenStagePainter.h"
#include "SourceItem/ZnCGImageGenerator.h"
#include "testsupport/FakeRowPage.h"

#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QFontMetrics>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using ZnCGTest::solid;

namespace {

// The layer is 100 long along the scroll and 10 across; the strip is 60 red
// then 50 green.
constexpr int kLength = 100;
constexpr int kBreadth = 10;
constexpr int kStrip = 110;
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

QSize along(bool vertical, int length) {
  return vertical ? QSize(kBreadth, length) : QSize(length, kBreadth);
}

QRgb at(const QImage& image, bool vertical, int position) {
  return vertical ? image.pixel(kBreadth / 2, position) : image.pixel(position, kBreadth / 2);
}

// First position along the scroll that shows the colour, -1 none.
int first(const QImage& image, bool vertical, const QColor& colour) {
  for (int p = 0; p < kLength; ++p) {
    if (at(image, vertical, p) == colour.rgba())
      return p;
  }
  return -1;
}

bool blank(const QImage& image, bool vertical) {
  for (int p = 0; p < kLength; ++p) {
    if (qAlpha(at(image, vertical, p)) != 0)
      return false;
  }
  return true;
}

}  // namespace

class tst_StripPainter : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void entersThenLeaves_data();
  void entersThenLeaves();
  void loopFollowsTheEndWithTheStart_data();
  void loopFollowsTheEndWithTheStart();
  void stripWithoutLengthNeverHoldsAStep_data();
  void stripWithoutLengthNeverHoldsAStep();

 private:
  void painters();
  // Fills the generator with the strip and prepares the painter.
  void prepare(bool vertical, bool loop);
  // One step into a fresh transparent image of the layer's size.
  QImage step(bool vertical);
  // Pixels a step moves the strip while it enters and while it loops in.
  int enteringStep(bool vertical) const { return vertical ? lineStep_ : gap_; }

  ZnCGTest::FakeRowPage* page_ = nullptr;
  std::unique_ptr<ZnCGImageGenerator> generator_;
  std::unique_ptr<StripPainter> painter_;
  QFont font_;
  int gap_ = 0;
  int lineStep_ = 0;
};

void tst_StripPainter::initTestCase() {
  ZnTest::PrepareAppDir();
  font_.setPointSize(12);
  const QFontMetrics metrics(font_);
  gap_ = qMin(metrics.horizontalAdvance(QStringLiteral("  ")),
              metrics.horizontalAdvance(QStringLiteral("测")));
  lineStep_ = int(1.2 * metrics.height());
  // The checks below assume a strip longer than the layer by less than a
  // line step, and steps small against the layer.
  QVERIFY(gap_ > 0 && gap_ < 15);
  QVERIFY(lineStep_ > kStrip - kLength && lineStep_ < 30);
}

void tst_StripPainter::init() {
  page_ = new ZnCGTest::FakeRowPage();
  page_->addCgId(QString());
  ZnCGTest::FakeRowPage* page = page_;
  generator_ = std::make_unique<ZnCGImageGenerator>([page] { return page; });
}

void tst_StripPainter::cleanup() {
  painter_.reset();
  generator_.reset();
  delete page_;
  page_ = nullptr;
}

void tst_StripPainter::painters() {
  QTest::addColumn<bool>("vertical");
  QTest::newRow("marquee") << false;
  QTest::newRow("screen stage") << true;
}

void tst_StripPainter::prepare(bool vertical, bool loop) {
  QVERIFY(ZnCGTest::fillGenerator(
      *page_, *generator_,
      {solid(along(vertical, 60), kRed), solid(along(vertical, kStrip - 60), kGreen)}));
  if (vertical)
    painter_ = std::make_unique<ScreenStagePainter>();
  else
    painter_ = std::make_unique<PaomaPainter>();
  // Where the layer sits on the page plays no part.
  const QSize size = along(vertical, kLength);
  painter_->prepare(QRect(QPoint(-40, 5), size), font_, loop, generator_.get());
}

QImage tst_StripPainter::step(bool vertical) {
  QImage target(along(vertical, kLength), QImage::Format_ARGB32);
  target.fill(0x00ffffffu);
  painter_->paint(target);
  return target;
}

void tst_StripPainter::entersThenLeaves_data() {
  painters();
}

void tst_StripPainter::entersThenLeaves() {
  QFETCH(bool, vertical);
  prepare(vertical, false);
  const int enter = enteringStep(vertical);
  QVERIFY(blank(step(vertical), vertical));  // the first step shows nothing yet
  QCOMPARE(first(step(vertical), vertical, kRed), kLength - enter);
  QCOMPARE(first(step(vertical), vertical, kRed), kLength - 2 * enter);

  // Once in, the rows move on by one step each time.
  const int scroll = vertical ? lineStep_ : gap_;
  int seam = -1;
  for (int i = 0; i < 200 && !(seam > scroll && seam <= 2 * scroll); ++i)
    seam = first(step(vertical), vertical, kGreen);
  QVERIFY(seam > scroll);
  QCOMPARE(first(step(vertical), vertical, kGreen), seam - scroll);

  // After they have passed, the layer stays empty.
  QImage frame;
  for (int i = 0; i < 2 * kStrip / scroll; ++i)
    frame = step(vertical);
  QVERIFY(blank(frame, vertical));
  QVERIFY(blank(step(vertical), vertical));
}

void tst_StripPainter::loopFollowsTheEndWithTheStart_data() {
  painters();
}

void tst_StripPainter::loopFollowsTheEndWithTheStart() {
  QFETCH(bool, vertical);
  prepare(vertical, true);
  const int enter = enteringStep(vertical);
  // The visible part grows until it fills the layer ...
  QCOMPARE(first(step(vertical), vertical, kRed), kLength - enter);
  for (int steps = 1; steps * enter < kLength; ++steps)
    step(vertical);
  // ... then the strip moves by the line step and its start follows its end
  // without a pause.
  const QImage frame = step(vertical);
  const int end = kStrip - lineStep_;
  QCOMPARE(at(frame, vertical, end - 1), kGreen.rgba());
  QCOMPARE(at(frame, vertical, end), kRed.rgba());
  QCOMPARE(at(frame, vertical, 0), kRed.rgba());
}

void tst_StripPainter::stripWithoutLengthNeverHoldsAStep_data() {
  QTest::addColumn<bool>("vertical");
  QTest::addColumn<bool>("nullPictures");
  QTest::newRow("marquee, no picture arrived") << false << false;
  QTest::newRow("marquee, only empty answers") << false << true;
  QTest::newRow("screen stage, no picture arrived") << true << false;
  QTest::newRow("screen stage, only empty answers") << true << true;
}

void tst_StripPainter::stripWithoutLengthNeverHoldsAStep() {
  QFETCH(bool, vertical);
  QFETCH(bool, nullPictures);
  prepare(vertical, true);
  generator_->stopJob();
  if (nullPictures)
    QVERIFY(ZnCGTest::fillGenerator(*page_, *generator_, {QImage(), QImage()}));
  std::atomic<bool> done{false};
  std::thread frames([&] {
    for (int i = 0; i < 30; ++i)
      step(vertical);
    done = true;
  });
  const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
  // A hung step fails the test rather than hanging the run.
  if (finished)
    frames.join();
  else
    frames.detach();
  QVERIFY(finished);
}

int main(int argc, char* argv[]) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_StripPainter test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_StripPainter.moc"
