// Dragging one layer across a 1920 x 1080 page of 20 picture layers on the
// canvas at zoom 0.5: time from a mouse move sent to the canvas to the first
// frame handed to the canvas's view that shows the move (the dragged
// picture has reached the pixel just inside its new leading edge), whichever
// pass drew it; median and worst, against the compositor's frame period.
// Two runs: each move waits for its frame, and moves at the mouse's own
// rate (every 8 ms) without waiting, where frames fall behind the moves.
// Also the canvas's own cost per move: the move handler (the page draws the
// dragged selection into its drag picture) and the overlay's repaint and
// upload (as a rubber band repaints it on every move), and the compositor's
// own work per pass during the drag.
#include "core/ZnCGManager.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "ZnBenchSupport.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <ZnCG/render_system/RenderView.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

using ZnBench::Clock;
using ZnBench::median;
using ZnBench::msSince;
using ZnCG_NS::RenderSystem;

const QSize kPage(1920, 1080);
const QSizeF kLayer(480, 270);
constexpr double kRatio = 0.5;
constexpr int kLayers = 20;
constexpr int kStepPx = 4;  // widget pixels per mouse move
constexpr int kSweeps = 4;
constexpr int kWarmupMoves = 10;
constexpr int kMouseRateMs = 8;

struct Samples {
  std::vector<double> latencyMs;
  std::vector<double> freeLatencyMs;  // moves every 8 ms, not waiting
  int freeMoves = 0;
  int freeFrames = 0;
  std::vector<double> handlerMs;
  std::vector<double> overlayMs;
  std::vector<double> passMs;
};

