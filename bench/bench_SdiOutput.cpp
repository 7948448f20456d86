// SDI output of a 1920 x 1080 page of ten animated 480 x 270 picture layers
// (fly-ins and fades, endless) on the virtual card, paced like a card, for a
// while in each mode asked for (by default "HD 1080_50p" and "HD 1080_60p",
// 600 s each): frames the card showed, frames that came after their slot
// (the card repeated the previous one: late), slots repeated, frames
// rendered that never reached the card (dropped at the full queue), the
// deepest the 21-frame queue got, and the process's CPU time per frame
// shown, with the load average before and after.
//
//   bench_SdiOutput [seconds] [mode text ...]
#include "SDIOutput/DeckLinkDeviceManager.h"
#include "SDIOutput/SDI_CG_Runner.h"
#include "ZnBenchSupport.h"
#include "core/ZnCGEditGlobalSetting.h"

#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <platform/render/GLDevice.h>
#include <platform/sdi/VirtualCardConfig.h>
#include <platform/sdi/VirtualCardLog.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

using ZnRender::RenderDevice;
using ZnRender::Texture;
using ZnRender::TexturePtr;

const QSize kPage(1920, 1080);
const QSize kLayer(480, 270);
constexpr int kLayers = 10;
constexpr int kDefaultSeconds = 600;

std::atomic<qint64> g_readBacks{0};

// The renderer's device, counting the frames read back (one per frame
// rendered); everything else passes straight through.
class CountingDevice : public RenderDevice {
 public:
  explicit CountingDevice(std::unique_ptr<RenderDevice> inner) : inner_(std::move(inner)) {}
  QString BackendName() const override { return inner_->BackendName(); }
  int MaxTextureSide() const override { return inner_->MaxTextureSide(); }
  bool SoftwareRenderer() const override { return inner_->SoftwareRenderer(); }
  TexturePtr CreateTexture(const QSize& size, ZnRender::TextureUsage usage, bool shared) override {
    return inner_->CreateTexture(size, usage, shared);
  }
  ZnRender::SharedHandle GetSharedHandle(const TexturePtr& texture) override {
    return inner_->GetSharedHandle(texture);
  }
  TexturePtr OpenSharedTexture(ZnRender::SharedHandle handle) override {
    return inner_->OpenSharedTexture(handle);
  }
  bool WriteTexture(Texture* texture, const QImage& image) override {
    return inner_->WriteTexture(texture, image);
  }
  bool WriteTextureRows(Texture* texture, const QImage& rows, int top) override {
    return inner_->WriteTextureRows(texture, rows, top);
  }
  bool CopyTexture(Texture* src, const QRect& srcRect, Texture* dst,
                   const QRect& dstRect) override {
    return inner_->CopyTexture(src, srcRect, dst, dstRect);
  }
  bool ReadBack(Texture* src, QImage* out) override {
    const bool read = inner_->ReadBack(src, out);
    if (read)
      g_readBacks.fetch_add(1);
    return read;
  }
  // Reads of a changed part are the preview's, not frames for the card.
  bool ReadBackRect(Texture* src, const QRect& rect, QImage* out) override {
    return inner_->ReadBackRect(src, rect, out);
  }
  ZnRender::ProgramPtr CreateProgram(const QByteArray& vertexSource, const QByteArray& pixelSource,
                                     QString* error) override {
    return inner_->CreateProgram(vertexSource, pixelSource, error);
  }
  bool BeginScene(Texture* target) override { return inner_->BeginScene(target); }
  void Clear(unsigned int argb) override { inner_->Clear(argb); }
  void SetClip(const QRect& rect) override { inner_->SetClip(rect); }
  void SetProgram(ZnRender::ShaderProgram* program) override { inner_->SetProgram(program); }
  void SetUniform(const char* name, float value) override { inner_->SetUniform(name, value); }
  void SetUniform(const char* name, int value) override { inner_->SetUniform(name, value); }
  void SetUniformMatrix(const char* name, const float rowMajor[16]) override {
    inner_->SetUniformMatrix(name, rowMajor);
  }
  void BindTexture(int unit, Texture* texture, const ZnRender::SamplerState& sampler) override {
    inner_->BindTexture(unit, texture, sampler);
  }
  void DrawQuad(const ZnRender::Vertex vertices[4]) override { inner_->DrawQuad(vertices); }
  void DrawSprite(Texture* texture, const QRectF& targetRect, float opacity) override {
    inner_->DrawSprite(texture, targetRect, opacity);
  }
  void DrawSprites(Texture* texture, const ZnRender::SpriteQuad* quads, int count,
                   ZnRender::SpriteBlend blend) override {
    inner_->DrawSprites(texture, quads, count, blend);
  }
  void DrawLineStrip(const QVector<QPointF>& points, unsigned int argb) override {
    inner_->DrawLineStrip(points, argb);
  }
  void EndScene() override { inner_->EndScene(); }

 private:
  std::unique_ptr<RenderDevice> inner_;
};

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

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

QByteArray loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly))
    return "?";
  const QList<QByteArray> parts = file.readAll().split(' ');
  return parts.mid(0, 3).join(' ');
}

