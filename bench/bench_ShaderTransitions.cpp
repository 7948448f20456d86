// Frame time that shader transitions add: a 1920 x 1080 page of ten 480 x 270
// picture layers, each with an endless animation running a different
// transition (two of them with their particle), against the same page
// without animations and the same page whose animations have no transition.
// The pages are previewed and framed in turn with ZnCG::ProcessCore at 17 ms
// steps of page time, each frame ending with glFinish. Prints the medians,
// the ratio to the page without transitions and the added time.
#include "SourceItem/ZnCGSingleImage.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "effects/ZnCartoon.h"
#include "ZnBenchSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using ZnBench::finishGpu;
using ZnBench::median;

constexpr int kWarmupFrames = 20;
constexpr int kMeasuredFrames = 300;
constexpr int kFrameMs = 17;
const QSize kPage(1920, 1080);
const QSize kLayer(480, 270);

// One transition per layer, with the effect editor's default arguments.
struct Transition {
  int code;
  QList<int> args;
};
const Transition kTransitions[] = {
    {1, {0, 0, 0}}, {2, {0, 0, 0}},   {4, {0, 0, -1, 60}}, {5, {0, -1, 60}}, {6, {0, 1, 15}},
    {8, {0, 0, 8}}, {11, {0, 0, 10}}, {13, {0, 1}},        {16, {0, 0}},     {18, {0, 0, 0, 10}},
};
constexpr int kLayers = int(sizeof(kTransitions) / sizeof(kTransitions[0]));

enum class Animations { None, WithoutTransition, WithTransition };

QJsonObject shader(const Transition& t) {
  QJsonObject o{{"shader_type", t.code}};
  for (int i = 0; i < t.args.size(); ++i)
    o.insert(QStringLiteral("arg%1").arg(i + 1), t.args[i]);
  return o;
}

std::unique_ptr<ZnCG> makePage(Animations animations) {
  ZnCG_NS::CG_Common_Info info;
  info.name = QStringLiteral("bench");
  std::unique_ptr<ZnCG> page(ZnCG::createCg(info));
  if (!page)
    return nullptr;
  for (int i = 0; i < kLayers; ++i) {
    auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
    if (!layer)
      return nullptr;
    layer->SetImage(ZnBench::patternPng(kLayer, i));
    layer->setNormalPos(QPointF((i % 4) * kLayer.width(), (i / 4) * (kLayer.height() + 60)));
    if (animations == Animations::None)
      continue;
    ZnCartoon* cartoon = layer->AddCartoon();
    if (!cartoon)
      return nullptr;
    cartoon->SetDuration(2.0f);
    cartoon->SetRepeat(0);  // endless
    const int code = animations == Animations::WithTransition ? i : -1;
    cartoon->SetEffectArgs(QJsonObject{
        {"shader", code < 0 ? QJsonObject{{"shader_type", 0}} : shader(kTransitions[code])}});
  }
  page->SetPreView(true, true);
  return page;
}

double timedFrame(ZnCG& page, qint64 nowMs) {
  QElapsedTimer timer;
  timer.start();
  page.ProcessCore(nowMs);
  finishGpu();
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  std::unique_ptr<ZnCG> plain = makePage(Animations::None);
  std::unique_ptr<ZnCG> none = makePage(Animations::WithoutTransition);
  std::unique_ptr<ZnCG> transitions = makePage(Animations::WithTransition);
  if (!plain || !none || !transitions) {
    std::printf("setup failed\n");
    return 1;
  }
  // The three pages framed in turn, so the load of a shared machine hits
  // them alike.
  std::vector<double> plainMs, noneMs, withMs, addedMs;
  const qint64 baseMs = 1000000;
  for (int f = 0; f < kWarmupFrames + kMeasuredFrames; ++f) {
    const qint64 now = baseMs + qint64(f) * kFrameMs;
    const double p = timedFrame(*plain, now);
    const double n = timedFrame(*none, now);
    const double t = timedFrame(*transitions, now);
    QCoreApplication::processEvents();
    if (f < kWarmupFrames)
      continue;
    plainMs.push_back(p);
    noneMs.push_back(n);
    withMs.push_back(t);
    addedMs.push_back(t - p);
  }
  // The transitions really ran: the two pages show different pictures.
  const bool differ = transitions->CreateShowImage() != plain->CreateShowImage();
  const double pm = median(plainMs), nm = median(noneMs), tm = median(withMs);
  std::printf(
      "1920x1080, %d layers of %dx%d: with transitions %.2f ms, without %.2f ms, ratio %.2f, "
      "added %.2f ms per frame (median of differences); animations without a transition "
      "%.2f ms (ratio %.2f); pictures differ: %s\n",
      kLayers, kLayer.width(), kLayer.height(), tm, pm, tm / pm, median(addedMs), nm, nm / pm,
      differ ? "yes" : "no");
  return 0;
}