void send(QWidget* canvas, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent event(type, pos, canvas->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(canvas, &event);
}

double worst(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// The compositor's work per pass while nothing changes: the baseline of
// the passes during the drag.
std::vector<double> idlePasses(int count) {
  RenderSystem* compositor = RenderSystem::Instance();
  std::vector<double> ms;
  quint64 seen = compositor->PassCount();
  while (int(ms.size()) < count) {
    if (!ZnBench::spin([&] { return compositor->PassCount() > seen; }, 5000))
      break;
    seen = compositor->PassCount();
    ms.push_back(compositor->LastPassUs() / 1000.0);
  }
  return ms;
}

// The colour the canvas's view shows at a canvas point in the frame it
// shows now.
QRgb shownPixel(ZnCGShowWidget* canvas, const QPoint& at) {
  ZnCG_NS::RenderView* view = canvas->view();
  const QPoint p = view->mapFrom(canvas, at);
  if (const std::shared_ptr<const QImage> pixels = view->CurrentPixels())
    return pixels->rect().contains(p) ? pixels->pixel(p) : 0;
  return view->grab(QRect(p, QSize(1, 1))).toImage().pixel(0, 0);
}

// A move waiting to be shown: the canvas pixel just inside the dragged
// picture's new leading edge, which no earlier position of the picture
// covered, and what it showed when the move was sent.
struct Pending {
  Clock::time_point sent;
  QPoint probe;
  QRgb before = 0;
};

// The drag of one sweep: where the layer was grabbed and which edge leads.
struct Drag {
  QRectF shown;  // the layer on the canvas when the sweep began
  QPoint grab;
  bool rightwards = true;

  Pending move(ZnCGShowWidget* canvas, const QPoint& at) const {
    const int dx = at.x() - grab.x();
    // Two pixels inside the edge: the step is four, rounding one at most.
    const int x = rightwards ? int(shown.right()) + dx - 2 : int(shown.left()) + dx + 2;
    Pending pending;
    pending.probe = QPoint(x, int(shown.center().y()));
    pending.before = shownPixel(canvas, pending.probe);
    pending.sent = Clock::now();
    return pending;
  }
  bool shows(ZnCGShowWidget* canvas, const Pending& pending) const {
    return shownPixel(canvas, pending.probe) != pending.before;
  }
};

// One move of a left-button drag, waiting for the frame that shows it;
// false when no frame came.
bool timedMove(ZnCGShowWidget* canvas, const Drag& drag, const QPoint& pos, bool record,
               Samples* out) {
  ZnCG_NS::RenderView* view = canvas->view();
  RenderSystem* compositor = RenderSystem::Instance();
  double latency = -1;
  const Pending pending = drag.move(canvas, pos);
  QMetaObject::Connection shown = QObject::connect(view, &ZnCG_NS::RenderView::frameShown, [&] {
    if (latency < 0 && drag.shows(canvas, pending))
      latency = msSince(pending.sent);
  });
  send(canvas, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
  const double handler = msSince(pending.sent);
  const bool ok = ZnBench::spin([&] { return latency >= 0; }, 5000);
  QObject::disconnect(shown);
  if (ok && record) {
    out->latencyMs.push_back(latency);
    out->handlerMs.push_back(handler);
    out->passMs.push_back(compositor->LastPassUs() / 1000.0);
  }
  return ok;
}

Drag beginSweep(ZnCGShowWidget* canvas, ZnCG* page, ZnCGSubItem* layer, bool rightwards) {
  CanvasFixture::Select(page, {layer});
  const QRectF rect = layer->getNormalRect();
  Drag drag;
  drag.shown = QRectF(rect.topLeft() * kRatio, rect.size() * kRatio);
  drag.grab = drag.shown.center().toPoint();
  drag.rightwards = rightwards;
  send(canvas, QEvent::MouseButtonPress, drag.grab, Qt::LeftButton, Qt::LeftButton);
  return drag;
}

int sweepSpan() {
  return int((kPage.width() - kLayer.width()) * kRatio) - 20;
}

// Drags the layer from left to right or back, a step at a time.
bool sweep(ZnCGShowWidget* canvas, ZnCG* page, ZnCGSubItem* layer, bool rightwards, bool warmup,
           Samples* out) {
  const Drag drag = beginSweep(canvas, page, layer, rightwards);
  const int direction = rightwards ? 1 : -1;
  QPoint at = drag.grab;
  for (int moved = 0, i = 0; moved < sweepSpan(); moved += kStepPx, ++i) {
    at.rx() += direction * kStepPx;
    if (!timedMove(canvas, drag, at, !warmup && i >= kWarmupMoves, out))
      return false;
  }
  send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  return true;
}

// The same sweep with a move every 8 ms whatever was shown: each move's
// time to the first frame showing it or a later move (frames then cover
// several moves at once).
bool freeSweep(ZnCGShowWidget* canvas, ZnCG* page, ZnCGSubItem* layer, bool rightwards,
               Samples* out) {
  const Drag drag = beginSweep(canvas, page, layer, rightwards);
  const int direction = rightwards ? 1 : -1;
  std::deque<Pending> pending;
  QMetaObject::Connection shown =
      QObject::connect(canvas->view(), &ZnCG_NS::RenderView::frameShown, [&] {
        ++out->freeFrames;
        // A frame that shows a move shows the moves before it too.
        int shownUpTo = -1;
        for (int i = int(pending.size()) - 1; i >= 0 && shownUpTo < 0; --i) {
          if (drag.shows(canvas, pending[size_t(i)]))
            shownUpTo = i;
        }
        for (; shownUpTo >= 0; --shownUpTo) {
          out->freeLatencyMs.push_back(msSince(pending.front().sent));
          pending.pop_front();
        }
      });
  QPoint at = drag.grab;
  int moved = 0;
  QTimer mouse;
  mouse.setTimerType(Qt::PreciseTimer);
  QObject::connect(&mouse, &QTimer::timeout, [&] {
    if (moved >= sweepSpan())
      return;
    moved += kStepPx;
    at.rx() += direction * kStepPx;
    pending.push_back(drag.move(canvas, at));
    ++out->freeMoves;
    send(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
  });
  mouse.start(kMouseRateMs);
  const bool ok = ZnBench::spin([&] { return moved >= sweepSpan() && pending.empty(); }, 20000);
  mouse.stop();
  QObject::disconnect(shown);
  send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  return ok;
}

// A rubber band drawn from the empty corner over the page: every move
// repaints the overlay.
void bandMoves(ZnCGShowWidget* canvas, Samples* out) {
  const QPoint from(2, 2);
  send(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int x = from.x() + kStepPx; x < canvas->width() - 4; x += kStepPx) {
    const QPoint at(x, qMin(canvas->height() - 4, x / 2));
    send(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    const Clock::time_point t0 = Clock::now();
    canvas->flushOverlay();
    out->overlayMs.push_back(msSince(t0));
  }
  send(canvas, QEvent::MouseButtonRelease, QPoint(canvas->width() - 4, canvas->height() - 4),
       Qt::LeftButton, Qt::NoButton);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  RenderSystem* compositor = RenderSystem::Instance();
  compositor->Init();
  auto* canvas = new ZnCGShowWidget;
  ZnCGManager::instance()->SetShowWidget(canvas);
  SafeFrameSetting frame;
  frame.isLine = true;
  canvas->setSafeFrame(frame);
  canvas->show();
  if (!QTest::qWaitForWindowExposed(canvas)) {
    std::printf("the canvas was not shown\n");
    return 1;
  }
  ZnCG* page = CanvasFixture::AddPage(QStringLiteral("drag"));
  compositor->AddToRender(page);
  canvas->setCG(page);
  canvas->setRatio(kRatio);
  // A 5 x 4 grid of overlapping pictures that leaves the top-left corner
  // empty; the dragged one is on top, in the bottom row.
  ZnCGSubItem* dragged = nullptr;
  for (int i = 0; i < kLayers; ++i) {
    const QPointF at(40 + (i % 5) * 340, 40 + (i / 5) * 240);
    dragged = CanvasFixture::AddPicture(page, QRectF(at, kLayer), 0xC0000000u | (i * 0x0A0B0Cu));
  }
  dragged->setNormalPos(QPointF(20, kPage.height() - kLayer.height() - 20));

  Samples samples;
  const std::vector<double> idle = idlePasses(120);
  for (int s = 0; s <= kSweeps; ++s) {
    if (!sweep(canvas, page, dragged, s % 2 == 0, s == 0, &samples)) {
      std::printf("no frame within 5 s after a move\n");
      return 1;
    }
  }
  for (int s = 0; s < 2; ++s) {
    if (!freeSweep(canvas, page, dragged, s % 2 == 1, &samples)) {
      std::printf("moves every %d ms: a move was not shown within 20 s\n", kMouseRateMs);
      return 1;
    }
  }
  bandMoves(canvas, &samples);

  const double period = RenderSystem::kPassIntervalMs;
  std::printf("page %dx%d, %d layers of %gx%g, zoom %g, %zu moves of %d px\n", kPage.width(),
              kPage.height(), kLayers, kLayer.width(), kLayer.height(), kRatio,
              samples.latencyMs.size(), kStepPx);
  std::printf("move to frame shown: median %.2f ms (%.2f periods), worst %.2f ms (%.2f periods)\n",
              median(samples.latencyMs), median(samples.latencyMs) / period,
              worst(samples.latencyMs), worst(samples.latencyMs) / period);
  std::printf(
      "moves every %d ms without waiting: move to frame shown median %.2f ms, worst %.2f ms; "
      "%d frames for %d moves\n",
      kMouseRateMs, median(samples.freeLatencyMs), worst(samples.freeLatencyMs),
      samples.freeFrames, samples.freeMoves);
  std::printf("move handler (drag picture): median %.3f ms, worst %.3f ms\n",
              median(samples.handlerMs), worst(samples.handlerMs));
  std::printf("compositor pass work during the drag: median %.2f ms, worst %.2f ms\n",
              median(samples.passMs), worst(samples.passMs));
  std::printf("compositor pass work, nothing changing: median %.2f ms, worst %.2f ms\n",
              median(idle), worst(idle));
  std::printf("overlay repaint and upload: median %.3f ms, worst %.3f ms (%zu moves)\n",
              median(samples.overlayMs), worst(samples.overlayMs), samples.overlayMs.size());
  std::printf("compositor frame period: %.0f ms\n", period);
  ZnCGManager::instance()->removeAll();
  delete canvas;
  compositor->Uninit();
  return 0;
}
