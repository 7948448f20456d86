// Cost of one page frame on the OpenGL rendering layer: ZnCG::ProcessCartoon
// of a page whose layers are all moved, turned and faded through their
// setters before every frame (so every frame is also read back), against a
// bare loop of the same rendering layer drawing the same number of textured
// quads of the same size into a target of the page's size, with the program
// the page uses for layers without a transition. Both wait for the GPU
// (llvmpipe) to finish each frame. Prints medians and the ratio,
// then the resident memory over a long run.
#include "SourceItem/ZnCGSingleImage.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "render_system/PageRenderer.h"
#include "ZnBenchSupport.h"

#include <platform/AppDir.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using ZnBench::finishGpu;
using ZnBench::median;

constexpr int kWarmupFrames = 20;
constexpr int kMeasuredFrames = 200;
constexpr int kMemoryFrames = 10000;

struct Case {
  QSize page;
  int layers;
  QSize layer;
};

QImage picture(const QSize& size, int seed) {
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x)
      row[x] = qRgba((x + seed * 40) & 255, y & 255, seed * 13 & 255, 200);
  }
  return image;
}

ZnCG_NS::CGImgInfo png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ZnCG_NS::CGImgInfo{QStringLiteral("layer.png"), bytes, QStringLiteral("PNG")};
}

// Where layer i is in frame f: moving, turning and fading.
QPointF position(const Case& c, int i, int f) {
  const double x = (i % 5) * (c.page.width() - c.layer.width()) / 4.0 + 20 * std::sin(f * 0.05 + i);
  const double y =
      (i / 5 % 4) * (c.page.height() - c.layer.height()) / 3.0 + 20 * std::cos(f * 0.05 + i);
  return QPointF(x, y);
}
double angle(int i, int f) {
  return std::fmod(f * 1.5 + i * 10, 360.0);
}
double transparency(int i, int f) {
  return (f + i * 7) % 60;
}

std::unique_ptr<ZnCG> makePage(const Case& c, QList<ZnCGSubItem*>* layers) {
  ZnCGGlobalSetting::instance().setCGFileSize(c.page);
  ZnCG_NS::CG_Common_Info info;
  info.name = QStringLiteral("bench");
  std::unique_ptr<ZnCG> page(ZnCG::createCg(info));
  if (!page)
    return nullptr;
  for (int i = 0; i < c.layers; ++i) {
    auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
    if (!layer)
      return nullptr;
    layer->SetImage(png(picture(c.layer, i)));
    layers->append(layer);
  }
  return page;
}

void animate(const Case& c, const QList<ZnCGSubItem*>& layers, int f) {
  for (int i = 0; i < layers.size(); ++i) {
    layers[i]->setNormalPos(position(c, i, f));
    layers[i]->SetAngle(angle(i, f));
    layers[i]->SetTransparency(transparency(i, f));
  }
}

