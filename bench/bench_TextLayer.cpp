// Text layer timings:
//  1. latency from a style change of a 1920x200 text layer to its new picture
//     installed (the 258 signal), median over 50 changes, against the bare
//     page round trip and the engine's own 1920x200 picture in the same run;
//  2. what a clock layer showing seconds costs the compositor thread per
//     second of frames (one repaint and 59 idle frames at 60 fps), against
//     an idle frame.
#include "SourceItem/ZnCGClock.h"
#include "SourceItem/ZnCGWord.h"
#include "SourceItem/ZnWebEngineView.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "ZnBenchSupport.h"

#include <platform/render/GLBackend.h>
#include <platform/render/RenderDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Each timing loop makes kChanges + kWarmUp passes, 53 here, and records only those from index 3
// on, which leaves 50 samples.
constexpr int kChanges = 50;
constexpr int kWarmUp = 3;
constexpr int kClockSeconds = 60;
constexpr int kFramesPerSecond = 60;

using ZnBench::Clock;
using ZnBench::msSince;
using ZnBench::pageReady;
using ZnBench::spin;

// Takes the vector by value, so the sort leaves the caller's samples in order. An even count
// averages the two middle values: 50 samples use indices 24 and 25. The vector must hold at least
// one sample.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::vector<double> roundTrips(ZnWebEngineView* engine, const QString& id) {
  std::vector<double> out;
  for (int i = 0; i < kChanges + kWarmUp; ++i) {
    bool done = false;
    const auto start = Clock::now();
    // The interval runs from the request until the callback sets done, which spin waits for, so it
    // covers the way to the page and back.
    engine->getContent([&](const QString&) { done = true; }, id);
    spin([&] { return done; });
    if (i >= kWarmUp)
      out.push_back(msSince(start));
  }
  return out;
}

std::vector<double> enginePictures(ZnWebEngineView* engine, const QString& id,
                                   const QString& html) {
  std::vector<double> out;
  for (int i = 0; i < kChanges + kWarmUp; ++i) {
    bool done = false;
    const auto start = Clock::now();
    engine->getPixmapBySize(
        html, QSize(1920, 200), [&](QImage) { done = true; }, id);
    spin([&] { return done; });
    if (i >= kWarmUp)
      out.push_back(msSince(start));
  }
  return out;
}

std::vector<double> styleChanges(ZnCGWord* layer) {
  std::vector<double> out;
  // A running count instead of a flag: each pass compares it with its own starting value, so
  // nothing has to be reset between changes. Signals of other levels leave it alone.
  int installed = 0;
  QObject::connect(layer, &ZnCGSubItem::signalDataChanged, [&](ZnCG_NS::CG_Update_Level level) {
    if (level == 258)
      ++installed;
  });
  for (int i = 0; i < kChanges + kWarmUp; ++i) {
    // Read before SetColor, so that a picture installed during the call itself would count as
    // well.
    const int before = installed;
    const auto start = Clock::now();
    // The colour alternates, cyan on even passes and yellow on odd ones, so that each call is a
    // real change from the one before.
    layer->SetColor(i % 2 ? QColor(255, 255, 0) : QColor(0, 255, 255));
    // A wait that fails ends the loop, and the median is then taken over the samples gathered so
    // far.
    if (!spin([&] { return installed > before; })) {
      std::fprintf(stderr, "no picture after change %d\n", i);
      break;
    }
    if (i >= kWarmUp)
      out.push_back(msSince(start));
  }
  return out;
}

// Medians in milliseconds. perSecondMs is the median of whole-second sums of 60 frames, while the
// other two are medians of single frames.
struct ClockCost {
  double perSecondMs = 0;
  double repaintMs = 0;
  double idleFrameMs = 0;
};

