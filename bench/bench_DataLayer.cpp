// Data table layer timings:
//  1. what a scrolling marquee of 200 rows adds to a 1920x1080 page frame:
//     the same page with and without the data layer, framed in turn, each
//     frame ending with the GPU finished; the added time per frame (median,
//     99th percentile and worst) as a share of the 17 ms frame;
//  2. rows per second the layer's generator gets composed by the text page,
//     against the same rows asked of the page directly one after another.
#include "SourceItem/ZnCGImageGenerator.h"
#include "SourceItem/ZnCGSingleImage.h"
#include "SourceItem/ZnWebEngineView.h"
#include "SourceItem/ZnXData.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "ZnBenchSupport.h"

#include <platform/render/GLBackend.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 200;
// These frames run in full but are not recorded, so the loop in main runs 630 frames and keeps the
// last 600.
constexpr int kWarmUpFrames = 30;
constexpr int kFrames = 600;
constexpr double kFrameMs = 17.0;
// Upper bound for each single wait, not for the whole run; directRowsMs applies it anew to every
// row.
constexpr qint64 kWaitMs = 120000;
const QSize kPage(1920, 1080);

using ZnBench::Clock;
using ZnBench::finishGpu;
using ZnBench::msSince;
using ZnBench::pageReady;
using ZnBench::spin;

// Takes the samples by value, so sorting leaves the caller's order alone. The index is p times the
// count, capped at the last element: with 600 samples, 0.5 reads index 300 and 1.0 would give 600,
// so the cap makes it 599, the worst value. Needs at least one sample, since size() - 1 wraps
// around for an empty vector.
double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The real text page, counting the row pictures it has answered.
class CountingEngine : public ZnWebEngineView {
 public:
  // Goes up when an answer arrives, not when a row is requested. main zeroes it just before the
  // generator starts, so answers to earlier requests don't count.
  int rowsAnswered = 0;

 protected:
  void runPageScript(const QString& script, std::function<void(const QVariant&)> answer) override {
    if (answer && script.startsWith(QLatin1String("getPixmaps("))) {
      // The callback is held by copy because the answer may come after this function has returned.
      // It also holds this, so the engine has to outlive its outstanding requests.
      auto counted = [this, answer](const QVariant& value) {
        ++rowsAnswered;
        answer(value);
      };
      ZnWebEngineView::runPageScript(script, counted);
      return;
    }
    ZnWebEngineView::runPageScript(script, std::move(answer));
  }
};

// Opaque gradient that repeats every 256 pixels in both directions: the pixel at x 300, y 10 gets
// red 44, green 10, blue 90.
QImage background() {
  QImage image(kPage, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      line[x] = qRgba(x & 255, y & 255, 90, 255);
  }
  return image;
}

ZnCG_NS::CGImgInfo png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ZnCG_NS::CGImgInfo{QStringLiteral("layer.png"), bytes, QStringLiteral("PNG")};
}

// A page of a full-size background; with stillStrip, also a still picture
// where the marquee goes, to tell the cost of a layer of that size apart.
std::unique_ptr<ZnCG> makePage(CountingEngine* engine, bool stillStrip) {
  std::unique_ptr<ZnCG> page(ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("b")}));
  if (!page)
    return nullptr;
  // The page id is registered with the engine here; main later waits on such an id with pageReady
  // before asking for rows.
  engine->addCgId(page->GetPageId());
  auto* image = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
  image->SetImage(png(background()));
  if (stillStrip) {
    QImage strip(1920, 100, QImage::Format_ARGB32);
    strip.fill(QColor(255, 255, 255, 128));
    auto* still = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
    still->SetImage(png(strip));
    // 980 plus the strip's height of 100 reaches the page's bottom edge at 1080, the same
    // rectangle main gives the data layer.
    still->setNormalPos(QPointF(0, 980));
  }
  return page;
}

// The name between the ## marks is the column name; rowJson, GetHeaders and SetContent below all
// have to use the same one.
const QString kFormat =
    QStringLiteral("<span style=\"font-size:40pt;color:#ffffff\">##标题##</span>");

