// A template of one page with 50 photo-like 1920 x 1080 PNG still images
// (about 150 MB). First save: the page's pictures go into the pool and the
// container is written and synced, against a copy of the same file
// followed by a sync. Open: a fresh process reads the container, makes the
// page and its layers, decodes the pictures and uploads their textures;
// against decoding the same 50 PNGs with Qt on all cores in that process
// after the open. Peak memory of the open against the file's size.
#include "SourceItem/ZnCGSingleImage.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "resource_pool/ImageBlob.h"
#include "resource_pool/ResourcePool.h"
#include "resource_pool/TemplateContainer.h"
#include "TemplateBenchSupport.h"
#include "ZnBenchSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

using ZnBench::Clock;
using ZnBench::median;
using ZnBench::msSince;
using ZnCG_NS::ResourcePool;

const QSize kPage(1920, 1080);
constexpr int kPictures = 50;
constexpr int kRounds = 3;

std::vector<QByteArray> makePngs() {
  std::vector<std::future<QByteArray>> made;
  for (int i = 0; i < kPictures; ++i)
    made.push_back(std::async(std::launch::async, ZnBench::photoPng, kPage, i));
  std::vector<QByteArray> pngs;
  for (auto& png : made)
    pngs.push_back(png.get());
  return pngs;
}

std::unique_ptr<ZnCG> makePage(const std::vector<QByteArray>& pngs) {
  std::unique_ptr<ZnCG> page(
      ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("bench")}));
  for (int i = 0; i < int(pngs.size()); ++i) {
    auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
    if (!layer)
      return nullptr;
    layer->SetImage(ZnCG_NS::CGImgInfo{QStringLiteral("photo%1.png").arg(i), pngs[size_t(i)],
                                       QStringLiteral("png")});
  }
  return page;
}

// In the fresh process: open the template, then decode its PNGs on all cores.
int openChild(const QString& path) {
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  // The rendering layer is up before the clock starts, as in the editor.
  const ZnBench::TimedOpen opened = ZnBench::openTimed(path);
  if (!opened.page)
    return 1;
  const QJsonObject& project = opened.project;
  const ZnCG* page = opened.page.get();
  const double readMs = opened.readMs, openMs = opened.openMs;
  const long residentBefore = opened.residentBeforeKb, peakKb = opened.peakKb;
  if (page->GetItemList().size() != kPictures)
    return 1;

  // The same PNG bytes, decoded on every core.
  std::vector<QByteArray> pngs;
  for (const QJsonValue& layer :
       project.value("CGS").toArray().first().toObject().value("LayerS").toArray()) {
    void* handle = ResourcePool::Instance()->StringToHandle(
        layer.toObject().value("BaseSet").toObject().value("handle_str").toString());
    QList<ZnCG_NS::CGImgInfo> records;
    ZnCG_NS::ImageBlob::Decode(ResourcePool::Instance()->GetResourceFromPool(handle).value(0),
                               &records);
    pngs.push_back(records.value(0).bytes);
  }
  const Clock::time_point decodeStart = Clock::now();
  std::vector<std::future<QImage>> decoded;
  for (const QByteArray& png : pngs)
    decoded.push_back(
        std::async(std::launch::async, [png] { return QImage::fromData(png, "PNG"); }));
  int ok = 0;
  for (auto& image : decoded)
    ok += image.get().isNull() ? 0 : 1;
  const double decodeMs = msSince(decodeStart);
  std::printf("%.1f %.1f %.1f %ld %ld %d\n", openMs, readMs, decodeMs, residentBefore, peakKb, ok);
  return ok == kPictures ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--open"))
    return openChild(args[2]);

  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-template-XXXXXX"));
  const std::vector<QByteArray> pngs = makePngs();
  qint64 pngBytes = 0;
  for (const QByteArray& png : pngs)
    pngBytes += png.size();

  // First save: fresh pages whose pictures are in no pool entry yet.
  const QString path = dir.filePath(QStringLiteral("photos.zn"));
  std::vector<double> saves, copies;
  for (int round = 0; round < kRounds; ++round) {
    std::unique_ptr<ZnCG> page = makePage(pngs);
    if (!page)
      return 1;
    QFile::remove(path);
    const Clock::time_point start = Clock::now();
    if (!ZnBench::savePage(page.get(), path, kPage))
      return 1;
    saves.push_back(msSince(start));
    page.reset();
    ResourcePool::Instance()->CleanResource();

    const QString copy = dir.filePath(QStringLiteral("copy.zn"));
    QFile::remove(copy);
    const Clock::time_point copyStart = Clock::now();
    if (!QFile::copy(path, copy) || !ZnBench::syncFile(copy))
      return 1;
    copies.push_back(msSince(copyStart));
  }
  const qint64 fileBytes = QFileInfo(path).size();
  std::printf("template: %d pictures of %dx%d, PNG %.1f MB, file %.1f MB\n", kPictures,
              kPage.width(), kPage.height(), pngBytes / 1e6, fileBytes / 1e6);
  std::printf("first save: median %.0f ms, copy + sync %.0f ms, ratio %.2f\n", median(saves),
              median(copies), median(saves) / median(copies));

  std::vector<double> opens, reads, decodes, ratios, peaks, peaksOverBase;
  for (int round = 0; round < kRounds; ++round) {
    QProcess child;
    child.start(app.applicationFilePath(), {QStringLiteral("--open"), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
      std::printf("open failed: %s\n", child.readAllStandardError().right(2000).constData());
      return 1;
    }
    const QList<QByteArray> f =
        child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (f.size() < 6)
      return 1;
    opens.push_back(f[0].toDouble());
    reads.push_back(f[1].toDouble());
    decodes.push_back(f[2].toDouble());
    ratios.push_back(f[0].toDouble() / f[2].toDouble());
    peaks.push_back(f[4].toDouble() * 1024 / fileBytes);
    peaksOverBase.push_back((f[4].toDouble() - f[3].toDouble()) * 1024 / fileBytes);
    std::printf(
        "open round %d: %.0f ms (container %.0f ms), parallel decode %.0f ms, peak %.0f MB"
        " (%.0f MB before the open)\n",
        round + 1, f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[4].toDouble() / 1024,
        f[3].toDouble() / 1024);
  }
  std::printf("open: median %.0f ms, decode on all cores %.0f ms, ratio %.2f (median of rounds)\n",
              median(opens), median(decodes), median(ratios));
  std::printf("peak memory / file: %.2f (process), %.2f (above the process before the open)\n",
              median(peaks), median(peaksOverBase));
  return 0;
}
