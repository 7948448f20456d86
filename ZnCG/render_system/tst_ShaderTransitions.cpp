#include "render_system/PageRenderer.h"

#include "ZnCGGlobalSetting.h"

#include <platform/render/RenderDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QtTest>

using namespace ZnCG_NS;

namespace {

// How much of the layer a transition shows as the progress runs 0, 0.5, 1.
enum class Cover { Grows, Shrinks, Whole };

const QSize kPage(64, 48);
const QRect kLayer(12, 9, 40, 30);
const QRgb kGrey = 0xFF808080;

struct Frame {
  double share = 0;   // mean coverage of the layer's pixels, 0 to 1
  int outside = 0;    // touched pixels outside the layer
  int changed = 0;    // layer pixels that differ from the layer's own
  int brightest = 0;  // highest channel inside the layer
};

}  // namespace

Q_DECLARE_METATYPE(Cover)

class tst_ShaderTransitions : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void coverageFollowsTheProgress_data();
  void coverageFollowsTheProgress();
  void layersWithoutTransitionDrawAsTheDefault();

 private:
  ZnCGItemImage record(int code, const QList<int>& args, double progress) const;
  // The page's frame of these records, drawn in order.
  QImage frame(const QVector<ZnCGItemImage>& records);
  Frame draw(int code, const QList<int>& args, double progress);

  std::unique_ptr<ZnRender::RenderDevice> device_;
  std::unique_ptr<PageRenderer> renderer_;
  ZnRender::TexturePtr layer_;
};

void tst_ShaderTransitions::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance();
  device_ = ZnRender::RenderDevice::Create();
  QVERIFY(device_);
  QCOMPARE(device_->BackendName(), QStringLiteral("opengl"));
  renderer_ = std::make_unique<PageRenderer>(device_.get());
  QVERIFY(renderer_->CreateResources(kPage));
  QImage grey(kLayer.size(), QImage::Format_ARGB32);
  grey.fill(kGrey);
  layer_ = device_->CreateTexture(grey.size(), ZnRender::TextureUsage::Dynamic, false);
  QVERIFY(layer_ && device_->WriteTexture(layer_.get(), grey));
}

void tst_ShaderTransitions::cleanupTestCase() {
  layer_.reset();
  renderer_.reset();
  device_.reset();
}

ZnCGItemImage tst_ShaderTransitions::record(int code, const QList<int>& args,
                                            double progress) const {
  ZnCGItemImage r;
  r.texture = layer_.get();
  r.displayRect = kLayer;
  r.opacity = 1.0;
  r.progress = progress;
  r.shaderType = code;
  for (int i = 0; i < args.size(); ++i)
    r.shaderArgs[i] = args[i];
  return r;
}

QImage tst_ShaderTransitions::frame(const QVector<ZnCGItemImage>& records) {
  renderer_->BeginFrame();
  for (const ZnCGItemImage& r : records)
    renderer_->DrawLayerRecord(r, kPage, false);
  renderer_->EndFrame();
  QImage shown;
  if (!renderer_->ReadBack(kPage, &shown))
    return QImage();
  return shown;
}

Frame tst_ShaderTransitions::draw(int code, const QList<int>& args, double progress) {
  const QImage shown = frame({record(code, args, progress)});
  Frame f;
  if (shown.isNull())
    return f;
  long alpha = 0;
  for (int y = 0; y < kPage.height(); ++y) {
    for (int x = 0; x < kPage.width(); ++x) {
      const QRgb c = shown.pixel(x, y);
      if (!kLayer.contains(x, y)) {
        f.outside += c != 0;
        continue;
      }
      alpha += qAlpha(c);
      f.changed += c != kGrey;
      f.brightest = qMax(f.brightest, qMax(qRed(c), qMax(qGreen(c), qBlue(c))));
    }
  }
  f.share = double(alpha) / (255.0 * kLayer.width() * kLayer.height());
  return f;
}