QByteArray dataFile(const char* name) {
  QFile file(ZnPlatform::AppFilePath(QStringLiteral("hlsl/") + QLatin1String(name)));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pixel shader as the page builds it for layers without a transition:
// the switch of transitions left out by a define after the "#version" line.
QByteArray plainPixelShader() {
  const QByteArray source = dataFile("ps_alphaOP");
  const int lineEnd = source.indexOf('\n') + 1;
  return source.left(lineEnd) + "#define ZN_NO_TRANSITION\n" + source.mid(lineEnd);
}

// The bare loop: the same rendering layer, the same program, the same
// quads, nothing else.
class BareLoop {
 public:
  explicit BareLoop(const Case& c) : c_(c), device_(ZnRender::RenderDevice::Create()) {
    QString error;
    program_ = device_->CreateProgram(dataFile("vs"), plainPixelShader(), &error);
    if (program_) {
      device_->SetProgram(program_.get());
      device_->SetUniform("VSProgress", 1.0f);
      device_->SetUniform("AnimatorType", 0);
      device_->SetUniform("Progress", 1.0f);
    }
    target_ = device_->CreateTexture(c.page, ZnRender::TextureUsage::RenderTarget, false);
    output_ = device_->CreateTexture(c.page, ZnRender::TextureUsage::RenderTarget, true);
    for (int i = 0; i < c.layers; ++i) {
      textures_.push_back(device_->CreateTexture(c.layer, ZnRender::TextureUsage::Dynamic, false));
      device_->WriteTexture(textures_.back().get(), picture(c.layer, i));
    }
  }
  bool ok() const { return program_ && target_ && output_; }

  // withPageWork adds what a page frame does besides the quads: a scene per
  // quad, the copy into a shared texture and the read-back.
  void frame(int f, bool withPageWork) {
    static const ZnRender::Vertex quad[4] = {
        {-1, -1, 1, 0, 1}, {-1, 1, 1, 0, 0}, {1, -1, 1, 1, 1}, {1, 1, 1, 1, 0}};
    device_->BeginScene(target_.get());
    device_->Clear(0);
    device_->SetProgram(program_.get());
    for (int i = 0; i < c_.layers; ++i) {
      if (withPageWork && i > 0) {
        device_->EndScene();
        device_->BeginScene(target_.get());
      }
      const QRectF rect(position(c_, i, f), QSizeF(c_.layer));
      const auto m =
          ZnCG_NS::PageRenderer::LayerMatrix(c_.page, rect, angle(i, f), false, false, 1.0);
      device_->BindTexture(0, textures_[i].get(), ZnRender::SamplerState{});
      device_->SetUniformMatrix("WVPMatrix", m.data());
      device_->SetUniform("Scalar", float(1 - transparency(i, f) / 100));
      device_->DrawQuad(quad);
    }
    device_->EndScene();
    if (withPageWork) {
      const QRect whole(QPoint(0, 0), c_.page);
      device_->CopyTexture(target_.get(), whole, output_.get(), whole);
      device_->ReadBack(target_.get(), &readBack_);
    }
    finishGpu();
  }

 private:
  Case c_;
  std::unique_ptr<ZnRender::RenderDevice> device_;
  ZnRender::ProgramPtr program_;
  ZnRender::TexturePtr target_;
  ZnRender::TexturePtr output_;
  std::vector<ZnRender::TexturePtr> textures_;
  QImage readBack_;
};

// Page, bare loop and bare loop with the page's extra work measured frame by
// frame in turn, so that the load of a shared machine hits all alike.
void compare(const Case& c) {
  QList<ZnCGSubItem*> layers;
  std::unique_ptr<ZnCG> page = makePage(c, &layers);
  BareLoop bare(c);
  if (!page || !bare.ok()) {
    std::printf("%dx%d: setup failed\n", c.page.width(), c.page.height());
    return;
  }
  std::vector<double> pageMs, bareMs, extraMs;
  for (int f = 0; f < kWarmupFrames + kMeasuredFrames; ++f) {
    QElapsedTimer timer;
    timer.start();
    bare.frame(f, false);
    const double b = timer.nsecsElapsed() / 1e6;
    timer.restart();
    bare.frame(f, true);
    const double e = timer.nsecsElapsed() / 1e6;
    timer.restart();
    animate(c, layers, f);
    page->ProcessCartoon();
    finishGpu();
    const double p = timer.nsecsElapsed() / 1e6;
    if (f < kWarmupFrames)
      continue;
    bareMs.push_back(b);
    extraMs.push_back(e);
    pageMs.push_back(p);
  }
  const double pm = median(pageMs), bm = median(bareMs), em = median(extraMs);
  std::printf(
      "%dx%d, %d layers of %dx%d: page frame %.2f ms, bare loop %.2f ms, ratio %.2f;"
      " bare loop plus a scene per quad, copy and read-back %.2f ms (ratio %.2f)\n",
      c.page.width(), c.page.height(), c.layers, c.layer.width(), c.layer.height(), pm, bm, pm / bm,
      em, em / bm);
  std::fflush(stdout);
}

long residentKb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly))
    return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

void memoryRun(const Case& c) {
  QList<ZnCGSubItem*> layers;
  std::unique_ptr<ZnCG> page = makePage(c, &layers);
  if (!page)
    return;
  long at1000 = 0;
  for (int f = 0; f < kMemoryFrames; ++f) {
    animate(c, layers, f);
    page->ProcessCartoon();
    if (f % 100 == 0)
      finishGpu();
    if (f == 999)
      at1000 = residentKb();
  }
  finishGpu();
  std::printf("memory: resident %ld kB after 1000 frames, %ld kB after %d frames\n", at1000,
              residentKb(), kMemoryFrames);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  const Case cases[] = {{QSize(1920, 1080), 20, QSize(480, 270)},
                        {QSize(3840, 2160), 5, QSize(480, 270)}};
  for (const Case& c : cases)
    compare(c);
  if (!app.arguments().contains(QStringLiteral("--no-memory")))
    memoryRun(cases[0]);
  return 0;
}