int modeIndex(const QString& text) {
  for (int i = 0; i < DeckLinkDeviceManager::kModeCount; ++i) {
    if (QString::fromLatin1(DeckLinkDeviceManager::Mode(i).text) == text)
      return i;
  }
  return -1;
}

// One mode for the given time, counted from the first frame shown.
bool runMode(ZnCG* page, int mode, int seconds) {
  DeckLinkDeviceManager* manager = DeckLinkDeviceManager::instance();
  SDI_CG_Runner* runner = SDI_CG_Runner::instance();
  ZnSdi::VirtualCardLog& card = ZnSdi::VirtualCardLog::instance();
  manager->SetModeIndex(mode);
  const int fps = manager->GetFrameRate();
  card.Clear();
  const qint64 readBacks0 = g_readBacks.load();
  runner->Start(page);
  // The first frames pay for start-up (textures, shaders).
  if (!ZnBench::spin([&] { return card.FramesShown() >= 1; }, 60000)) {
    std::printf("no frame reached the card\n");
    return false;
  }
  const QByteArray loadBefore = loadAverage();
  const qint64 shown0 = card.FramesShown();
  const qint64 late0 = card.LateFrames();
  qint64 repeated = 0;
  qint64 counted = shown0;  // frame records taken so far
  int deepest = 0;
  const double cpu0 = cpuSeconds();
  QElapsedTimer timer;
  timer.start();
  // Sleeps between looks: a spinning GUI thread would take a CPU.
  while (timer.elapsed() < qint64(seconds) * 1000) {
    QThread::msleep(20);
    QCoreApplication::processEvents();
    deepest = qMax(deepest, manager->QueuedFrames());
    // Records of the frames shown since the last look (the log keeps the
    // latest few thousand, far more than a look's worth).
    const QVector<ZnSdi::VirtualCardLog::FrameRecord> records = card.Frames();
    const qint64 total = card.FramesShown();
    for (qint64 i = qMax<qint64>(0, records.size() - (total - counted)); i < records.size(); ++i)
      repeated += records[int(i)].missedSlots;
    counted = total;
  }
  const double elapsed = timer.nsecsElapsed() / 1e9;
  const double cpu = cpuSeconds() - cpu0;
  const qint64 shown = card.FramesShown() - shown0;
  const qint64 late = card.LateFrames() - late0;
  const qint64 rendered = g_readBacks.load() - readBacks0 - shown0;
  const int queued = manager->QueuedFrames();
  runner->Stop(page);
  // Rendered after the first frame shown, neither shown nor waiting at the
  // end: dropped at the full queue (give or take the one frame on its way).
  const qint64 dropped = qMax<qint64>(0, rendered - shown - queued);
  std::printf(
      "%s (%d/s), %d animated layers, %.1f s: shown %lld (%.2f/s, %.2f%% of the slots), late %lld, "
      "slots repeated %lld, dropped %lld, deepest queue %d of %d, CPU %.1f ms per "
      "frame shown; load average %s before, %s after\n",
      DeckLinkDeviceManager::Mode(mode).text, fps, kLayers, elapsed, shown, shown / elapsed,
      100.0 * shown / (elapsed * fps), late, repeated, dropped, deepest,
      DeckLinkDeviceManager::kMaxQueuedFrames, 1000.0 * cpu / qMax<qint64>(1, shown),
      loadBefore.constData(), loadAverage().constData());
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  bool numeric = false;
  const int seconds = args.isEmpty() ? 0 : args.first().toInt(&numeric);
  if (numeric)
    args.removeFirst();
  if (args.isEmpty())
    args = QStringList{"HD 1080_50p", "HD 1080_60p"};
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  ZnCGEditGlobalSetting::instance()->SetCGFps(50);
  ZnSdi::VirtualCardConfig config;
  config.cards = QStringList{QStringLiteral("Bench card")};
  ZnSdi::VirtualCardConfig::SetOverride(config);
  // Only the renderer's own device counts its frames.
  RenderDevice::SetBackendFactory([]() -> std::unique_ptr<RenderDevice> {
    std::unique_ptr<RenderDevice> inner = ZnRender::GLDevice::Make();
    if (!inner)
      return nullptr;
    return std::make_unique<CountingDevice>(std::move(inner));
  });
  DeckLinkDeviceManager* manager = DeckLinkDeviceManager::instance();
  SDI_CG_Runner* runner = SDI_CG_Runner::instance();
  RenderDevice::SetBackendFactory({});
  std::unique_ptr<ZnCG> page = makePage();
  if (!manager || !runner || !page || !manager->SelectDevice(0)) {
    std::printf("setup failed\n");
    return 1;
  }
  for (const QString& text : qAsConst(args)) {
    const int mode = modeIndex(text);
    if (mode < 0) {
      std::printf("no mode \"%s\"\n", qPrintable(text));
      return 1;
    }
    if (!runMode(page.get(), mode, numeric ? seconds : kDefaultSeconds))
      return 1;
  }
  return 0;
}
