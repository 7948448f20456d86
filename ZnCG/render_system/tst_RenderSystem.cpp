#include "render_system/RenderSystem.h"

#include "SourceItem/ZnCGSingleImage.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "ZnCGItemSelector.h"
#include "ZnCGLog.h"
#include "render_system/RenderView.h"
#include "testsupport/FakeLayer.h"
#include "testsupport/ZnCGTestHelpers.h"

#include <platform/render/GLDevice.h>
#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace ZnCG_NS;
using ZnRender::RenderDevice;

namespace {

const QSize kOutput(64, 48);
const char kFreshChild[] = "ZN_RENDER_FRESH_CHILD";
const QSize kPreview(32, 24);

using ZnCGTest::flatPng;

bool near(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QString rgbaText(QRgb c) {
  return QStringLiteral("(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// Whether another thread cannot get at the layer (its mutex stays taken).
bool lockedElsewhere(ZnCGSubItem* layer) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread other([layer, done] {
    layer->getNormalRect();  // takes the layer mutex
    done->store(true);
  });
  other.detach();
  QElapsedTimer timer;
  timer.start();
  while (!done->load() && timer.elapsed() < 2000)
    QThread::msleep(2);
  return !done->load();
}

}  // namespace

class tst_RenderSystem : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void sleepAfterPass_data();
  void sleepAfterPass();
  void passesArePacedTo17Ms();
  void registrationKeepsOneEntryPerPage();
  void deletedPageLeavesTheCompositor();
  void markingDirtyDoesNotWaitForAPass();
  void previewShowsBackgroundWithoutPages_data();
  void previewShowsBackgroundWithoutPages();
  void previewShowsScaledOutputAndOverlay_data();
  void previewShowsScaledOutputAndOverlay();
  void dragPictureShowsWhileDragging_data();
  void dragPictureShowsWhileDragging();
  void previewOfChangesMatchesWholePreview_data();
  void previewOfChangesMatchesWholePreview();
  void pixelPathHandsOverOnlyWhatChanged();
  void viewDeletedWhileBoundIsSkipped();
  void idleFramesNeitherReadBackNorSignal();
  void idlePageIsNotDrawnUntilItChanges();
  void idlePreviewHandsOverNoFrames_data();
  void idlePreviewHandsOverNoFrames();
  void hiddenLayerLeavesItsMutexFree();
  void resolutionChangeRemakesOutputOnce();
  void outputFilledOnceAsked_data();
  void outputFilledOnceAsked();
  void unaskedOutput_data();
  void unaskedOutput();

 private:
  // The preview path of the test's rows ("textures" or "pixels").
  static void addPaths();
  void usePath();
  // The compositor's next preview frames, read back.
  QImage nextPreviewFrame();
  // The frame the view holds, as pixels.
  QImage shownFrame();
  // Until a pass that began after the call has ended.
  void waitForPasses();
  ZnCG* makePage();
  // A 16 x 16 picture layer of one colour at pos, on top of page.
  static ZnCGSingleImage* addSquare(ZnCG* page, QRgb argb, const QPointF& pos);
  // The host's overlay at the preview size, filled with a premultiplied colour.
  ZnRender::TexturePtr makeOverlay(QRgb premultiplied);
  // Waits until two more passes have ended; false when they did not.
  bool twoPasses();

  RenderSystem* system_ = nullptr;
  RenderView* view_ = nullptr;
  std::unique_ptr<RenderDevice> reader_;
};

void tst_RenderSystem::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kOutput);
  system_ = RenderSystem::Instance();
  QCOMPARE(RenderSystem::Instance(), system_);
  int made = 0;
  RenderDevice::SetBackendFactory([&made] {
    ++made;
    return ZnRender::GLDevice::Make();
  });
  system_->Init();
  system_->Init();
  RenderDevice::SetBackendFactory({});
  // Started once: one device, one thread.
  QCOMPARE(made, 1);
  QVERIFY(system_->IsRunning());
  QCOMPARE(system_->OutputSize(), kOutput);
  // A fresh child must not ask for the output yet: it tests the passes before that.
  if (!qEnvironmentVariableIsSet(kFreshChild))
    QVERIFY(system_->GetTextureHandler());
  reader_ = RenderDevice::Create();
  QVERIFY(reader_);
  view_ = new RenderView;
  view_->resize(kPreview);
  view_->show();
  QVERIFY(QTest::qWaitForWindowExposed(view_));
}

