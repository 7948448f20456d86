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
#include "psd/testdata/PsdFixtureWriter.h"

using namespace PsdFixture;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kLayers = 20;
constexpr int kWithEffects = 5;
constexpr int kLayerWidth = 1200;
constexpr int kLayerHeight = 900;
constexpr int kRuns = 3;

// Broad flat areas with a band of fine detail, so PackBits meets both runs
// and literals.
QByteArray Plane(int width, int height, int seed) {
  QByteArray p(width * height, 0);
  char* out = p.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool detail = (y / 64) % 4 == seed % 4;
      *out++ =
          char(detail ? (x * 7 + y * 13 + seed * 31) ^ (x >> 3) : (x / 64 + y / 48 + seed * 17));
    }
  return p;
}

// An opaque ellipse with a soft rim inside a transparent frame: a shape for
// the effects to follow.
QByteArray Shape(int width, int height) {
  QByteArray p(width * height, 0);
  const double rx = width / 2.0 - 40, ry = height / 2.0 - 40;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double dx = (x - width / 2.0) / rx, dy = (y - height / 2.0) / ry;
      const double d = dx * dx + dy * dy;
      p[y * width + x] = char(d <= 0.96 ? 255 : (d < 1.0 ? int((1.0 - d) * 6375) : 0));
    }
  return p;
}

void Colour(QByteArray& b, int r, int g, int bl) {
  U16(b, 0);
  U16(b, r << 8);
  U16(b, g << 8);
  U16(b, bl << 8);
  U16(b, 0);
}

void Head(QByteArray& b, const char* key) {
  Key(b, "8BIM");
  Key(b, key);
}

QByteArray Shadow(const char* key, int blur, int distance, int r, int g, int bl) {
  QByteArray b;
  Head(b, key);
  U32(b, 25);
  U32(b, 0);
  U16(b, blur);
  U32(b, 0);
  U32(b, 120);
  U32(b, distance);
  U16(b, 0);
  Colour(b, r, g, bl);
  Key(b, "8BIM");
  Key(b, "mul ");
  U8(b, 1);
  U8(b, 0);
  U8(b, 191);
  return b;
}

QByteArray Glow(const char* key, int blur, int r, int g, int bl) {
  QByteArray b;
  Head(b, key);
  U32(b, 32);
  U32(b, 0);
  U32(b, blur);
  U32(b, 0);
  Colour(b, r, g, bl);
  Key(b, "8BIM");
  Key(b, "scrn");
  U8(b, 1);
  U8(b, 191);
  return b;
}

QByteArray Overlay(int r, int g, int bl) {
  QByteArray b;
  Head(b, "sofi");
  U32(b, 34);
  U32(b, 2);
  Key(b, "8BIM");
  Key(b, "over");
  Colour(b, r, g, bl);
  U8(b, 160);
  U8(b, 1);
  Colour(b, r, g, bl);
  return b;
}

// Old-style layer effects: the common state, then one or two effects.
QByteArray Effects(int which) {
  QVector<QByteArray> effects;
  switch (which) {
    case 0:
      effects = {Shadow("dsdw", 10, 8, 0, 0, 0)};
      break;
    case 1:
      effects = {Glow("oglw", 12, 255, 255, 190)};
      break;
    case 2:
      effects = {Shadow("isdw", 6, 5, 0, 0, 0), Glow("iglw", 8, 255, 200, 0)};
      break;
    case 3:
      effects = {Overlay(30, 120, 220)};
      break;
    default:
      effects = {Shadow("dsdw", 16, 12, 40, 0, 0), Glow("oglw", 6, 255, 255, 255)};
      break;
  }
  QByteArray b;
  U16(b, 0);
  U16(b, effects.size() + 1);
  Head(b, "cmnS");
  U32(b, 7);
  U32(b, 0);
  U8(b, 1);
  U16(b, 0);
  for (const QByteArray& e : effects)
    b.append(e);
  return InfoBlock("lrFX", b);
}

QByteArray BuildDocument() {
  QVector<Layer> layers;
  const QByteArray shape = Shape(kLayerWidth, kLayerHeight);
  for (int i = 0; i < kLayers; ++i) {
    Layer l;
    l.top = 40 + (i * 97) % (kHeight - kLayerHeight - 80);
    l.left = 40 + (i * 151) % (kWidth - kLayerWidth - 80);
    l.bottom = l.top + kLayerHeight;
    l.right = l.left + kLayerWidth;
    l.channels.append({-1, shape, PackBits, {}, -1});
    for (int c = 0; c < 3; ++c)
      l.channels.append({c, Plane(kLayerWidth, kLayerHeight, i * 4 + c + 1), PackBits, {}, -1});
    l.name = "layer " + QByteArray::number(i);
    if (i % (kLayers / kWithEffects) == 1)
      l.info = Effects(i / (kLayers / kWithEffects));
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

struct Ours {
  double load = -1;
  double total = -1;
};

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
    int drawn = 0;
    for (int l = 0; status == 0 && l < doc->layerCount; ++l)
      if (PsdLayerEffects* fx = PsdLayerEffectsOf(&doc->layers[l]))
        drawn += std::any_of(fx->effectImages, fx->effectImages + kPsdEffectSlotCount,
                             [](const PsdImage& image) { return image.pixels != nullptr; });
    if (status != 0 || doc->layerCount != kLayers || drawn != kWithEffects) {
      fprintf(stderr, "render failed: status %d, %d effect layers drawn\n", status, drawn);
      PsdFreeDocument(doc);
      return Ours();
    }
    PsdFreeDocument(doc);
  }
  return {Median(loads), Median(totals)};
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
  const double startup = TimeProcess(convert, {"-size", "1x1", "xc:white", "null:"});
  printf("ImageMagick -flatten: %.1f ms, of which %.1f ms process start-up\n", magick, startup);
  printf("ratio ours / ImageMagick: %.3f (start-up excluded: %.3f)\n", ours.total / magick,
         ours.total / (magick - startup));
  return 0;
}
