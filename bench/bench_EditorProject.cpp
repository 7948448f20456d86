// The editor's project commands on a 20-page project holding 200 MB of
// pictures: save and open through the main window (ZnOnair_Studio), against
// the engine's own container save and load of the same pages in the same
// run; the ratio is the editor's overhead. Then the time from starting the
// built program with a small project to its main window on screen.
#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "testsupport/XDesktop.h"

#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/resource_pool/ResourcePool.h>
#include <ZnCG/resource_pool/TemplateContainer.h>
#include <platform/AppDir.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using ZnCG_NS::ResourcePool;

namespace {

constexpr int kPages = 20;
constexpr int kPicturesPerPage = 2;
constexpr int kDistinctPictures = 4;
const QSize kPictureSize(1280, 1000);  // noise: about 5 MB as PNG
const QSize kPageSize(1920, 1080);
constexpr int kRounds = 3;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

QByteArray noisePng(quint32 seed) {
  QImage image(kPictureSize, QImage::Format_ARGB32);
  QRandomGenerator gen(seed);
  for (int y = 0; y < image.height(); ++y)
    gen.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QList<ZnCG*> openPages() {
  QList<ZnCG*> pages;
  for (const CGInfo& info : ZnCGManager::instance()->GetCGInfoList())
    pages << info.cg;
  return pages;
}

// The engine alone: the pages' JSON and their marked media into a container.
bool engineSave(const QList<ZnCG*>& pages, const QString& path) {
  ResourcePool* pool = ResourcePool::Instance();
  pool->StartProcedure();
  QJsonArray array;
  for (ZnCG* page : pages) {
    int err = 0;
    array.append(page->CGInfo2Json(err, true));
  }
  const QList<QByteArray> chunks = pool->SerializationAdvance(false);
  pool->StopProcedure();
  const QJsonObject document{{"cmd", "init"},
                             {"CG_Size", pages.size()},
                             {"width", kPageSize.width()},
                             {"height", kPageSize.height()},
                             {"fps", 25},
                             {"version", "bench"},
                             {"CGS", array}};
  return ZnCG_NS::TemplateContainer::Save(path, kPageSize.width(), kPageSize.height(), pages.size(),
                                          QJsonDocument(document).toBinaryData(), chunks);
}

// The pages the engine alone loaded last; like the editor's open project
// they stay until the next load replaces them.
std::vector<std::unique_ptr<ZnCG>> g_enginePages;

// The engine alone: the previous pages go, media into the pool, then the
// pages from the document.
int engineLoad(const QString& path) {
  g_enginePages.clear();
  ResourcePool::Instance()->CleanResource();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  ResourcePool* pool = ResourcePool::Instance();
  const QJsonObject document =
      QJsonDocument::fromBinaryData(pool->GetResourceJson(&file), QJsonDocument::Validate).object();
  if (!pool->AddResource(&file))
    return -1;
  std::vector<std::unique_ptr<ZnCG>>& pages = g_enginePages;
  int index = 1000;
  for (const QJsonValue& value : document.value("CGS").toArray()) {
    std::unique_ptr<ZnCG> page(ZnCG::createCg({index++, 25, QString()}));
    if (!page)
      return -1;
    page->JsonToCGObject(value.toObject());
    pages.push_back(std::move(page));
  }
  return int(pages.size());
}

double elapsedMs(const QElapsedTimer& timer) {
  return double(timer.nsecsElapsed()) / 1e6;
}

// From starting the program to its main window mapped (its minimum width
// is 1280), on a display of its own.
double startToWindowMs(const QString& project) {
  XDesktop::PrivateDisplay display;
  if (display.name().isEmpty())
    return -1;
  QProcess editor;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display.name());
  env.insert("TMPDIR", ZnPlatform::AppDir());
  editor.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  editor.start(QString::fromLocal8Bit(qgetenv("ZN_DATA_DIR")) + "/Scenoral", {project});
  if (!editor.waitForStarted(60000))
    return -1;
  double shownMs = -1;
  bool loginDeclined = false;
  while (timer.elapsed() < 120000 && editor.state() == QProcess::Running) {
    // The cloud login offered after the splash is closed at once, at the
    // right end of its title bar.
    for (const XDesktop::Window& w : XDesktop::findWindows(
             display.name(), QStringLiteral("登录ScenoralTarvo版"), editor.processId())) {
      if (!loginDeclined)
        loginDeclined = XDesktop::click(display.name(), QPoint(w.geometry.right() - 23,
                                                               w.geometry.top() + 16));
    }
    for (const XDesktop::Window& w :
         XDesktop::findWindows(display.name(), "Scenoral", editor.processId())) {
      if (w.geometry.width() >= 1280)
        shownMs = elapsedMs(timer);
    }
    if (shownMs >= 0)
      break;
    QThread::msleep(5);
  }
  editor.terminate();
  editor.waitForFinished(30000);
  return shownMs;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir({"zncg.db", "hlsl", "ZnCGImageEngine"});
  const QString dir = ZnPlatform::AppDir();

  ZnOnair_Studio window;
  window.SetProjectInfo(ProjectInfo{kPageSize, "bench", 25});
  std::vector<QByteArray> pictures;
  for (int i = 0; i < kDistinctPictures; ++i)
    pictures.push_back(noisePng(quint32(i + 1)));
  qint64 mediaBytes = 0;
  for (int p = 0; p < kPages; ++p) {
    const CGInfo info = window.CreateCGInfo();
    if (!info.cg) {
      std::fprintf(stderr, "page %d could not be made\n", p);
      return 1;
    }
    for (int k = 0; k < kPicturesPerPage; ++k) {
      auto* layer = qobject_cast<ZnCGSingleImage*>(info.cg->AddCGItem(ZnCG_NS::CSoureType_Image));
      const QByteArray& png = pictures[size_t((p * kPicturesPerPage + k) % kDistinctPictures)];
      layer->SetImage({QString("picture%1_%2.png").arg(p).arg(k), png, "png"});
      // Shown small: the page's thumbnail (a full-size PNG of the page, kept
      // in the document) of a page full of noise would not fit the document.
      layer->setNormalRect(QRectF(40 + 100 * k, 40, 64, 50), false);
      mediaBytes += png.size();
    }
  }
  std::printf("project: %d pages, %d pictures, %.1f MB of media\n", kPages,
              kPages * kPicturesPerPage, double(mediaBytes) / (1024 * 1024));

  const QString editorFile = dir + "/editor.zn";
  const QString engineFile = dir + "/engine.zn";
  std::vector<double> editorSave, engineSaveMs, editorOpen, engineOpen;
  for (int round = 0; round < kRounds; ++round) {
    QString error;
    QElapsedTimer t;
    const QList<ZnCG*> pages = openPages();
    t.start();
    if (!engineSave(pages, engineFile)) {
      std::fprintf(stderr, "engine save failed\n");
      return 1;
    }
    engineSaveMs.push_back(elapsedMs(t));
    t.restart();
    if (!window.SaveCGFile(editorFile, error)) {
      std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
      return 1;
    }
    editorSave.push_back(elapsedMs(t));

    t.restart();
    if (engineLoad(engineFile) != kPages) {
      std::fprintf(stderr, "engine load failed\n");
      return 1;
    }
    engineOpen.push_back(elapsedMs(t));
    t.restart();
    if (!window.OpenCGFile(editorFile) || ZnCGManager::instance()->Count() != kPages) {
      std::fprintf(stderr, "editor open failed\n");
      return 1;
    }
    editorOpen.push_back(elapsedMs(t));
  }
  const double es = median(editorSave), gs = median(engineSaveMs);
  const double eo = median(editorOpen), go = median(engineOpen);
  std::printf("file: %.1f MB\n", double(QFile(editorFile).size()) / (1024 * 1024));
  std::printf("save  editor %.0f ms  engine %.0f ms  ratio %.2f\n", es, gs, es / gs);
  std::printf("open  editor %.0f ms  engine %.0f ms  ratio %.2f\n", eo, go, eo / go);

  // A one-page project, so the figure is the start-up and not the open.
  g_enginePages.clear();
  ZnCGManager::instance()->removeAll();
  window.CreateCGInfo();
  QString error;
  const QString small = dir + "/small.zn";
  if (!window.SaveCGFile(small, error))
    return 1;
  std::vector<double> starts;
  for (int i = 0; i < kRounds; ++i)
    starts.push_back(startToWindowMs(small));
  std::printf("start to main window shown: median %.0f ms (of which the splash holds 1500 ms)\n",
              median(starts));
  return 0;
}