void tst_RenderSystem::cleanupTestCase() {
  system_->ReleaseShowWnd();
  system_->RemoveAllRender();
  system_->Uninit();
  QVERIFY(!system_->IsRunning());
  // Not started again in this process.
  system_->Init();
  QVERIFY(!system_->IsRunning());
  delete view_;
}

void tst_RenderSystem::addPaths() {
  QTest::addColumn<bool>("pixels");
  QTest::newRow("textures") << false;
  QTest::newRow("pixels") << true;
}

void tst_RenderSystem::usePath() {
  QFETCH(bool, pixels);
  system_->SetPreviewPath(pixels ? RenderSystem::PreviewPath::Pixels
                                 : RenderSystem::PreviewPath::Textures);
}

QImage tst_RenderSystem::shownFrame() {
  if (const std::shared_ptr<const QImage> pixels = view_->CurrentPixels())
    return *pixels;
  const ZnRender::TexturePtr frame = view_->CurrentFrame();
  QImage out;
  if (!frame || !reader_->ReadBack(frame.get(), &out))
    return QImage();
  return out;
}

QImage tst_RenderSystem::nextPreviewFrame() {
  // Frames are handed over only when what they show changed, and the pass
  // that shows a change may be one that began before it: once two more
  // passes ended, one that began after the change has posted its frame, if
  // any, and the newest frame delivered shows the change. The view holds the
  // frame it shows, and the compositor never draws into a frame the view
  // holds, so the pixels stay as they were shown.
  if (!twoPasses())
    return QImage();
  QCoreApplication::sendPostedEvents(system_, QEvent::MetaCall);
  return shownFrame();
}

void tst_RenderSystem::waitForPasses() {
  const quint64 start = system_->PassCount();
  QTRY_VERIFY_WITH_TIMEOUT(system_->PassCount() >= start + 2, 10000);
}

ZnCG* tst_RenderSystem::makePage() {
  ZnCG_NS::CG_Common_Info info;
  info.name = QStringLiteral("page");
  return ZnCG::createCg(info);
}

ZnCGSingleImage* tst_RenderSystem::addSquare(ZnCG* page, QRgb argb, const QPointF& pos) {
  auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(CSoureType_Image));
  if (!layer)
    return nullptr;
  layer->SetImage(flatPng(QSize(16, 16), argb));
  layer->setNormalPos(pos);
  return layer;
}

ZnRender::TexturePtr tst_RenderSystem::makeOverlay(QRgb premultiplied) {
  ZnRender::TexturePtr overlay =
      reader_->CreateTexture(kPreview, ZnRender::TextureUsage::Dynamic, true);
  QImage fill(kPreview, QImage::Format_ARGB32_Premultiplied);
  fill.fill(premultiplied);
  return overlay && reader_->WriteTexture(overlay.get(), fill) ? overlay : nullptr;
}

bool tst_RenderSystem::twoPasses() {
  const quint64 start = system_->PassCount();
  return QTest::qWaitFor([&] { return system_->PassCount() >= start + 2; }, 10000);
}

void tst_RenderSystem::sleepAfterPass_data() {
  QTest::addColumn<qint64>("elapsed");
  QTest::addColumn<int>("sleep");
  QTest::newRow("short pass") << qint64(5) << 12;
  QTest::newRow("long pass") << qint64(20) << 0;
  QTest::newRow("exact pass") << qint64(17) << 0;
  QTest::newRow("instant") << qint64(0) << 17;
  QTest::newRow("clock stepped back") << qint64(-3) << 17;
}

void tst_RenderSystem::sleepAfterPass() {
  QFETCH(qint64, elapsed);
  QFETCH(int, sleep);
  QCOMPARE(RenderSystem::SleepAfterPass(elapsed, RenderSystem::kPassIntervalMs), sleep);
}

void tst_RenderSystem::passesArePacedTo17Ms() {
  // Every pass after a change announces itself; keep changing.
  QMutex mutex;
  QVector<qint64> stamps;
  QElapsedTimer clock;
  clock.start();
  QMetaObject::Connection c = connect(
      system_, &RenderSystem::SignalOutputUpdate, system_,
      [&] {
        {
          QMutexLocker lock(&mutex);
          stamps << clock.elapsed();
        }
        system_->SlotDataChanged(CG_Update_Pos);
      },
      Qt::DirectConnection);
  // The frame rate of the output does not change the pace.
  ZnCGGlobalSetting::instance().SetCGFps(50);
  system_->SlotDataChanged(CG_Update_Pos);
  QTest::qWait(700);
  disconnect(c);
  QTest::qWait(50);
  QMutexLocker lock(&mutex);
  QVERIFY2(stamps.size() >= 10, qPrintable(QString::number(stamps.size())));
  QVector<qint64> gaps;
  for (int i = 1; i < stamps.size(); ++i)
    gaps << stamps[i] - stamps[i - 1];
  std::sort(gaps.begin(), gaps.end());
  const qint64 median = gaps[gaps.size() / 2];
  QVERIFY2(median >= 15 && median <= 30, qPrintable(QString::number(median)));
  // Never faster than the interval allows.
  const qint64 span = stamps.last() - stamps.first();
  QVERIFY2(gaps.size() <= span / 16 + 1,
           qPrintable(QStringLiteral("%1 in %2").arg(gaps.size()).arg(span)));
}

