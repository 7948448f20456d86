// The compositor thread at 1080p60 with moving 480 x 270 picture layers:
// one page registered with the real compositor and shown in a preview view,
// its layers moved from the GUI thread every 17 ms, layers added a few at a
// time. A pass's frame time is the time between passes minus the pass's
// sleep (the compositor's own measure of its work). Prints, per layer count,
// the median and 95th percentile frame time and the share of passes over
// the 60 fps budget, then the first count at which frames are dropped.
// First, the pass work while the same page holds still (idle passes).
#include "SourceItem/ZnCGSingleImage.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "render_system/RenderSystem.h"
#include "render_system/RenderView.h"
#include "ZnBenchSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using ZnBench::PassLog;
using ZnBench::percentile;
using ZnCG_NS::RenderSystem;

const QSize kPage(1920, 1080);
const QSize kLayer(480, 270);
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kFirstCount = 1;
constexpr int kStep = 2;
constexpr int kLastCount = 80;
constexpr int kPassesPerCount = 90;
// A count drops frames when more passes than this miss the budget: single
// misses are the shared machine's. The first of two such counts in a row is
// the one reported.
constexpr double kDroppedShare = 0.05;
constexpr int kIdleLayers = 20;
constexpr int kIdlePasses = 120;

QPointF position(int i, int f) {
  const double x = (i * 97) % (kPage.width() - kLayer.width()) + 40 * std::sin(f * 0.07 + i);
  const double y = (i * 53) % (kPage.height() - kLayer.height()) + 40 * std::cos(f * 0.05 + i);
  return QPointF(x, y);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  RenderSystem* system = RenderSystem::Instance();
  system->Init();
  if (!system->IsRunning()) {
    std::printf("no compositor\n");
    return 1;
  }
  ZnCG_NS::RenderView view;
  view.resize(960, 540);
  view.show();
  system->SetShowWndHandle(&view, QSize(960, 540), nullptr);

  ZnCG_NS::CG_Common_Info info;
  info.name = QStringLiteral("bench");
  std::unique_ptr<ZnCG> page(ZnCG::createCg(info));
  system->AddToRender(page.get());

  PassLog log;
  QObject::connect(
      system, &RenderSystem::SignalOutputUpdate, system,
      [system, &log] { log.Add(system->LastPassUs() / 1000.0); }, Qt::DirectConnection);

  QList<ZnCGSubItem*> layers;
  auto addLayers = [&](int count) {
    while (layers.size() < count) {
      auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
      if (!layer)
        return false;
      layer->SetImage(ZnBench::patternPng(kLayer, layers.size()));
      layer->setNormalPos(position(layers.size(), 0));
      layers.append(layer);
    }
    return true;
  };

  // Idle passes: the page holds still; each pass's work is sampled as the
  // passes go by.
  if (!addLayers(kIdleLayers))
    return 1;
  const quint64 settled = system->PassCount() + 10;
  ZnBench::spin([&] { return system->PassCount() >= settled; });
  std::vector<double> idle;
  quint64 seen = system->PassCount();
  while (int(idle.size()) < kIdlePasses) {
    if (!ZnBench::spin([&] { return system->PassCount() > seen; }, 10000))
      return 1;
    seen = system->PassCount();
    idle.push_back(system->LastPassUs() / 1000.0);
  }
  std::printf("idle page of %d layers: pass work median %.2f ms, p95 %.2f ms\n", kIdleLayers,
              ZnBench::median(idle), percentile(idle, 0.95));
  std::fflush(stdout);
  for (ZnCGSubItem* layer : layers)
    page->DelCGItem(layer);
  layers.clear();

  int frame = 0;
  QTimer mover;
  mover.setTimerType(Qt::PreciseTimer);
  QObject::connect(&mover, &QTimer::timeout, [&] {
    ++frame;
    for (int i = 0; i < layers.size(); ++i)
      layers[i]->setNormalPos(position(i, frame));
  });
  mover.start(17);

  std::printf("1920 x 1080 page, 480 x 270 moving layers, budget %.1f ms\n", kBudgetMs);
  std::printf("layers  median ms  p95 ms  over budget\n");
  int firstDropped = -1;
  for (int count = kFirstCount; count <= kLastCount;
       count = count < kStep ? kStep : count + kStep) {
    if (!addLayers(count))
      return 1;
    // Passes that saw the layers being added are not counted.
    const quint64 start = system->PassCount() + 5;
    ZnBench::spin([&] { return system->PassCount() >= start; });
    log.Take();
    const quint64 end = system->PassCount() + kPassesPerCount;
    ZnBench::spin([&] { return system->PassCount() >= end; }, 60000);
    const std::vector<double> times = log.Take();
    if (times.empty())
      return 1;
    const double over =
        double(std::count_if(times.begin(), times.end(), [](double t) { return t > kBudgetMs; })) /
        times.size();
    std::printf("%6d  %9.2f  %6.2f  %5.1f %%\n", count, ZnBench::median(times),
                percentile(times, 0.95), over * 100);
    std::fflush(stdout);
    if (over <= kDroppedShare) {
      firstDropped = -1;
      continue;
    }
    if (firstDropped >= 0)
      break;
    firstDropped = count;
  }
  if (firstDropped < 0 || firstDropped == kLastCount)
    std::printf("layers until the first dropped frame: more than %d\n", kLastCount);
  else
    std::printf("layers until the first dropped frame: %d\n", firstDropped);
  mover.stop();
  system->RemoveAllRender();
  system->ReleaseShowWnd();
  page.reset();
  system->Uninit();
  return 0;
}
