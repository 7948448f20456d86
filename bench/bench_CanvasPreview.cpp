// What the canvas's preview costs in the editor's setting: the canvas in a
// scroll area filling a 1920 x 1080 window, showing a 1920 x 1080 page.
//  1. CPU of the process (every thread: GUI, compositor, rasteriser) while
//     10 moving 480 x 270 picture layers are previewed at 100 % zoom,
//     against the same at 50 %;
//  2. CPU of a page holding one clock, nothing else changing, in % of a core;
//  3. layers moving every 17 ms until the first dropped frame at 100 % zoom
//     (as bench_Compositor counts them);
//  4. with 40 moving layers at 100 % zoom: the lateness of a 5 ms timer on
//     the GUI thread, and the time from a text layer's restyle to its new
//     picture installed.
// The X server's own work is in another process and not counted.
#include "core/ZnCGManager.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "ZnBenchSupport.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <platform/render/GLBackend.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using ZnBench::Clock;
using ZnBench::median;
using ZnBench::msSince;
using ZnBench::spin;
using ZnBench::PassLog;
using ZnBench::percentile;
using ZnCG_NS::RenderSystem;

const QSize kPage(1920, 1080);
const QSize kWindow(1920, 1080);
const QSizeF kLayer(480, 270);
constexpr int kMoveMs = 17;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kCpuSeconds = 5;
constexpr int kClockSeconds = 10;
constexpr int kPassesPerCount = 90;
constexpr int kLastCount = 80;
constexpr double kDroppedShare = 0.05;
constexpr int kBusyLayers = 40;
constexpr int kTimerMs = 5;
constexpr int kRestyles = 20;

double cpuMs() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Cores the process used while the event loop ran for seconds.
double coresOver(int seconds) {
  const double cpu0 = cpuMs();
  const Clock::time_point t0 = Clock::now();
  ZnBench::runFor(seconds * 1000);
  return (cpuMs() - cpu0) / msSince(t0);
}

QPointF position(int i, int f) {
  const double x = (i * 97) % int(kPage.width() - kLayer.width()) + 40 * std::sin(f * 0.07 + i);
  const double y = (i * 53) % int(kPage.height() - kLayer.height()) + 40 * std::cos(f * 0.05 + i);
  return QPointF(x, y);
}

// The page's moving layers, moved from the GUI thread every 17 ms.
class Movers {
 public:
  explicit Movers(ZnCG* page) : page_(page) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      ++frame_;
      for (int i = 0; i < layers_.size(); ++i)
        layers_[i]->setNormalPos(position(i, frame_));
    });
    timer_.start(kMoveMs);
  }
  void Resize(int count) {
    while (layers_.size() < count) {
      const int i = layers_.size();
      layers_.append(CanvasFixture::AddPicture(page_, QRectF(position(i, frame_), kLayer),
                                               0xC0000000u | (i * 0x0A0B0Cu)));
    }
    while (layers_.size() > count)
      page_->DelCGItem(layers_.takeLast());
  }
  int Count() const { return layers_.size(); }

 private:
  ZnCG* page_;
  QList<ZnCGSubItem*> layers_;
  QTimer timer_;
  int frame_ = 0;
};

// Intervals of a 5 ms timer on the GUI thread beyond its 5 ms.
std::vector<double> timerLateness(int seconds) {
  std::vector<double> late;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  Clock::time_point last = Clock::now();
  QObject::connect(&timer, &QTimer::timeout, [&] {
    late.push_back(std::max(0.0, msSince(last) - kTimerMs));
    last = Clock::now();
  });
  timer.start(kTimerMs);
  ZnBench::runFor(seconds * 1000);
  return late;
}

// From a colour change of the text layer to its new picture installed.
std::vector<double> restyles(ZnCGWord* layer) {
  std::vector<double> out;
  int installed = 0;
  const QMetaObject::Connection c = QObject::connect(
      layer, &ZnCGSubItem::signalDataChanged, [&](ZnCG_NS::CG_Update_Level level) {
        if (level == 258)
          ++installed;
      });
  for (int i = 0; i < kRestyles; ++i) {
    const int before = installed;
    const Clock::time_point start = Clock::now();
    layer->SetColor(i % 2 ? QColor(255, 255, 0) : QColor(0, 255, 255));
    if (!spin([&] { return installed > before; }))
      break;
    out.push_back(msSince(start));
    ZnBench::runFor(100);
  }
  QObject::disconnect(c);
  return out;
}

