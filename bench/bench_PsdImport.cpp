// Import of a 4000 x 3000 document with 20 layers, 5 of them with layer
// effects, into a page as picture layers (load, layer pictures, layers made
// and the undo step pushed, until every layer's picture is in its texture),
// against ImageMagick flattening the same file in the same run.
#include "PsdBenchSupport.h"
#include "ZnBenchSupport.h"
#include "core/ZnCGManager.h"
#include "canvas/PsdImport.h"
#include "canvas/testsupport/CanvasFixture.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace PsdBench;

namespace {

// Median ms of an import into a fresh page; -1 when one fails.
double TimeImport(const QString& file) {
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    ZnCG* page = CanvasFixture::AddPage(QStringLiteral("bench%1").arg(i));
    QElapsedTimer timer;
    timer.start();
    QString error;
    bool done = page && ImportPSD(page, file, kPsdImportLayersAsPictures, &error);
    // The pictures are decoded into their textures off the GUI thread.
    done = done && ZnBench::spin([page] { return ZnBench::picturesLoaded(page); }, 120000);
    runs.push_back(timer.nsecsElapsed() / 1e6);
    if (!done || page->GetItemList().size() != kLayers) {
      std::fprintf(stderr, "import failed: %s\n", qPrintable(error));
      return -1;
    }
    ZnCGManager::instance()->removeAll();
  }
  return Median(runs);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(1920, 1080));
  QTemporaryDir dir;
  const QString file = dir.filePath("bench.psd");
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
      return 1;
    out.write(BuildDocument());
  }
  const double ours = TimeImport(file);
  std::printf(
      "import: %dx%d RGB, %d layers of %dx%d (PackBits), %d with effects: %.1f ms "
      "(median of %d)\n",
      kWidth, kHeight, kLayers, kLayerWidth, kLayerHeight, kWithEffects, ours, kRuns);
  const QString convert = QStandardPaths::findExecutable("convert-im6.q16");
  if (convert.isEmpty() || ours < 0) {
    std::printf("no baseline\n");
    return ours < 0 ? 1 : 0;
  }
  const double magick = TimeProcess(convert, {file, "-flatten", "null:"});
  std::printf("ImageMagick -flatten: %.1f ms\n", magick);
  std::printf("ratio import / ImageMagick: %.3f\n", ours / magick);
  return 0;
}
