// The compositor under a stream of pages added, changed and removed while it
// runs, with a preview view bound, rebound and resized, and the program
// ending the way the editor does: its pages deleted, the compositor still
// running, process-wide objects going with the application object. A few
// seconds by default; ZN_STRESS_SECONDS sets the time (the sanitizer runs
// use minutes). Failures show as a hang, a crash (also at exit) or a
// sanitizer report.
#include "render_system/RenderSystem.h"

#include "SourceItem/ZnCGSingleImage.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "render_system/RenderView.h"
#include "testsupport/ZnCGTestHelpers.h"

#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>
#include <vector>

using namespace ZnCG_NS;

namespace {

const QSize kOutput(128, 72);
constexpr int kMaxPages = 6;
constexpr int kDefaultSeconds = 5;
// However slow the machine, enough steps for every kind of change.
constexpr int kMinSteps = 200;

int stressSeconds() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("ZN_STRESS_SECONDS", &ok);
  return ok && seconds > 0 ? seconds : kDefaultSeconds;
}

}  // namespace

class tst_RenderSystemStress : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void pagesComeChangeAndGo();

 private:
  void addPage();
  void changePage(ZnCG* page);
  void removePage(size_t index);
  void moveView();

  QRandomGenerator random_{20240917};
  RenderSystem* system_ = nullptr;
  std::unique_ptr<RenderView> view_;
  std::vector<std::unique_ptr<ZnCG>> pages_;
  qint64 made_ = 0;
};

void tst_RenderSystemStress::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kOutput);
  system_ = RenderSystem::Instance();
  system_->Init();
  QVERIFY(system_->IsRunning());
  QVERIFY(system_->GetTextureHandler());
  view_ = std::make_unique<RenderView>();
  view_->resize(64, 36);
  view_->show();
  QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
  system_->SetShowWndHandle(view_.get(), view_->size(), nullptr);
}

void tst_RenderSystemStress::addPage() {
  ZnCG_NS::CG_Common_Info info;
  info.name = QStringLiteral("stress %1").arg(++made_);
  std::unique_ptr<ZnCG> page(ZnCG::createCg(info));
  QVERIFY(page);
  const int layers = 1 + random_.bounded(4);
  for (int i = 0; i < layers; ++i) {
    auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(CSoureType_Image));
    QVERIFY(layer);
    layer->SetImage(ZnCGTest::flatPng(QSize(8 + random_.bounded(24), 8 + random_.bounded(24)),
                        0xFF000000 | random_.generate()));
    layer->setNormalPos(QPointF(random_.bounded(kOutput.width()), random_.bounded(kOutput.height())));
  }
  system_->AddToRender(page.get());
  pages_.push_back(std::move(page));
}

void tst_RenderSystemStress::changePage(ZnCG* page) {
  const QList<ZnCGSubItem*> layers = page->GetItemList();
  switch (random_.bounded(6)) {
    case 0:
      if (!layers.isEmpty())
        layers[random_.bounded(layers.size())]->setNormalPos(
            QPointF(random_.bounded(kOutput.width()), random_.bounded(kOutput.height())));
      break;
    case 1:
      page->SetCurTick(random_.bounded(5000));
      break;
    case 2:
      page->SetPreView(random_.bounded(2) == 0, true);
      break;
    case 3:
      if (!layers.isEmpty())
        page->SetLayerShowFlag(random_.bounded(layers.size()),
                               SubItemShowModel(random_.bounded(2)));
      break;
    case 4:
      if (layers.size() > 1)
        page->DelCGItem(layers.first());
      break;
    default:
      if (auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(CSoureType_Image)))
        layer->SetImage(ZnCGTest::flatPng(QSize(12, 12), 0xFF000000 | random_.generate()));
      break;
  }
}

void tst_RenderSystemStress::removePage(size_t index) {
  // Half leave the compositor first, half by being deleted while on it.
  if (random_.bounded(2) == 0)
    system_->RemoveRender(pages_[index].get());
  pages_.erase(pages_.begin() + std::ptrdiff_t(index));
}

void tst_RenderSystemStress::moveView() {
  switch (random_.bounded(3)) {
    case 0:
      view_->resize(32 + random_.bounded(64), 18 + random_.bounded(36));
      system_->ResizeShowWnd(view_->size());
      break;
    case 1:
      system_->ReleaseShowWnd();
      system_->SetShowWndHandle(view_.get(), view_->size(), nullptr);
      break;
    default:
      system_->SetShowWndDraging(random_.bounded(2) == 0);
      break;
  }
}

void tst_RenderSystemStress::pagesComeChangeAndGo() {
  const qint64 runMs = qint64(stressSeconds()) * 1000;
  QElapsedTimer timer;
  timer.start();
  quint64 passes = system_->PassCount();
  QElapsedTimer sincePass;
  sincePass.start();
  int steps = 0;
  for (; steps < kMinSteps || timer.elapsed() < runMs; ++steps) {
    const int action = random_.bounded(10);
    if (pages_.empty() || (action < 2 && pages_.size() < kMaxPages))
      addPage();
    else if (action < 3)
      removePage(size_t(random_.bounded(int(pages_.size()))));
    else if (action < 4)
      moveView();
    else
      changePage(pages_[size_t(random_.bounded(int(pages_.size())))].get());
    // Frames arrive on this thread; some of them are taken.
    QTest::qWait(random_.bounded(3));
    if (system_->PassCount() != passes) {
      passes = system_->PassCount();
      sincePass.restart();
    }
    // The compositor keeps passing while the pages change under it.
    QVERIFY2(sincePass.elapsed() < 10000, "no compositor pass for 10 s");
  }
  qInfo("%d steps in %lld ms: %lld pages made, %llu compositor passes, %d preview frames", steps,
        timer.elapsed(), made_, system_->PassCount(), view_->FrameCount());
  QVERIFY(made_ > 1);
  QVERIFY(view_->FrameCount() > 0);
  // As the editor's main window ends: the pages go, the canvas lets go of
  // the view and goes; the compositor runs on until the application object
  // goes, taking the process-wide objects with it.
  pages_.clear();
  system_->ReleaseShowWnd();
  view_.reset();
}

int main(int argc, char** argv) {
  // A long run must not be cut by the test library's limit per function.
  if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
    qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((stressSeconds() + 300) * 1000));
  QApplication app(argc, argv);
  tst_RenderSystemStress test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_RenderSystemStress.moc"
