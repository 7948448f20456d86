// Reading a 4000 x 3000 8-bit RGB document with 10 layers (layers and
// composite, PackBits like most writers use) with our reader, against
// ImageMagick decoding the same file in the same run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "psd/PsdReader.h"
#include "psd/testdata/PsdFixtureWriter.h"

using namespace PsdFixture;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kLayers = 10;
constexpr int kLayerWidth = 2000;
constexpr int kLayerHeight = 1500;
constexpr int kRuns = 3;

// Smooth gradients with a band of fine detail, so PackBits meets both runs
// and literals.
QByteArray Plane(int width, int height, int seed) {
  QByteArray p(width * height, 0);
  char* out = p.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool detail = (y / 64) % 4 == seed % 4;
      *out++ =
          char(detail ? (x * 7 + y * 13 + seed * 31) ^ (x >> 3) : (x / 16 + y / 24 + seed * 17));
    }
  return p;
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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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
  return Median(runs);
}

double TimeProcess(const QString& program, const QStringList& args) {
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(program, args) != 0)
      return -1;
    runs.push_back(timer.nsecsElapsed() / 1e6);
  }
  return Median(runs);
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
  const double magick = TimeProcess(convert, {file, "null:"});
  const double startup = TimeProcess(convert, {"-size", "1x1", "xc:white", "null:"});
  printf("ImageMagick: %.1f ms, of which %.1f ms process start-up\n", magick, startup);
  printf("ratio ours / ImageMagick: %.3f (start-up excluded: %.3f)\n", ours / magick,
         ours / (magick - startup));
  return 0;
}