// arg() replaces both %1 marks with the same number, so the rows run from 1 to 200 and no two are
// alike.
QStringList headlines() {
  QStringList rows;
  for (int i = 0; i < kRows; ++i)
    rows << QStringLiteral("第%1条 新闻快讯 Breaking news item %1 — 体育 天气 财经").arg(i + 1);
  return rows;
}

// The same rows asked of the page one after another on this thread.
double directRowsMs(ZnWebEngineView* engine, const QString& id) {
  const QStringList rows = headlines();
  const auto start = Clock::now();
  for (int r = 0; r < kRows; ++r) {
    // The callback writes to this local by reference, so the loop waits for it before the variable
    // goes out of scope.
    bool done = false;
    const QString json = ZnCGImageGenerator::rowJson({QStringLiteral("标题")},
                                                     ZnCGImageGenerator::Columns{rows}, r, {});
    engine->getPixmaps(
        kFormat, json, 1, 1920, 100, 0, 1, [&](QImage) { done = true; }, id);
    if (!spin([&] { return done; }, kWaitMs))
      return -1;
  }
  return msSince(start);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Qt requires this attribute to be set before the application object is constructed.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir(
      {QStringLiteral("ZnCGImageEngine"), QStringLiteral("zncg.db"), QStringLiteral("hlsl")});
  ZnRender::GLBackend::Register();
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  auto* engine = new CountingEngine();
  engine->initPage();
  ZnCGWord::SetWebEngineOverride(engine);

  std::unique_ptr<ZnCG> withData = makePage(engine, false);
  std::unique_ptr<ZnCG> without = makePage(engine, false);
  std::unique_ptr<ZnCG> withStill = makePage(engine, true);
  if (!withData || !without || !withStill) {
    std::fprintf(stderr, "no page\n");
    return 1;
  }
  const QString id = withData->GetPageId();
  if (!pageReady(engine, id)) {
    std::fprintf(stderr, "the text page did not load\n");
    return 1;
  }

  // The page's script engine and fonts warm up over the first rows.
  directRowsMs(engine, id);
  // The first half of the direct figure; the second run follows the generator, so a slow drift in
  // the page's speed affects both sides of the comparison.
  const double directBeforeMs = directRowsMs(engine, id);

  auto* data = qobject_cast<ZnXData*>(withData->AddCGItem(ZnCG_NS::CSoureType_XData));
  data->setNormalRect(QRectF(0, 980, 1920, 100), false);
  data->SetBondSize(40);
  data->SetWord(kFormat, false);
  // The column name comes back from the text page asynchronously, so the event loop has to run
  // until it is known; only then is content supplied under that name.
  if (!spin([&] { return data->GetHeaders() == QStringList{QStringLiteral("标题")}; }, kWaitMs)) {
    std::fprintf(stderr, "the page did not report the format's column\n");
    return 1;
  }
  data->SetContent({QStringLiteral("标题")}, {QStringLiteral("标题")}, {headlines()});
  data->SetType(1);
  data->SetSpeed(0);
  data->SetCheckLoop(true);

  // The two comparison pages enter preview before the clock starts, keeping their start-up out of
  // the generator's time.
  without->SetPreView(true, true);
  withStill->SetPreView(true, true);
  engine->rowsAnswered = 0;
  const auto start = Clock::now();
  withData->SetPreView(true, true);
  if (!spin([&] { return engine->rowsAnswered >= kRows; }, kWaitMs)) {
    std::fprintf(stderr, "the generator did not finish\n");
    return 1;
  }
  const double generatorMs = msSince(start);
  const double directMs = (directBeforeMs + directRowsMs(engine, id)) / 2;

  // The three pages framed in turn, each frame ending with the GPU done.
  std::vector<double> withMs, withoutMs, stillMs, addedMs, stillAddedMs;
  // Page time is synthetic: frame f is stamped 1000000 + 17 * f, so frame 30 gets 1000510 however
  // long the frames really took.
  const qint64 baseMs = 1000000;
  auto timedFrame = [](ZnCG& page, qint64 now) {
    const auto t = Clock::now();
    page.ProcessCore(now);
    finishGpu();
    return msSince(t);
  };
  for (int f = 0; f < kWarmUpFrames + kFrames; ++f) {
    const qint64 now = baseMs + qint64(f) * qint64(kFrameMs);
    const double b = timedFrame(*without, now);
    const double a = timedFrame(*withData, now);
    const double c = timedFrame(*withStill, now);
    // Pending events are delivered between rounds, outside the timed sections.
    QCoreApplication::processEvents();
    if (f < kWarmUpFrames)
      continue;
    withMs.push_back(a);
    withoutMs.push_back(b);
    stillMs.push_back(c);
    // Differences are taken within one round, so the median printed later is that of the paired
    // differences, which need not equal the difference of the two medians. A single value can be
    // negative.
    addedMs.push_back(a - b);
    stillAddedMs.push_back(c - b);
  }
  // The layer's own step (compose, paint, texture upload) without the page.
  std::vector<double> stepMs;
  ZnCG_NS::ZnCGItemImage record;
  record.pageRect = QRectF(QPointF(0, 0), QSizeF(kPage));
  for (int f = 0; f < kFrames; ++f) {
    // Continues from where the page loop stopped, so the layer never sees time jump back: the
    // first stamp is frame 630, or 1010710.
    record.time = baseMs + qint64(kWarmUpFrames + kFrames + f) * qint64(kFrameMs);
    const auto t = Clock::now();
    // The lock is given back only when a texture was returned.
    if (data->GetCGimageBylock(record).texture)
      data->ReleaseImageLock();
    finishGpu();
    stepMs.push_back(msSince(t));
  }
  const double addedMedian = percentile(addedMs, 0.5);
  const double added99 = percentile(addedMs, 0.99);
  const double addedWorst = percentile(addedMs, 1.0);
  std::printf("device backend: %s\n", qPrintable(ZnRender::RenderDevice::Create()->BackendName()));
  std::printf(
      "1920x1080 page frame, %d frames: with a 1920x100 marquee of %d rows (a step every frame) "
      "median %.2f ms, without the data layer median %.2f ms, with a still 1920x100 picture "
      "instead median %.2f ms\n",
      kFrames, kRows, percentile(withMs, 0.5), percentile(withoutMs, 0.5),
      percentile(stillMs, 0.5));
  std::printf(
      "added by the still picture: median %.2f ms (%.1f%% of 17 ms), 99th percentile %.2f ms, "
      "worst %.2f ms\n",
      percentile(stillAddedMs, 0.5), 100 * percentile(stillAddedMs, 0.5) / kFrameMs,
      percentile(stillAddedMs, 0.99), percentile(stillAddedMs, 1.0));
  std::printf(
      "added by the data layer: median %.2f ms (%.1f%% of 17 ms), 99th percentile %.2f ms "
      "(%.1f%%), worst %.2f ms (%.1f%%)\n",
      addedMedian, 100 * addedMedian / kFrameMs, added99, 100 * added99 / kFrameMs, addedWorst,
      100 * addedWorst / kFrameMs);
  std::printf(
      "the data layer's step alone: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
      percentile(stepMs, 0.5), percentile(stepMs, 0.99), percentile(stepMs, 1.0));
  // Rates are rows * 1000 / ms: 200 rows in 4000 ms make 50 rows/s. A final ratio below 1 means
  // the generator was faster than direct requests.
  std::printf(
      "rows composed: generator %d rows in %.0f ms = %.1f rows/s; the page asked directly %.0f ms "
      "= %.1f rows/s, mean of a run before and after (generator / direct time %.2f)\n",
      kRows, generatorMs, kRows * 1000.0 / generatorMs, directMs, kRows * 1000.0 / directMs,
      generatorMs / directMs);
  withData->SetPreView(false, true);
  without->SetPreView(false, true);
  withStill->SetPreView(false, true);
  // The pages go while the engine still exists; data belongs to withData's page and must not be
  // used from here on.
  withData.reset();
  without.reset();
  withStill.reset();
  // Cleared before the delete, so the override does not keep pointing at a destroyed engine.
  ZnCGWord::SetWebEngineOverride(nullptr);
  delete engine;
  return 0;
}