void tst_RenderSystem::registrationKeepsOneEntryPerPage() {
  std::unique_ptr<ZnCG> page(makePage());
  std::unique_ptr<ZnCG> other(makePage());
  QVERIFY(page && other);
  system_->AddToRender(nullptr);
  QCOMPARE(system_->RenderCount(), 0);
  system_->AddToRender(page.get());
  system_->AddToRender(page.get());
  QCOMPARE(system_->RenderCount(), 1);
  system_->RemoveRender(other.get());
  QCOMPARE(system_->RenderCount(), 1);
  system_->AddToRender(other.get());
  QCOMPARE(system_->RenderCount(), 2);
  system_->RemoveRender(page.get());
  QCOMPARE(system_->RenderCount(), 1);
  system_->RemoveAllRender();
  QCOMPARE(system_->RenderCount(), 0);
  // Unregistered pages no longer reach the compositor.
  QSignalSpy updates(system_, &RenderSystem::SignalOutputUpdate);
  waitForPasses();  // the one that announces the removals
  updates.clear();
  emit page->signalItemInserted(0, nullptr);
  waitForPasses();
  QCOMPARE(updates.count(), 0);
}

void tst_RenderSystem::deletedPageLeavesTheCompositor() {
  std::unique_ptr<ZnCG> kept(makePage());
  ZnCG* doomed = makePage();
  QVERIFY(kept && doomed);
  system_->AddToRender(doomed);
  system_->AddToRender(kept.get());
  QCOMPARE(system_->RenderCount(), 2);
  // Deleted without RemoveRender: later passes must not reach it.
  delete doomed;
  QCOMPARE(system_->RenderCount(), 1);
  waitForPasses();
  QVERIFY(system_->IsRunning());
  system_->RemoveAllRender();
}

void tst_RenderSystem::markingDirtyDoesNotWaitForAPass() {
  // A layer that holds the pass (and with it the render lock) until let go.
  QSemaphore entered;
  QSemaphore release;
  std::unique_ptr<ZnCG> page(makePage());
  QVERIFY(page);
  auto* layer = new ZnCGTest::FakeLayer(nullptr);
  layer->drawable = false;
  layer->onRefresh = [&] {
    entered.release();
    release.tryAcquire(1, 30000);
  };
  page->insertCGItem(0, layer);
  system_->AddToRender(page.get());
  QVERIFY(entered.tryAcquire(1, 10000));
  std::atomic<bool> marked{false};
  std::thread edit([this, &marked] {
    system_->SlotDataChanged(CG_Update_Pos);
    marked.store(true);
  });
  QTRY_VERIFY_WITH_TIMEOUT(marked.load(), 10000);
  release.release(1000);
  edit.join();
  system_->RemoveRender(page.get());
  layer->onRefresh = nullptr;
}

void tst_RenderSystem::previewShowsBackgroundWithoutPages_data() {
  addPaths();
}

void tst_RenderSystem::previewShowsBackgroundWithoutPages() {
  usePath();
  system_->SetShowWndHandle(view_, kPreview, nullptr);
  QImage frame = nextPreviewFrame();
  QCOMPARE(frame.size(), kPreview);
  QCOMPARE(frame.pixel(3, 3), qRgba(0, 0, 0, 255));  // black before a colour is set
  system_->SetBackgroundColor(QColor(10, 20, 30, 40));
  frame = nextPreviewFrame();
  QCOMPARE(frame.pixel(0, 0), qRgba(10, 20, 30, 255));  // always opaque
  QCOMPARE(frame.pixel(31, 23), qRgba(10, 20, 30, 255));
  // The view draws what it was handed.
  const QImage grabbed = view_->grab().toImage();
  QCOMPARE(QColor(grabbed.pixel(grabbed.width() / 2, grabbed.height() / 2)), QColor(10, 20, 30));
  // A null view only unbinds.
  system_->SetShowWndHandle(nullptr, kPreview, nullptr);
  QSignalSpy shown(view_, &RenderView::frameShown);
  QVERIFY(!shown.wait(100));
  system_->SetBackgroundColor(QColor(0, 0, 0));
}

