// A page built by adding 200 photo-like 1920 x 1080 PNG pictures through
// the editor's add-layer command, one picture per turn of the event loop,
// in a fresh process: the peak memory once every picture is in its texture
// against a fresh process opening the same page from a template file; the
// lateness of a 5 ms timer on the GUI thread while the pictures are added
// and decoded; the time until the last picture is shown.
#include "canvas/LayerDescriptor.h"
#include "canvas/commands/AddLayerCommand.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "TemplateBenchSupport.h"
#include "ZnBenchSupport.h"

#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

namespace {

using ZnBench::Clock;
using ZnBench::msSince;

const QSize kPage(1920, 1080);
constexpr int kPictures = 200;
constexpr int kTimerMs = 5;

// In a fresh process: the pictures in folder added to a page through the
// add-layer command. Prints total ms, worst and median timer lateness,
// resident kB before, peak kB.
int addChild(const QString& folder) {
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  ZnCG* page = CanvasFixture::AddPage(QStringLiteral("added"));
  const long residentBefore = ZnBench::statusKb("VmRSS:");
  std::vector<double> late;
  Clock::time_point last = Clock::now();
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    late.push_back(std::max(0.0, msSince(last) - kTimerMs));
    last = Clock::now();
  });
  probe.start(kTimerMs);
  const Clock::time_point start = Clock::now();
  int added = 0;
  QTimer adder;
  QObject::connect(&adder, &QTimer::timeout, [&] {
    if (added == kPictures)
      return adder.stop();
    LayerDescriptor d;
    d.type = ZnCG_NS::CSoureType_Image;
    d.imageFiles << ZnCG_NS::CGImgInfo{QDir(folder).filePath(QStringLiteral("%1.png").arg(added)),
                                       {},
                                       {}};
    CanvasFixture::StackOf(page)->push(new AddLayerCommand(page, {d}));
    ++added;
  });
  adder.start(0);
  const bool shown = ZnBench::spin(
      [&] { return page->GetItemList().size() == kPictures && ZnBench::picturesLoaded(page); },
      600000);
  if (!shown)
    return 1;
  const double totalMs = msSince(start);
  probe.stop();
  ZnBench::finishGpu();
  std::sort(late.begin(), late.end());
  std::printf("%.1f %.2f %.2f %ld %ld\n", totalMs, late.empty() ? 0.0 : late.back(),
              late.empty() ? 0.0 : late[late.size() / 2], residentBefore,
              ZnBench::statusKb("VmHWM:"));
  return 0;
}

// In a fresh process: the same page opened from the template. Prints ms,
// resident kB before, peak kB.
int openChild(const QString& path) {
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  const ZnBench::TimedOpen opened = ZnBench::openTimed(path);
  if (!opened.page || opened.page->GetItemList().size() != kPictures)
    return 1;
  std::printf("%.1f %ld %ld\n", opened.openMs, opened.residentBeforeKb, opened.peakKb);
  return 0;
}

QList<QByteArray> runChild(const QString& program, const QStringList& args) {
  QProcess child;
  child.start(program, args);
  if (!child.waitForFinished(900000) || child.exitCode() != 0) {
    std::printf("%s failed: %s\n", qPrintable(args.first()),
                child.readAllStandardError().right(2000).constData());
    return {};
  }
  return child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--add"))
    return addChild(args[2]);
  if (args.size() == 3 && args[1] == QLatin1String("--open"))
    return openChild(args[2]);

  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-pictures-XXXXXX"));
  // Made a few at a time: the machine is shared.
  std::vector<QByteArray> pngs;
  for (int first = 0; first < kPictures; first += 8) {
    std::vector<std::future<QByteArray>> made;
    for (int i = first; i < qMin(kPictures, first + 8); ++i)
      made.push_back(std::async(std::launch::async, ZnBench::photoPng, kPage, i));
    for (auto& png : made)
      pngs.push_back(png.get());
  }
  qint64 pngBytes = 0;
  {
    std::unique_ptr<ZnCG> page(
        ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("saved")}));
    for (int i = 0; i < kPictures; ++i) {
      const QByteArray& png = pngs[size_t(i)];
      pngBytes += png.size();
      QFile file(dir.filePath(QStringLiteral("%1.png").arg(i)));
      if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return 1;
      auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
      layer->SetImage(ZnCG_NS::CGImgInfo{QStringLiteral("%1.png").arg(i), png, "png"});
    }
    if (!ZnBench::savePage(page.get(), dir.filePath(QStringLiteral("page.zn")), kPage))
      return 1;
  }
  std::printf("%d pictures of %dx%d, PNG %.1f MB\n", kPictures, kPage.width(), kPage.height(),
              pngBytes / 1e6);
  std::fflush(stdout);
  const QString self = app.applicationFilePath();
  for (int round = 0; round < 2; ++round) {
    const QList<QByteArray> a = runChild(self, {QStringLiteral("--add"), dir.path()});
    const QList<QByteArray> o =
        runChild(self, {QStringLiteral("--open"), dir.filePath(QStringLiteral("page.zn"))});
    if (a.size() < 5 || o.size() < 3)
      return 1;
    const double addPeak = a[4].toDouble() / 1024, openPeak = o[2].toDouble() / 1024;
    std::printf(
        "round %d: added in %.0f ms, GUI timer late by worst %.1f ms (median %.2f); peak %.0f MB"
        " (%.0f before); opened in %.0f ms, peak %.0f MB (%.0f before); peak added / opened "
        "%.2f\n",
        round + 1, a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), addPeak,
        a[3].toDouble() / 1024, o[0].toDouble(), openPeak, o[1].toDouble() / 1024,
        addPeak / openPeak);
    std::fflush(stdout);
  }
  return 0;
}