// Grows the moving layers two at a time until more than 5 % of the passes
// of two counts in a row miss the budget; the first of them is reported.
int layersUntilDropped(Movers* movers, PassLog* log) {
  RenderSystem* system = RenderSystem::Instance();
  int firstDropped = -1;
  std::printf("layers  median ms  p95 ms  over budget\n");
  for (int count = 2; count <= kLastCount; count += 2) {
    movers->Resize(count);
    const quint64 start = system->PassCount() + 5;
    spin([&] { return system->PassCount() >= start; });
    log->Take();
    const quint64 end = system->PassCount() + kPassesPerCount;
    spin([&] { return system->PassCount() >= end; }, 60000);
    const std::vector<double> times = log->Take();
    if (times.empty())
      return -1;
    const double over =
        double(std::count_if(times.begin(), times.end(), [](double t) { return t > kBudgetMs; })) /
        times.size();
    std::printf("%6d  %9.2f  %6.2f  %5.1f %%\n", count, median(times), percentile(times, 0.95),
                over * 100);
    std::fflush(stdout);
    if (over <= kDroppedShare) {
      firstDropped = -1;
      continue;
    }
    if (firstDropped >= 0)
      return firstDropped;
    firstDropped = count;
  }
  return kLastCount + 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir(
      {QStringLiteral("ZnCGImageEngine"), QStringLiteral("zncg.db"), QStringLiteral("hlsl")});
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  RenderSystem* compositor = RenderSystem::Instance();
  compositor->Init();
  if (!compositor->IsRunning()) {
    std::printf("no compositor\n");
    return 1;
  }
  ZnWebEngineView* engine = ZnCGGlobalSetting::instance().WebEngineView();
  engine->initPage();

  QScrollArea window;
  window.resize(kWindow);
  window.setAlignment(Qt::AlignCenter);
  auto* canvas = new ZnCGShowWidget;
  window.setWidget(canvas);
  ZnCGManager::instance()->SetShowWidget(canvas);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::printf("the window was not shown\n");
    return 1;
  }
  std::printf("preview path: %s\n",
              compositor->GetPreviewPath() == RenderSystem::PreviewPath::Pixels
                  ? "pixels (software rasteriser)"
                  : "textures");

  // 2. One clock.
  ZnCG* clockPage = CanvasFixture::AddPage(QStringLiteral("clock"));
  CanvasFixture::AddLayer(clockPage, ZnCG_NS::CSoureType_Clock, QRectF(100, 100, 600, 120));
  compositor->AddToRender(clockPage);
  canvas->setCG(clockPage);
  canvas->setRatio(1.0);
  ZnBench::runFor(2000);
  const double clockCores = coresOver(kClockSeconds);
  std::printf("page with one clock at 100 %%: %.2f %% of a core (over %d s)\n", clockCores * 100,
              kClockSeconds);
  std::fflush(stdout);
  compositor->RemoveRender(clockPage);

  ZnCG* page = CanvasFixture::AddPage(QStringLiteral("preview"));
  compositor->AddToRender(page);
  canvas->setCG(page);
  PassLog log;
  QObject::connect(
      compositor, &RenderSystem::SignalOutputUpdate, compositor,
      [compositor, &log] { log.Add(compositor->LastPassUs() / 1000.0); }, Qt::DirectConnection);

  // 1. Ten moving layers at 100 % and 50 %, in turn.
  Movers movers(page);
  movers.Resize(10);
  std::vector<double> full, half;
  for (int round = 0; round < 4; ++round) {
    const bool atFull = round % 2 == 0;
    canvas->setRatio(atFull ? 1.0 : 0.5);
    ZnBench::runFor(1000);
    (atFull ? full : half).push_back(coresOver(kCpuSeconds));
  }
  std::printf("10 moving layers: %.2f cores at 100 %% zoom, %.2f at 50 %%, ratio %.2f\n",
              median(full), median(half), median(full) / median(half));
  std::fflush(stdout);

  // 3. Layers until the first dropped frame, at 100 %.
  canvas->setRatio(1.0);
  const int dropped = layersUntilDropped(&movers, &log);
  if (dropped > kLastCount)
    std::printf("layers until the first dropped frame at 100 %%: more than %d\n", kLastCount);
  else
    std::printf("layers until the first dropped frame at 100 %%: %d\n", dropped);
  std::fflush(stdout);

  // 4. The GUI thread with 40 moving layers.
  movers.Resize(kBusyLayers);
  ZnBench::runFor(1000);
  const std::vector<double> late = timerLateness(kCpuSeconds);
  std::printf("%d moving layers: %d ms timer on the GUI thread late by median %.2f ms, "
              "99th percentile %.2f ms, worst %.2f ms\n",
              kBusyLayers, kTimerMs, median(late), percentile(late, 0.99),
              percentile(late, 1.0));
  auto* text = qobject_cast<ZnCGWord*>(page->AddCGItem(ZnCG_NS::CSoureType_Text));
  if (!text || !ZnBench::pageReady(engine, page->GetPageId())) {
    std::printf("no text layer\n");
    return 1;
  }
  text->SetWord2(QStringLiteral("<span style=\"font-size:48pt;color:#ffffff\">新闻直播 Breaking "
                                "news 2024 — 体育 天气 财经</span>"),
                 QSize(1920, 200));
  spin([&] { return text->GetNormalSize() == QSizeF(1920, 200); });
  restyles(text);  // warm-up
  const std::vector<double> styled = restyles(text);
  std::printf("%d moving layers: text restyle to picture installed median %.1f ms, worst %.1f ms "
              "(%zu restyles)\n",
              kBusyLayers, styled.empty() ? 0.0 : median(styled), percentile(styled, 1.0),
              styled.size());
  std::fflush(stdout);

  ZnCGManager::instance()->removeAll();
  compositor->RemoveAllRender();
  delete window.takeWidget();
  compositor->Uninit();
  return 0;
}
