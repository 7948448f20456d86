// SDI output of a 1920 x 1080 page of ten animated 480 x 270 picture layers
// (fly-ins and fades, endless) in 'Hp50' on the virtual card, paced like a
// card, for one minute on two CPUs: frames delivered to the card per second
// against the mode's 50, frames the card had to repeat (late frames) per
// minute, and the deepest the 21-frame queue got (below 21 nothing was
// dropped, so every frame rendered was delivered).
#include "SDIOutput/DeckLinkDeviceManager.h"
#include "SDIOutput/SDI_CG_Runner.h"
#include "ZnBenchSupport.h"
#include "ZnCGEditGlobalSetting.h"

#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <platform/sdi/VirtualCardConfig.h>
#include <platform/sdi/VirtualCardLog.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <memory>

#include <sched.h>

namespace {

const QSize kPage(1920, 1080);
const QSize kLayer(480, 270);
constexpr int kLayers = 10;
constexpr int kHp50Index = 2;
constexpr int kRunSeconds = 60;

std::unique_ptr<ZnCG> makePage() {
  ZnCG_NS::CG_Common_Info info;
  info.name = QStringLiteral("bench");
  std::unique_ptr<ZnCG> page(ZnCG::createCg(info));
  if (!page)
    return nullptr;
  const E_CG_EFFECT effects[] = {E_CG_EFFECT(101), E_CG_EFFECT(102), E_CG_EFFECT(103),
                                 E_CG_EFFECT(104), E_CG_EFFECT(109)};
  for (int i = 0; i < kLayers; ++i) {
    auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
    if (!layer)
      return nullptr;
    layer->SetImage(ZnBench::patternPng(kLayer, i));
    layer->setNormalPos(QPointF((i % 4) * kLayer.width(), (i / 4) * (kLayer.height() + 60)));
    ZnCartoon* cartoon = layer->AddCartoon();
    if (!cartoon)
      return nullptr;
    cartoon->SetOldCartoonType(effects[i % 5], QStringLiteral("入场动画"));
    cartoon->SetDuration(2.0f);
    cartoon->SetRepeat(0);  // endless
  }
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  // Two CPUs for the whole process, the software renderer's threads included.
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  CPU_SET(0, &cpus);
  CPU_SET(1, &cpus);
  sched_setaffinity(0, sizeof(cpus), &cpus);
  qputenv("LP_NUM_THREADS", "2");
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  ZnCGEditGlobalSetting::instance()->SetCGFps(50);
  ZnSdi::VirtualCardConfig config;
  config.cards = QStringList{QStringLiteral("Bench card")};
  ZnSdi::VirtualCardConfig::SetOverride(config);
  DeckLinkDeviceManager* manager = DeckLinkDeviceManager::instance();
  SDI_CG_Runner* runner = SDI_CG_Runner::instance();
  std::unique_ptr<ZnCG> page = makePage();
  if (!manager || !runner || !page || !manager->SelectDevice(0)) {
    std::printf("setup failed\n");
    return 1;
  }
  manager->SetModeIndex(kHp50Index);
  ZnSdi::VirtualCardLog& card = ZnSdi::VirtualCardLog::instance();
  runner->Start(page.get());
  // The first frames pay for start-up (textures, shaders): counted from the
  // first frame shown on.
  if (!ZnBench::spin([&] { return card.FramesShown() >= 1; }, 60000)) {
    std::printf("no frame reached the card\n");
    return 1;
  }
  const qint64 shown0 = card.FramesShown();
  const qint64 late0 = card.LateFrames();
  int deepest = 0;
  QElapsedTimer timer;
  timer.start();
  // Sleeps between looks: a spinning GUI thread would take a CPU from the
  // renderer.
  while (timer.elapsed() < kRunSeconds * 1000) {
    QThread::msleep(20);
    QCoreApplication::processEvents();
    deepest = qMax(deepest, manager->QueuedFrames());
  }
  const double seconds = timer.nsecsElapsed() / 1e9;
  const qint64 shown = card.FramesShown() - shown0;
  const qint64 late = card.LateFrames() - late0;
  runner->Stop(page.get());
  std::printf(
      "Hp50 (1920x1080, 50/s), %d animated layers, 2 CPUs, %.1f s: delivered %.1f frames/s "
      "(%.0f%% of the mode's rate), late frames %.0f per minute, deepest queue %d of %d\n",
      kLayers, seconds, shown / seconds, 100.0 * shown / seconds / 50.0, late * 60.0 / seconds,
      deepest, DeckLinkDeviceManager::kMaxQueuedFrames);
  return 0;
}