void tst_ShaderTransitions::coverageFollowsTheProgress_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QList<int>>("args");
  QTest::addColumn<Cover>("cover");
  // Each transition with a type of its own runs as an entrance (argument 1
  // is 0) and an exit (1), with the panel's defaults and with other settings.
  struct Row {
    int code;
    const char* name;
    QList<int> args;
  };
  const Row typed[] = {
      {1, "01 fade-in", {0, 0, 0}},
      {1, "01 fade-in vertical reverse", {0, 1, 1}},
      {2, "02 pull-in", {0, 0, 0}},
      {2, "02 pull-in vertical reverse", {0, 1, 1}},
      {3, "03 curtain", {0, 0}},
      {3, "03 curtain vertical", {0, 1}},
      {6, "06 blinds", {0, 1, 15}},
      {6, "06 blinds horizontal, 3", {0, 0, 3}},
      {6, "06 blinds of density 0", {0, 0, 0}},
      {7, "07 docking", {0, 1}},
      {7, "07 docking horizontal", {0, 0}},
      {8, "08 crossing bars", {0, 0, 8}},
      {8, "08 crossing bars vertical, 3", {0, 1, 3}},
      {9, "09 cut vertical", {0, 0}},
      {9, "09 cut horizontal", {0, 1}},
      {10, "10 multi-path scan", {0, 4}},
      {10, "10 multi-path scan, 1 path", {0, 1}},
      {11, "11 alternating blocks", {0, 0, 10}},
      {11, "11 alternating blocks vertical, 4", {0, 1, 4}},
      {12, "12 scroll", {0, 0}},
      {12, "12 scroll vertical", {0, 1}},
      {13, "13 random curtain fall", {0, 1}},
      {13, "13 random curtain fall horizontal", {0, 0}},
      {14, "14 random strands", {0, 0}},
      {14, "14 random strands vertical", {0, 1}},
      {15, "15 random blocks", {0, 8}},
      {15, "15 random blocks, 2", {0, 2}},
      {16, "16 rotary scan", {0, 0}},
      {16, "16 rotary scan anticlockwise", {0, 1}},
      {18, "18 line-by-line blocks", {0, 0, 0, 10}},
      {18, "18 line-by-line blocks vertical reverse, 3", {0, 1, 1, 3}},
  };
  for (const Row& row : typed) {
    QTest::addRow("%s, entrance", row.name) << row.code << row.args << Cover::Grows;
    QList<int> exit = row.args;
    exit[0] = 1;
    QTest::addRow("%s, exit", row.name) << row.code << exit << Cover::Shrinks;
  }
  // Light and the flip keep the whole layer.
  QTest::newRow("04 light sweep") << 4 << QList<int>{0, 0, -1, 60} << Cover::Whole;
  QTest::newRow("04 light sweep vertical, out and back")
      << 4 << QList<int>{1, 2, -65536, 10} << Cover::Whole;
  QTest::newRow("05 edge light sweep") << 5 << QList<int>{0, -1, 60} << Cover::Whole;
  QTest::newRow("05 edge light sweep backwards")
      << 5 << QList<int>{1, -16711936, 5} << Cover::Whole;
  QTest::newRow("17 3D flip") << 17 << QList<int>{0} << Cover::Whole;
  QTest::newRow("17 3D flip about x") << 17 << QList<int>{1} << Cover::Whole;
  QTest::newRow("unknown code draws the layer") << 42 << QList<int>{1, 1, 1} << Cover::Whole;
}

void tst_ShaderTransitions::coverageFollowsTheProgress() {
  QFETCH(int, code);
  QFETCH(QList<int>, args);
  QFETCH(Cover, cover);
  const Frame start = draw(code, args, 0.0);
  // A few random blocks can all lie on one side of one progress; some
  // progress in between still shows a part of the layer.
  const Frame half = [&] {
    Frame f = draw(code, args, 0.5);
    for (int step = 1; step < 20 && cover != Cover::Whole && (f.share == 0.0 || f.share == 1.0);
         ++step)
      f = draw(code, args, step / 20.0);
    return f;
  }();
  const Frame end = draw(code, args, 1.0);
  for (const Frame* f : {&start, &half, &end})
    QCOMPARE(f->outside, 0);
  const QString shares =
      QStringLiteral("shares %1 %2 %3").arg(start.share).arg(half.share).arg(end.share);
  switch (cover) {
    case Cover::Grows:
      QVERIFY2(start.share == 0.0, qPrintable(shares));
      QVERIFY2(half.share > 0.0 && half.share < 1.0, qPrintable(shares));
      QVERIFY2(end.changed == 0, qPrintable(shares));  // the whole layer, as it is
      break;
    case Cover::Shrinks:
      QVERIFY2(start.changed == 0, qPrintable(shares));
      QVERIFY2(half.share > 0.0 && half.share < 1.0, qPrintable(shares));
      QVERIFY2(end.share == 0.0, qPrintable(shares));
      break;
    case Cover::Whole:
      for (const Frame* f : {&start, &half, &end})
        QVERIFY2(f->share == 1.0, qPrintable(shares));
      QCOMPARE(end.changed, 0);
      // The light lies on the layer half way through.
      if (code == 4 || code == 5)
        QVERIFY2(half.brightest > qRed(kGrey) + 32, qPrintable(QString::number(half.brightest)));
      break;
  }
}

// Layers without a transition take a program of their own; what they show
// must not differ from the transitions program's default, also when the two
// programs take turns within one frame.
void tst_ShaderTransitions::layersWithoutTransitionDrawAsTheDefault() {
  ZnCGItemImage plain = record(0, {}, 1.0);
  plain.opacity = 0.5;
  ZnCGItemImage unknown = record(42, {1, 1, 1}, 1.0);
  unknown.opacity = 0.5;
  const QImage expected = frame({unknown});
  QVERIFY(!expected.isNull());
  const QRgb half = expected.pixel(kLayer.center());
  QVERIFY2(qAlpha(half) > 120 && qAlpha(half) < 136, qPrintable(QString::number(half, 16)));
  QCOMPARE(frame({plain}), expected);
  // An entrance at its start hides its layer; the plain layer drawn after
  // it in the same frame still shows, and the entrance after the plain one
  // still hides.
  const ZnCGItemImage hidden = record(3, {0, 0}, 0.0);
  QCOMPARE(frame({hidden, plain}), expected);
  QCOMPARE(frame({plain, hidden}), expected);
  ZnCGItemImage whole = record(0, {}, 0.0);
  QCOMPARE(frame({whole}).pixel(kLayer.center()), kGrey);
}

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ShaderTransitions test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ShaderTransitions.moc"
