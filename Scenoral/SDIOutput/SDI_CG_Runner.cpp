#include "SDI_CG_Runner.h"

#include "DeckLinkDeviceManager.h"
#include "Dump/ZnLog.h"
#include "SdiFramePacer.h"
#include "SdiVideoFrame.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>

#include <QMutexLocker>
#include <QRectF>

#include <memory>

namespace {

const char* const kModeRefusedText = "发布失败,当前输出卡不支持选定的分辨率或帧率!";
// The run ended or the card took nothing: the page is off air again.
const char* const kOutputFailedText = "SDI输出失败,当前CG页已停止输出!";

constexpr unsigned int kOpaqueWhite = 0xFFFFFFFF;
// Frames waiting at the card plus those in flight: a read-back picture is
// written again only once its frame is gone.
constexpr size_t kReadBackPictures = DeckLinkDeviceManager::kMaxQueuedFrames + 3;

void showText(const char* text) {
  ZnMsgDlg dialog(QString::fromUtf8(text), 0);
  dialog.exec();
}

}  // namespace

SDI_CG_Runner::SDI_CG_Runner() : QThread(nullptr) {
  // Made first, so it is destroyed after the renderer.
  manager_ = DeckLinkDeviceManager::instance();
  // Set once, while no output runs: the card took nothing for a while.
  manager_->SetFailureHandler([this] {
    quint64 run = 0;
    {
      QMutexLocker lock(&mutex_);
      run = run_;
    }
    reportFailure(run);
  });
  device_ = ZnRender::RenderDevice::Create();
  if (!device_)
    ZN_LOG_ERROR("creat device failed!");
  readBacks_.resize(kReadBackPictures);
}

SDI_CG_Runner::~SDI_CG_Runner() {
  if (playing_) {
    StopRender();
    if (manager_)
      manager_->StopPush();
  }
  if (manager_)
    manager_->SetFailureHandler(nullptr);
  ReleaseSurfaces();
  device_.reset();
}

void SDI_CG_Runner::Start(ZnCG* page) {
  if (!page || !manager_)
    return;
  StopRender();
  if (!manager_->StartPush()) {
    showText(kModeRefusedText);
    return;
  }
  int lostLayers = 0;
  const QJsonObject snapshot = page->CGInfo2Json(lostLayers, true);
  if (ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance())
    pageFps_ = settings->GetCGFps();
  {
    QMutexLocker lock(&mutex_);
    current_ = page;
    playing_ = true;
    snapshot_ = snapshot;
    outputSize_ = manager_->GetVideoSize();
    ++run_;
  }
  // A page closed while on air takes the output with it.
  currentGone_ = connect(page, &QObject::destroyed, this, [this] {
    StopRender();
    manager_->StopPush();
  });
  page->SetSend(ZnCG_NS::SendOnAirSdi);
  start();
}

void SDI_CG_Runner::Stop(ZnCG* page) {
  if (!page || page != GetCurrentCG())
    return;
  StopRender();
  manager_->StopPush();
}

ZnCG* SDI_CG_Runner::GetCurrentCG() {
  QMutexLocker lock(&mutex_);
  return playing_ ? current_.data() : nullptr;
}

void SDI_CG_Runner::StopRender() {
  if (isRunning()) {
    requestInterruption();
    wait();
  }
  QPointer<ZnCG> page;
  {
    QMutexLocker lock(&mutex_);
    if (!playing_)
      return;
    page = current_;
    current_ = nullptr;
    playing_ = false;
  }
  disconnect(currentGone_);
  // Outside the lock: the change is announced.
  if (page)
    page->SetSend(ZnCG_NS::SendNone);
}

void SDI_CG_Runner::reportFailure(quint64 run) {
  QMetaObject::invokeMethod(
      this, [this, run] { onFailure(run); }, Qt::QueuedConnection);
}

void SDI_CG_Runner::onFailure(quint64 run) {
  {
    QMutexLocker lock(&mutex_);
    if (run != run_ || !playing_)
      return;
  }
  ZN_LOG_ERROR("SDI output failed, the page leaves the output");
  StopRender();
  manager_->StopPush();
  showText(kOutputFailedText);
}

bool SDI_CG_Runner::InitD3DSize() {
  outputTarget_ = device_->CreateTexture(outputSize_, ZnRender::TextureUsage::RenderTarget, false);
  if (!outputTarget_) {
    ZN_LOG_ERROR("creat render target failed!");
    return false;
  }
  surfaceSize_ = outputSize_;
  return true;
}

void SDI_CG_Runner::ReleaseSurfaces() {
  outputTarget_.reset();
  pageTarget_.reset();
  for (QImage& picture : readBacks_)
    picture = QImage();
  surfaceSize_ = QSize(-1, -1);
}

QImage* SDI_CG_Runner::nextReadBack() {
  QImage* picture = &readBacks_[nextReadBack_];
  nextReadBack_ = (nextReadBack_ + 1) % readBacks_.size();
  // Still held by a queued frame: take a fresh one rather than copy it.
  if (!picture->isDetached())
    *picture = QImage();
  return picture;
}

void SDI_CG_Runner::renderFrame(ZnCG* page, qint64 tickMs) {
  if (!page->RenderFrame(pageTarget_.get(), tickMs))
    return;
  if (!device_->BeginScene(outputTarget_.get()))
    return;
  device_->Clear(kOpaqueWhite);
  // Stretched to the whole frame, each direction on its own.
  device_->DrawSprite(pageTarget_.get(), QRectF(QPointF(0, 0), QSizeF(surfaceSize_)), 1.0f);
  device_->EndScene();
  QImage* picture = nextReadBack();
  if (!device_->ReadBack(outputTarget_.get(), picture))
    return;
  auto* frame = new SdiVideoFrame;
  frame->Adopt(*picture);
  manager_->PushFrame(frame);
}

void SDI_CG_Runner::run() {
  if (isInterruptionRequested())
    return;
  QJsonObject snapshot;
  quint64 run = 0;
  {
    QMutexLocker lock(&mutex_);
    snapshot = snapshot_;
    run = run_;
  }
  if (!device_) {
    reportFailure(run);
    return;
  }
  ZnCG_NS::CG_Common_Info info;
  info.index = kPageIndex;
  info.frameRate = pageFps_;
  info.name = QStringLiteral("SDI_CG");
  std::unique_ptr<ZnCG> page(ZnCG::createCg(info));
  if (!page) {
    ZN_LOG_ERROR("create sdi page failed!");
    reportFailure(run);
    return;
  }
  page->JsonToCGObject(snapshot, true);
  const QSize pageSize = page->getCGResolution();
  if (!pageTarget_ || pageTarget_->Size() != pageSize)
    pageTarget_ = device_->CreateTexture(pageSize, ZnRender::TextureUsage::RenderTarget, false);
  if (outputSize_ != surfaceSize_)
    InitD3DSize();
  if (!pageTarget_ || !outputTarget_) {
    if (!pageTarget_)
      ZN_LOG_ERROR("create cg texture failed!");
    reportFailure(run);
    return;
  }
  page->SetCurTick(0);
  page->SetPreView(true, true);
  // Each frame shows the page at its own slot's time, whenever it is made.
  SdiFramePacer pacer(manager_->Clock(), manager_->GetFrameRate());
  while (!isInterruptionRequested()) {
    const qint64 frame = pacer.NextFrame();
    if (isInterruptionRequested())
      break;
    renderFrame(page.get(), pacer.TimeMs(frame));
  }
  page->SetPreView(false, true);
}