void tst_RenderSystem::previewShowsScaledOutputAndOverlay_data() {
  addPaths();
}

void tst_RenderSystem::previewShowsScaledOutputAndOverlay() {
  usePath();
  std::unique_ptr<ZnCG> page(makePage());
  QVERIFY(page);
  QVERIFY(addSquare(page.get(), 0xFFFF0000, QPointF(8, 8)));
  // The host's overlay: half-transparent green, premultiplied.
  ZnRender::TexturePtr overlay = makeOverlay(qRgba(0, 128, 0, 128));
  QVERIFY(overlay);
  system_->SetShowWndHandle(view_, kPreview, reader_->GetSharedHandle(overlay));
  system_->AddToRender(page.get());

  QImage frame = nextPreviewFrame();
  // Output 64 x 48 scaled to 32 x 24: the layer covers (4, 4) to (12, 12).
  QVERIFY2(near(frame.pixel(8, 8), qRgba(127, 128, 0, 255)),
           qPrintable(rgbaText(frame.pixel(8, 8))));
  QVERIFY2(near(frame.pixel(20, 20), qRgba(0, 128, 0, 255)),
           qPrintable(rgbaText(frame.pixel(20, 20))));
  // The view shows it upright.
  const QImage grabbed = view_->grab().toImage().scaled(kPreview);
  QVERIFY2(near(grabbed.pixel(8, 8), qRgba(127, 128, 0, 255), 4),
           qPrintable(rgbaText(grabbed.pixel(8, 8))));
  QVERIFY2(near(grabbed.pixel(20, 20), qRgba(0, 128, 0, 255), 4),
           qPrintable(rgbaText(grabbed.pixel(20, 20))));
  // The composed output itself, by its handle.
  ZnRender::TexturePtr output = reader_->OpenSharedTexture(system_->GetTextureHandler());
  QVERIFY(output);
  QImage composed;
  QVERIFY(reader_->ReadBack(output.get(), &composed));
  QCOMPARE(composed.pixel(16, 16), qRgba(255, 0, 0, 255));
  QCOMPARE(composed.pixel(40, 40), 0u);

  // While the page previews, the overlay is hidden.
  page->SetPreView(true, true);
  frame = nextPreviewFrame();
  QVERIFY2(near(frame.pixel(20, 20), qRgba(0, 0, 0, 255)),
           qPrintable(rgbaText(frame.pixel(20, 20))));
  QVERIFY2(near(frame.pixel(8, 8), qRgba(255, 0, 0, 255)), qPrintable(rgbaText(frame.pixel(8, 8))));
  page->SetPreView(false, true);
  system_->RemoveRender(page.get());
  system_->ReleaseShowWnd();
}

void tst_RenderSystem::dragPictureShowsWhileDragging_data() {
  addPaths();
}

void tst_RenderSystem::dragPictureShowsWhileDragging() {
  usePath();
  std::unique_ptr<ZnCG> page(makePage());
  QVERIFY(page);
  auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(CSoureType_Image));
  layer->SetImage(flatPng(QSize(16, 16), 0xFFFFFFFF));
  layer->setNormalPos(QPointF(0, 0));
  page->getSelector()->setSelectItem(layer, true, ZnCGItemSelector::SelectOnly);
  page->updatePickOffset(QPoint(32, 16));
  system_->SetShowWndHandle(view_, kPreview, nullptr);
  system_->AddToRender(page.get());
  system_->SetShowWndDraging(true);
  QImage frame = nextPreviewFrame();
  // The drag picture (white at 0.4, moved to (32, 16)) scaled by one half,
  // over the output; away from its green outline.
  QVERIFY2(near(frame.pixel(20, 12), qRgba(102, 102, 102, 255)),
           qPrintable(rgbaText(frame.pixel(20, 12))));
  QVERIFY2(near(frame.pixel(4, 4), qRgba(255, 255, 255, 255)),
           qPrintable(rgbaText(frame.pixel(4, 4))));
  system_->SetShowWndDraging(false);
  frame = nextPreviewFrame();
  QVERIFY2(near(frame.pixel(20, 12), qRgba(0, 0, 0, 255)),
           qPrintable(rgbaText(frame.pixel(20, 12))));
  system_->RemoveRender(page.get());
  system_->ReleaseShowWnd();
}

