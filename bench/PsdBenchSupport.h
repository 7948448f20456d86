// What the PSD benchmarks share: their document, 4000 x 3000 8-bit RGB, 20 layers of
// 1200 x 900 (an ellipse with a soft rim), 5 of them with older-style layer
// effects, and the composite, all PackBits.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QVector>

#include <algorithm>
#include <vector>

#include "psd/testdata/PsdFixtureWriter.h"

namespace PsdBench {

using namespace PsdFixture;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kLayers = 20;
constexpr int kWithEffects = 5;
constexpr int kLayerWidth = 1200;
constexpr int kLayerHeight = 900;
constexpr int kRuns = 3;

// Flat areas (steps of stepX by stepY pixels: broad by default, a smooth
// gradient when small) with a band of fine detail, so PackBits meets both
// runs and literals.
inline QByteArray Plane(int width, int height, int seed, int stepX = 64, int stepY = 48) {
  QByteArray p(width * height, 0);
  char* out = p.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool detail = (y / 64) % 4 == seed % 4;
      *out++ = char(detail ? (x * 7 + y * 13 + seed * 31) ^ (x >> 3)
                           : (x / stepX + y / stepY + seed * 17));
    }
  return p;
}

// An opaque ellipse with a soft rim inside a transparent frame: a shape for
// the effects to follow.
inline QByteArray Shape(int width, int height) {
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

inline void Colour(QByteArray& b, int r, int g, int bl) {
  U16(b, 0);
  U16(b, r << 8);
  U16(b, g << 8);
  U16(b, bl << 8);
  U16(b, 0);
}

inline void Head(QByteArray& b, const char* key) {
  Key(b, "8BIM");
  Key(b, key);
}

inline QByteArray Shadow(const char* key, int blur, int distance, int r, int g, int bl) {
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

inline QByteArray Glow(const char* key, int blur, int r, int g, int bl) {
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

inline QByteArray Overlay(int r, int g, int bl) {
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
inline QByteArray Effects(int which) {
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

inline QByteArray BuildDocument() {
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

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median wall time of a program run, in ms; -1 when it fails.
inline double TimeProcess(const QString& program, const QStringList& args) {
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

}  // namespace PsdBench
