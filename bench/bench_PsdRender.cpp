// Rendering a 4000 x 3000 8-bit RGB document with 20 layers, 5 of them with
// layer effects: our reader and compositor (load, then every layer with its
// effects merged), against ImageMagick flattening the same file in the same
// run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "psd/PsdRender.h"
#include "PsdBenchSupport.h"

using namespace PsdBench;

namespace {

// Both times are in milliseconds and run from the same start, so total includes load. The -1
// defaults stand for a failed measurement, as no elapsed time is negative.
struct Ours {
  double load = -1;
  double total = -1;
};

// Each run loads the file afresh, so no run profits from layers already composited in an earlier
// one.
Ours TimeOurs(const QByteArray& path) {
  std::vector<double> loads, totals;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    PsdDocument* doc = nullptr;
    int status = PsdLoadDocument(&doc, path.constData());
    loads.push_back(timer.nsecsElapsed() / 1e6);
    if (status == 0)
      status = PsdCompositeLayers(doc, 0, 0, doc->width, doc->height);
    totals.push_back(timer.nsecsElapsed() / 1e6);
    // Counted after the clock is read, so the check costs no measured time. A layer with three
    // effect images still adds 1, since any_of yields a bool.
    int drawn = 0;
    for (int l = 0; status == 0 && l < doc->layerCount; ++l)
      if (PsdLayerEffects* fx = PsdLayerEffectsOf(&doc->layers[l]))
        drawn += std::any_of(fx->effectImages, fx->effectImages + kPsdEffectSlotCount,
                             [](const PsdImage& image) { return image.pixels != nullptr; });
    // The status test comes first so that doc is not read after a failed load. One bad run
    // discards the whole measurement.
    if (status != 0 || doc->layerCount != kLayers || drawn != kWithEffects) {
      fprintf(stderr, "render failed: status %d, %d effect layers drawn\n", status, drawn);
      PsdFreeDocument(doc);
      return Ours();
    }
    PsdFreeDocument(doc);
  }
  // The medians are taken separately and may come from different runs.
  return {Median(loads), Median(totals)};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString file = dir.filePath("bench.psd");
  {
    // The inner scope closes the file, flushing its buffer before it is read back.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
      return 1;
    out.write(BuildDocument());
  }
  const Ours ours = TimeOurs(QFile::encodeName(file));
  printf(
      "ours: %dx%d RGB, %d layers of %dx%d (PackBits), %d with effects: load %.1f ms, load and "
      "render %.1f ms (median of %d)\n",
      kWidth, kHeight, kLayers, kLayerWidth, kLayerHeight, kWithEffects, ours.load, ours.total,
      kRuns);
  const QString convert = QStandardPaths::findExecutable("convert-im6.q16");
  if (convert.isEmpty()) {
    printf("ImageMagick not installed: no baseline\n");
    return 0;
  }
  // ImageMagick reads every layer and flattens them; it draws no effects.
  const double magick = TimeProcess(convert, {file, "-flatten", "null:"});
  // A one-pixel image costs next to nothing to process, leaving mostly process start-up.
  const double startup = TimeProcess(convert, {"-size", "1x1", "xc:white", "null:"});
  printf("ImageMagick -flatten: %.1f ms, of which %.1f ms process start-up\n", magick, startup);
  // Below 1 means ours is faster: 300 ms against 500 ms with 100 ms start-up gives 0.600, and
  // 0.750 without start-up.
  printf("ratio ours / ImageMagick: %.3f (start-up excluded: %.3f)\n", ours.total / magick,
         ours.total / (magick - startup));
  return 0;
}