void tst_RenderSystem::previewOfChangesMatchesWholePreview_data() {
  addPaths();
}

// Layers moved, the view zoomed and scrolled: each frame the view gets
// shows what a whole preview of the composed output shows, pixel for pixel.
void tst_RenderSystem::previewOfChangesMatchesWholePreview() {
  usePath();
  std::unique_ptr<ZnCG> page(makePage());
  QVERIFY(page);
  ZnCGSingleImage* a = addSquare(page.get(), 0xC0FF0000, QPointF(4, 4));
  ZnCGSingleImage* b = addSquare(page.get(), 0x8000FF00, QPointF(30, 20));
  ZnCGSingleImage* c = addSquare(page.get(), 0xFF0000FF, QPointF(44, 30));
  QVERIFY(a && b && c);
  system_->SetShowWndHandle(view_, kPreview, nullptr);
  system_->AddToRender(page.get());
  ZnRender::TexturePtr output = reader_->OpenSharedTexture(system_->GetTextureHandler());
  ZnRender::TexturePtr whole =
      reader_->CreateTexture(kPreview, ZnRender::TextureUsage::RenderTarget, false);
  QVERIFY(output && whole);
  auto wholePreview = [&](const QSize& canvas, const QPoint& offset) {
    QImage out;
    if (!reader_->BeginScene(whole.get()))
      return out;
    reader_->Clear(0xFF000000);
    reader_->DrawSprite(output.get(),
                        QRectF(-offset.x(), -offset.y(), canvas.width(), canvas.height()), 1.0f);
    reader_->EndScene();
    reader_->ReadBack(whole.get(), &out);
    return out;
  };
  struct Step {
    const char* name;
    std::function<void()> change;
    QSize canvas;
    QPoint offset;
  };
  const QSize zoomed(96, 72);
  const std::vector<Step> steps = {
      {"first", [] {}, kPreview, QPoint()},
      {"one moved", [&] { b->setNormalPos(QPointF(33, 21)); }, kPreview, QPoint()},
      {"two moved",
       [&] {
         a->setNormalPos(QPointF(40, 2));
         c->setNormalPos(QPointF(2, 30));
       },
       kPreview, QPoint()},
      {"zoomed in and scrolled", [] {}, zoomed, QPoint(10, 6)},
      {"moved while zoomed", [&] { b->setNormalPos(QPointF(12, 9)); }, zoomed, QPoint(10, 6)},
      {"scrolled on", [] {}, zoomed, QPoint(40, 30)},
      {"moved out of sight", [&] { a->setNormalPos(QPointF(0, 0)); }, zoomed, QPoint(40, 30)},
  };
  for (const Step& step : steps) {
    step.change();
    system_->SetShowViewport(step.canvas, step.offset);
    const QImage shown = nextPreviewFrame();
    const QImage want = wholePreview(step.canvas, step.offset);
    QVERIFY2(!shown.isNull() && !want.isNull(), step.name);
    QStringList bad;
    for (int y = 0; y < kPreview.height() && bad.size() < 4; ++y) {
      for (int x = 0; x < kPreview.width() && bad.size() < 4; ++x) {
        if (shown.pixel(x, y) != want.pixel(x, y))
          bad << QStringLiteral("%1,%2 %3 want %4")
                     .arg(x)
                     .arg(y)
                     .arg(rgbaText(shown.pixel(x, y)), rgbaText(want.pixel(x, y)));
      }
    }
    QVERIFY2(bad.isEmpty(), qPrintable(QString::fromLatin1(step.name) + ": " + bad.join("; ")));
  }
  system_->RemoveRender(page.get());
  system_->ReleaseShowWnd();
}

