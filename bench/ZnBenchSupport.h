#pragma once

// What the benchmarks share: waiting for the text page, the GPU and medians.

#include "SourceItem/ZnCGSingleImage.h"
#include "SourceItem/ZnWebEngineView.h"
#include "ZnCG.h"
#include "ZnCGNamespace.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace ZnBench {

using Clock = std::chrono::steady_clock;

// Waits until the calling thread's OpenGL work is done, so a frame's time
// includes its drawing.
inline void finishGpu() {
  if (QOpenGLContext* context = QOpenGLContext::currentContext())
    context->functions()->glFinish();
}

// The upper median.
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The value below which share p of v lies.
inline double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * v.size()))];
}

// Frame times of the compositor's passes, collected on its thread.
class PassLog {
 public:
  void Add(double ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    times_.push_back(ms);
  }
  std::vector<double> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<double> out;
    out.swap(times_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<double> times_;
};

inline double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the event loop until done() or the wait ends; false on timeout. The
// loop sleeps between events as the editor's does (a tick looks at done()
// each millisecond), so the wait takes no core from what is measured.
template <typename Done>
bool spin(Done done, qint64 waitMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  QTimer tick;
  tick.start(1);
  while (!done()) {
    if (timer.elapsed() > waitMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the event loop for ms. Unlike QTest::qWait, which sleeps 10 ms
// between rounds of events, timers fire on time.
inline void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Whether every picture layer of page has its picture in its texture (the
// editor's pictures are decoded off the GUI thread).
inline bool picturesLoaded(ZnCG* page) {
  for (ZnCGSubItem* layer : page->GetItemList()) {
    auto* picture = qobject_cast<ZnCGSingleImage*>(layer);
    if (picture && picture->IsLoading())
      return false;
  }
  return true;
}

// A picture layer's PNG file: a pattern that differs with seed, nearly
// opaque.
inline ZnCG_NS::CGImgInfo patternPng(const QSize& size, int seed) {
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x)
      row[x] = qRgba((x + seed * 40) & 255, y & 255, seed * 13 & 255, 230);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ZnCG_NS::CGImgInfo{QStringLiteral("layer.png"), bytes, QStringLiteral("PNG")};
}

// True once the page has loaded: it echoes content back.
inline bool pageReady(ZnWebEngineView* engine, const QString& id) {
  for (int attempt = 0; attempt < 600; ++attempt) {
    QString answer;
    bool done = false;
    engine->setContent(QStringLiteral("ready"));
    engine->getContent(
        [&](const QString& html) {
          answer = html;
          done = true;
        },
        id);
    if (!spin([&] { return done; }))
      return false;
    if (answer == QStringLiteral("ready"))
      return true;
    QThread::msleep(100);
  }
  return false;
}

}  // namespace ZnBench