// Frames of one clock on a thread of its own, as the compositor runs them.
ClockCost clockOnCompositorThread(ZnCGClock* clock) {
  const qint64 baseMs = QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0), Qt::UTC).toMSecsSinceEpoch();
  // Atomic because the worker thread advances it while the clock source may be read from another
  // thread.
  std::atomic<qint64> fakeMs{baseMs};
  ZnCGClock::SetClockSource([&] { return QDateTime::fromMSecsSinceEpoch(fakeMs.load(), Qt::UTC); });
  ClockCost cost;
  QThread* worker = QThread::create([&] {
    std::vector<double> seconds, repaints, idles;
    ZnCG_NS::ZnCGItemImage record;
    record.pageRect = QRectF(0, 0, 1920, 1080);
    auto frame = [&] {
      // The lock is given back only when a texture came with the item, and the release is part of
      // the timed frame.
      ZnCG_NS::ZnCGItemImage item = clock->GetCGimageBylock(record);
      if (item.texture)
        clock->ReleaseImageLock();
    };
    // Second 0 is the warm-up, so 61 seconds are played and 60 are recorded.
    for (int s = 0; s < kClockSeconds + 1; ++s) {
      double secondMs = 0;
      // Integer division spreads the frames inside one second: frame 1 falls at 16 ms and frame 59
      // at 983 ms. The shown second therefore changes only at frame 0.
      for (int f = 0; f < kFramesPerSecond; ++f) {
        // The first frame of each second shows a new text.
        fakeMs = baseMs + qint64(s) * 1000 + qint64(f) * 1000 / kFramesPerSecond;
        const auto start = Clock::now();
        frame();
        const double ms = msSince(start);
        secondMs += ms;
        // Leaves both frame lists without the first second. The other 60 seconds give 60 repaints
        // and 3540 idle frames.
        if (s == 0)
          continue;  // warm-up
        (f == 0 ? repaints : idles).push_back(ms);
      }
      if (s > 0)
        seconds.push_back(secondMs);
    }
    // Written on the worker and read by the caller only after wait() has reported the thread
    // finished, so cost needs no lock.
    cost.perSecondMs = median(seconds);
    cost.repaintMs = median(repaints);
    cost.idleFrameMs = median(idles);
  });
  worker->start();
  // Waits in slices of 10 ms and handles events in between, so work queued to the main thread
  // still runs while the worker draws.
  while (!worker->wait(10))
    QCoreApplication::processEvents();
  delete worker;
  // The source lambda refers to the local fakeMs, so it has to be removed before this function
  // returns.
  ZnCGClock::SetClockSource(nullptr);
  return cost;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Qt requires this attribute to be set before the application object is created.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir(
      {QStringLiteral("ZnCGImageEngine"), QStringLiteral("zncg.db"), QStringLiteral("hlsl")});
  ZnRender::GLBackend::Register();
  ZnRender::GLBackend::PrepareSurfaces(4);
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(1920, 1080));
  ZnWebEngineView* engine = ZnCGGlobalSetting::instance().WebEngineView();
  engine->initPage();
  std::unique_ptr<ZnCG> page(
      ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("bench")}));
  if (!page) {
    std::fprintf(stderr, "no page\n");
    return 1;
  }
  const QString id = page->GetPageId();
  if (!pageReady(engine, id)) {
    std::fprintf(stderr, "the text page did not load\n");
    return 1;
  }
  const QString html = QStringLiteral(
      "<span style=\"font-size:48pt;color:#ffffff\">新闻直播 Breaking news 2024 — 体育 天气 财经 "
      "滚动字幕测试文字</span>");

  auto* layer = qobject_cast<ZnCGWord*>(page->AddCGItem(ZnCG_NS::CSoureType_Text));
  layer->SetWord2(html, QSize(1920, 200));
  // Waits for the first picture's size, so that the initial layout does not run into the timings
  // below.
  spin([&] { return layer->GetNormalSize() == QSizeF(1920, 200); });

  // The page's script engine and fonts warm up over the first pictures.
  enginePictures(engine, id, html);
  const double trip = median(roundTrips(engine, id));
  const double change = median(styleChanges(layer));
  // Uses the text as the layer holds it after the colour changes, so both 1920x200 figures are for
  // the layer's current content.
  const double picture = median(enginePictures(engine, id, layer->GetWord()));
  std::printf("device backend: %s\n", qPrintable(ZnRender::RenderDevice::Create()->BackendName()));
  std::printf("page round trip (getContent), median of %d: %.2f ms\n", kChanges, trip);
  std::printf("engine picture 1920x200, median of %d: %.2f ms\n", kChanges, picture);
  std::printf(
      "text layer style change to picture installed 1920x200, median of %d: %.2f ms "
      "(%.2fx the engine picture, %.1fx the round trip)\n",
      kChanges, change, change / picture, change / trip);

  auto* clock = qobject_cast<ZnCGClock*>(page->AddCGItem(ZnCG_NS::CSoureType_Clock));
  clock->SetBondSize(48);
  const ClockCost cost = clockOnCompositorThread(clock);
  std::printf(
      "clock (HH:mm:ss, 48 pt) on its own thread, median of %d seconds at %d fps: %.3f ms per "
      "second; "
      "repaint frame %.3f ms, idle frame %.4f ms (repaint %.0fx idle)\n",
      kClockSeconds, kFramesPerSecond, cost.perSecondMs, cost.repaintMs, cost.idleFrameMs,
      cost.idleFrameMs > 0 ? cost.repaintMs / cost.idleFrameMs : 0.0);
  page.reset();
  return 0;
}