// A layer that moves a little changes a little of the view: only that is
// read back and painted again.
void tst_RenderSystem::pixelPathHandsOverOnlyWhatChanged() {
  system_->SetPreviewPath(RenderSystem::PreviewPath::Pixels);
  std::unique_ptr<ZnCG> page(makePage());
  QVERIFY(page);
  ZnCGSingleImage* layer = addSquare(page.get(), 0xFFFF0000, QPointF(4, 4));
  QVERIFY(layer);
  system_->SetShowWndHandle(view_, kPreview, nullptr);
  system_->AddToRender(page.get());
  QVERIFY(!nextPreviewFrame().isNull());
  QCOMPARE(view_->ChangedLast(), QRegion(QRect(QPoint(0, 0), kPreview)));
  const int frames = view_->FrameCount();
  layer->setNormalPos(QPointF(6, 4));
  const QImage frame = nextPreviewFrame();
  QCOMPARE(view_->FrameCount(), frames + 1);
  // The square at (4, 4) and (6, 4), 16 x 16, is (2, 2) to (11, 10) at half
  // size; a few pixels around it blend with it.
  const QRect changed = view_->ChangedLast().boundingRect();
  QVERIFY2(QRect(0, 0, 16, 15).contains(changed),
           qPrintable(QStringLiteral("%1,%2 %3x%4")
                          .arg(changed.x())
                          .arg(changed.y())
                          .arg(changed.width())
                          .arg(changed.height())));
  QVERIFY(changed.contains(QRect(2, 2, 9, 8)));
  QVERIFY2(near(frame.pixel(10, 6), qRgba(255, 0, 0, 255)), qPrintable(rgbaText(frame.pixel(10, 6))));
  QCOMPARE(frame.pixel(2, 6), qRgba(0, 0, 0, 255));
  system_->RemoveRender(page.get());
  system_->ReleaseShowWnd();
}

void tst_RenderSystem::viewDeletedWhileBoundIsSkipped() {
  auto* view = new RenderView;
  view->resize(kPreview);
  system_->SetShowWndHandle(view, kPreview, nullptr);
  QSignalSpy shown(view, &RenderView::frameShown);
  QVERIFY(shown.wait(2000));
  // The host forgot to unbind: frames still on their way must not reach it.
  delete view;
  QTest::qWait(100);
  system_->ReleaseShowWnd();
  QTest::qWait(50);
  QVERIFY(system_->IsRunning());
}

void tst_RenderSystem::idleFramesNeitherReadBackNorSignal() {
  ZnRender::RecordingDevice* device = nullptr;
  RenderDevice::SetBackendFactory([&device] {
    auto made = std::make_unique<ZnRender::RecordingDevice>();
    device = made.get();
    return made;
  });
  std::unique_ptr<ZnCG> page(makePage());
  RenderDevice::SetBackendFactory({});
  QVERIFY(page && device);
  ZnCGSubItem* layer = page->AddCGItem(CSoureType_Image);
  QVERIFY(layer);
  QSignalSpy changed(page.get(), &ZnCG::signalDataChanged);
  QSignalSpy ticks(page.get(), &ZnCG::signalPreviewTick);
  page->ProcessCore(1000);  // the insertion is announced once
  QCOMPARE(device->CountCalls("ReadBack"), 1);
  QCOMPARE(changed.count(), 1);
  device->ClearLog();
  changed.clear();
  for (int i = 0; i < 3; ++i)
    page->ProcessCore(1000 + 17 * i);
  QCOMPARE(device->CountCalls("ReadBack"), 0);
  QCOMPARE(changed.count(), 0);
  QCOMPARE(ticks.count(), 0);
  // A tick change is read back and announced by the next frame only.
  page->SetCurTick(500);
  QCOMPARE(changed.count(), 0);
  page->ProcessCore(2000);
  QCOMPARE(device->CountCalls("ReadBack"), 1);
  QCOMPARE(changed.count(), 1);
  QVERIFY(changed.first().first().value<CG_Update_Level>() & CG_Update_Tick);
  QCOMPARE(ticks.count(), 1);
  QCOMPARE(ticks.first().first().toLongLong(), 500LL);
}

void tst_RenderSystem::idlePageIsNotDrawnUntilItChanges() {
  std::unique_ptr<ZnCG> page(makePage());
  QVERIFY(page);
  ZnCGSingleImage* layer = addSquare(page.get(), 0xFFFF0000, QPointF(0, 0));
  QVERIFY(layer);
  ZnRender::TexturePtr pageOutput = reader_->OpenSharedTexture(page->getSharedD3dHandle());
  ZnRender::TexturePtr output = reader_->OpenSharedTexture(system_->GetTextureHandler());
  QVERIFY(pageOutput && output);
  system_->AddToRender(page.get());
  // Once the page is drawn, passes go by without writing either texture.
  auto idleOverTwoPasses = [&] {
    const quint64 pageVersion = pageOutput->Version();
    const quint64 outputVersion = output->Version();
    return twoPasses() && pageOutput->Version() == pageVersion &&
           output->Version() == outputVersion;
  };
  QTRY_VERIFY_WITH_TIMEOUT(idleOverTwoPasses(), 20000);
  QImage composed;
  QVERIFY(reader_->ReadBack(output.get(), &composed));
  QCOMPARE(composed.pixel(8, 8), qRgba(255, 0, 0, 255));

  // Busy again: the new picture reaches the output and the shown image.
  const quint64 before = output->Version();
  layer->SetImage(flatPng(QSize(16, 16), 0xFF0000FF));
  QTRY_VERIFY_WITH_TIMEOUT(output->Version() != before, 10000);
  QTRY_VERIFY_WITH_TIMEOUT(idleOverTwoPasses(), 20000);
  QVERIFY(reader_->ReadBack(output.get(), &composed));
  QCOMPARE(composed.pixel(8, 8), qRgba(0, 0, 255, 255));
  const QImage shown = page->CreateShowImage();
  QCOMPARE(shown.size(), kOutput);
  QCOMPARE(shown.pixel(8, 8), qRgba(0, 0, 255, 255));
  QCOMPARE(shown.pixel(30, 30), 0u);
  system_->RemoveRender(page.get());
}

