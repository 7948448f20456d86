// Reading a 4000 x 3000 8-bit RGB document with 10 layers (layers and
// composite, PackBits like most writers use) with our reader, against
// ImageMagick decoding the same file in the same run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "PsdBenchSupport.h"
#include "psd/PsdReader.h"

using namespace PsdFixture;
using PsdBench::kHeight;
using PsdBench::kRuns;
using PsdBench::kWidth;

namespace {

// Fewer and larger layers than the other PSD benchmarks' document.
constexpr int kLayers = 10;
constexpr int kLayerWidth = 2000;
constexpr int kLayerHeight = 1500;

// Smooth gradients rather than broad flat areas.
QByteArray Plane(int width, int height, int seed) {
  return PsdBench::Plane(width, height, seed, 16, 24);
}

QByteArray BuildDocument() {
  QVector<Layer> layers;
  for (int i = 0; i < kLayers; ++i) {
    Layer l;
    l.top = (i * 150) % (kHeight - kLayerHeight);
    l.left = (i * 200) % (kWidth - kLayerWidth);
    l.bottom = l.top + kLayerHeight;
    l.right = l.left + kLayerWidth;
    for (int c = -1; c < 3; ++c)
      l.channels.append({c, Plane(kLayerWidth, kLayerHeight, i * 4 + c + 1), PackBits, {}, -1});
    l.name = "layer " + QByteArray::number(i);
    layers.append(l);
  }
  Document d;
  d.width = kWidth;
  d.height = kHeight;
  d.compression = PackBits;
  d.planes = {Plane(kWidth, kHeight, 1), Plane(kWidth, kHeight, 2), Plane(kWidth, kHeight, 3)};
  d.layerSection = LayerSection(LayerInfo(layers));
  return d.build();
}

double TimeOurs(const QByteArray& path) {
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    PsdDocument* doc = nullptr;
    const int status = PsdLoadDocument(&doc, path.constData());
    runs.push_back(timer.nsecsElapsed() / 1e6);
    if (status != 0 || doc->layerCount != kLayers) {
      fprintf(stderr, "load failed: %d\n", status);
      return -1;
    }
    PsdFreeDocument(doc);
  }
  return PsdBench::Median(runs);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString file = dir.filePath("bench.psd");
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
      return 1;
    out.write(BuildDocument());
  }
  const double ours = TimeOurs(QFile::encodeName(file));
  printf("ours: read %dx%d RGB, %d layers of %dx%d (PackBits): %.1f ms (median of %d)\n", kWidth,
         kHeight, kLayers, kLayerWidth, kLayerHeight, ours, kRuns);
  const QString convert = QStandardPaths::findExecutable("convert-im6.q16");
  if (convert.isEmpty()) {
    printf("ImageMagick not installed: no baseline\n");
    return 0;
  }
  // ImageMagick reads every layer and the composite of the file.
  const double magick = PsdBench::TimeProcess(convert, {file, "null:"});
  const double startup = PsdBench::TimeProcess(convert, {"-size", "1x1", "xc:white", "null:"});
  printf("ImageMagick: %.1f ms, of which %.1f ms process start-up\n", magick, startup);
  printf("ratio ours / ImageMagick: %.3f (start-up excluded: %.3f)\n", ours / magick,
         ours / (magick - startup));
  return 0;
}