void tst_RenderSystem::idlePreviewHandsOverNoFrames_data() {
  addPaths();
}

void tst_RenderSystem::idlePreviewHandsOverNoFrames() {
  usePath();
  std::unique_ptr<ZnCG> page(makePage());
  QVERIFY(page);
  ZnCGSingleImage* layer = addSquare(page.get(), 0xFFFF0000, QPointF(0, 0));
  QVERIFY(layer);
  ZnRender::TexturePtr overlay = makeOverlay(0);
  QVERIFY(overlay);
  system_->SetShowWndHandle(view_, kPreview, reader_->GetSharedHandle(overlay));
  system_->AddToRender(page.get());
  auto framesOverTwoPasses = [&] {
    const int frames = view_->FrameCount();
    twoPasses();
    QCoreApplication::sendPostedEvents(system_, QEvent::MetaCall);
    return view_->FrameCount() - frames;
  };
  // Settled: passes go by and the view keeps the frame it has.
  QTRY_COMPARE_WITH_TIMEOUT(framesOverTwoPasses(), 0, 20000);
  const QImage shown = shownFrame();
  QCOMPARE(shown.pixel(4, 4), qRgba(255, 0, 0, 255));

  // Whatever the preview shows brings a new frame when it changes: the
  // page, the host's overlay, the background.
  layer->SetImage(flatPng(QSize(16, 16), 0xFF0000FF));
  QImage frame = nextPreviewFrame();
  QVERIFY2(near(frame.pixel(4, 4), qRgba(0, 0, 255, 255)), qPrintable(rgbaText(frame.pixel(4, 4))));
  QTRY_COMPARE_WITH_TIMEOUT(framesOverTwoPasses(), 0, 20000);
  QImage green(kPreview, QImage::Format_ARGB32_Premultiplied);
  green.fill(qRgba(0, 255, 0, 255));
  QVERIFY(reader_->WriteTexture(overlay.get(), green));
  frame = nextPreviewFrame();
  QVERIFY2(near(frame.pixel(20, 20), qRgba(0, 255, 0, 255)),
           qPrintable(rgbaText(frame.pixel(20, 20))));
  QTRY_COMPARE_WITH_TIMEOUT(framesOverTwoPasses(), 0, 20000);
  const int framesBefore = view_->FrameCount();
  system_->SetBackgroundColor(QColor(1, 2, 3));
  QVERIFY(!nextPreviewFrame().isNull());
  QVERIFY(view_->FrameCount() > framesBefore);
  system_->SetBackgroundColor(QColor(0, 0, 0));
  system_->RemoveRender(page.get());
  system_->ReleaseShowWnd();
}

void tst_RenderSystem::hiddenLayerLeavesItsMutexFree() {
  std::unique_ptr<ZnCG> page(makePage());
  QVERIFY(page);
  auto* hidden = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(CSoureType_Image));
  auto* shown = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(CSoureType_Image));
  hidden->SetImage(flatPng(QSize(8, 8), 0xFF00FF00));
  shown->SetImage(flatPng(QSize(8, 8), 0xFFFF0000));
  shown->setNormalPos(QPointF(20, 0));
  hidden->SetShowModel(SubItemHide);
  page->ProcessCartoon();
  QVERIFY(!lockedElsewhere(hidden));
  QVERIFY(!lockedElsewhere(shown));
  const QImage image = page->CreateShowImage();
  QCOMPARE(image.size(), kOutput);
  QCOMPARE(image.pixel(2, 2), 0u);
  QCOMPARE(image.pixel(22, 2), qRgba(255, 0, 0, 255));
}

void tst_RenderSystem::resolutionChangeRemakesOutputOnce() {
  std::unique_ptr<ZnCG> oldPage(makePage());
  QVERIFY(oldPage);
  QSignalSpy reset(system_, &RenderSystem::SignalTextureReset);
  void* before = system_->GetTextureHandler();
  system_->SlotResoultionChanged(kOutput);
  QCOMPARE(reset.count(), 0);
  QCOMPARE(system_->GetTextureHandler(), before);
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(80, 60));
  QCOMPARE(reset.count(), 1);
  QCOMPARE(system_->OutputSize(), QSize(80, 60));
  QVERIFY(system_->GetTextureHandler());
  QVERIFY(system_->GetTextureHandler() != before);
  ZnRender::TexturePtr output = reader_->OpenSharedTexture(system_->GetTextureHandler());
  QVERIFY(output);
  QCOMPARE(output->Size(), QSize(80, 60));
  // A page made at the old size keeps its textures and cannot be composed.
  system_->AddToRender(oldPage.get());
  QCOMPARE(system_->RenderCount(), 0);
  ZnCGLog::Flush();
  QByteArray log;
  for (const QFileInfo& f :
       QDir(qEnvironmentVariable("ZNCG_APP_DIR") + "/log").entryInfoList(QDir::Files)) {
    QFile file(f.absoluteFilePath());
    if (file.open(QIODevice::ReadOnly))
      log += file.readAll();
  }
  QVERIFY2(log.contains("CreateTexture cg shared texture failed! size =80*60,error code ="),
           log.right(300));
  std::unique_ptr<ZnCG> newPage(makePage());
  system_->AddToRender(newPage.get());
  QCOMPARE(system_->RenderCount(), 1);
  system_->RemoveAllRender();
}

void tst_RenderSystem::outputFilledOnceAsked_data() {
  QTest::addColumn<int>("pages");
  QTest::newRow("one page") << 1;
  QTest::newRow("two pages") << 2;
}

// Until someone asks for the output's handle no pass copies into it: the
// preview must show the pages all the same, and the output must hold them
// from the pass after the ask. In a fresh process, where nobody asked yet.
void tst_RenderSystem::outputFilledOnceAsked() {
  if (qEnvironmentVariableIsSet(kFreshChild))
    QSKIP("the child runs unaskedOutput");
  QTemporaryDir appDir;
  QVERIFY(appDir.isValid());
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kFreshChild, "1");
  env.insert("ZNCG_APP_DIR", appDir.path());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("unaskedOutput:") + QTest::currentDataTag()});
  QVERIFY(child.waitForFinished(120000));
  QVERIFY2(child.exitCode() == 0, child.readAll().right(2000).constData());
}

void tst_RenderSystem::unaskedOutput_data() {
  outputFilledOnceAsked_data();
}

void tst_RenderSystem::unaskedOutput() {
  if (!qEnvironmentVariableIsSet(kFreshChild))
    QSKIP("runs only as the child of outputFilledOnceAsked");
  QFETCH(int, pages);
  std::unique_ptr<ZnCG> red(makePage());
  std::unique_ptr<ZnCG> blue(makePage());
  QVERIFY(red && blue);
  QVERIFY(addSquare(red.get(), 0xFFFF0000, QPointF(8, 8)));
  QVERIFY(addSquare(blue.get(), 0xFF0000FF, QPointF(40, 24)));
  system_->SetShowWndHandle(view_, kPreview, nullptr);
  system_->AddToRender(red.get());
  if (pages == 2)
    system_->AddToRender(blue.get());
  QCOMPARE(system_->RenderCount(), pages);
  const QRgb blueShown = pages == 2 ? qRgba(0, 0, 255, 255) : qRgba(0, 0, 0, 255);

  // Output 64 x 48 scaled to 32 x 24 over black.
  const QImage frame = nextPreviewFrame();
  QVERIFY2(near(frame.pixel(8, 8), qRgba(255, 0, 0, 255)), qPrintable(rgbaText(frame.pixel(8, 8))));
  QVERIFY2(near(frame.pixel(24, 16), blueShown), qPrintable(rgbaText(frame.pixel(24, 16))));

  ZnRender::TexturePtr output = reader_->OpenSharedTexture(system_->GetTextureHandler());
  QVERIFY(output);
  QVERIFY(twoPasses());
  QImage composed;
  QVERIFY(reader_->ReadBack(output.get(), &composed));
  QCOMPARE(composed.pixel(16, 16), qRgba(255, 0, 0, 255));
  QCOMPARE(composed.pixel(48, 32), pages == 2 ? qRgba(0, 0, 255, 255) : 0u);
  system_->RemoveAllRender();
  system_->ReleaseShowWnd();
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_RenderSystem test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_RenderSystem.moc"
