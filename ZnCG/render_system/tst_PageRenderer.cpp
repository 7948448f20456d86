/*
 * Tests the page renderer in two ways: against a recording device, comparing its log of calls,
 * uniforms and clips with expected values, and against OpenGL, comparing pixels read back. A test
 * makes the device first, so that it outlives the renderer and layers that are given a pointer to
 * it, then creates the resources, sets up fake layers or a bare record, draws and looks at the
 * result. Layer lists run from top to bottom but are drawn from the bottom up, so the first
 * recorded draw belongs to the lowest visible layer.
 */
#include "render_system/PageRenderer.h"

#include "SourceItem/ZnCGSubItem.h"
#include "ZnCGGlobalSetting.h"
#include "ZnCGLog.h"
#include "testsupport/FakeLayer.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <limits>
#include <thread>

using namespace ZnCG_NS;
using ZnRender::RecordingDevice;
using ZnRender::RenderDevice;

namespace {

// A layer that shows a picture of its own at its rectangle.
using PictureLayer = ZnCGTest::FakeLayer;

QImage filled(const QSize& size, QRgb argb) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(argb);
  return image;
}

QVector<float> matrixOf(const RecordingDevice::Draw& draw) {
  return draw.uniforms.value(QStringLiteral("WVPMatrix")).value<QVector<float>>();
}

// The tolerance is absolute up to magnitude 1 and relative above it: an expected 0.25 may be off
// by 0.00001, an expected 100 by 0.001. The flip matrices hold entries as large as 100, where
// rounding errors grow with the value.
bool nearMatrix(const QVector<float>& got, const QVector<float>& want) {
  if (got.size() != 16 || want.size() != 16)
    return false;
  for (int i = 0; i < 16; ++i) {
    if (std::abs(got[i] - want[i]) > 1e-5f * qMax(1.0f, std::abs(want[i])))
      return false;
  }
  return true;
}

QString matrixText(const QVector<float>& m) {
  QStringList parts;
  for (float v : m)
    parts << QString::number(double(v), 'g', 7);
  return parts.join(QLatin1Char(','));
}

// Blending may round differently from one graphics driver to another, so each channel, alpha
// included, may be off by the tolerance. Colours are compared as stored, so for premultiplied
// images the wanted colour must be premultiplied too.
bool near(QRgb a, QRgb b, int tolerance = 1) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QString rgbaText(QRgb c) {
  return QStringLiteral("(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// Holds the bare pointer: the caller keeps its TexturePtr alive until the record has been drawn.
// Opacity 1 and progress 1 are neutral values, so that a test sets just what it is about.
ZnCGItemImage record(ZnRender::Texture* texture, const QRectF& rect) {
  ZnCGItemImage r;
  r.texture = texture;
  r.displayRect = rect;
  r.opacity = 1.0;
  r.progress = 1.0;
  return r;
}

// Pixels of image that differ from want(x, y), as text; empty when none.
template <typename F>
QString mismatches(const QImage& image, F want) {
  QStringList out;
  for (int y = 0; y < image.height() && out.size() < 5; ++y) {
    for (int x = 0; x < image.width() && out.size() < 5; ++x) {
      if (!near(image.pixel(x, y), want(x, y))) {
        out << QStringLiteral("%1,%2 got %3 want %4")
                   .arg(x)
                   .arg(y)
                   .arg(rgbaText(image.pixel(x, y)), rgbaText(want(x, y)));
      }
    }
  }
  return out.join(QStringLiteral("; "));
}

const QSize kPage(64, 48);

}  // namespace

class tst_PageRenderer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  // On the recording device: calls and uniforms.
  void resourcesFailWithTheirLogText_data();
  void resourcesFailWithTheirLogText();
  void matrixFollowsTheFormula_data();
  void matrixFollowsTheFormula();
  void snapRectGivesWholePixelsInRange_data();
  void snapRectGivesWholePixelsInRange();
  void frameDrawsBottomToTopAndSetsUniforms();
  void videoChannelAlwaysGetsArg6();
  void flipTurnsTheQuadAndResetsAnimatorType_data();
  void flipTurnsTheQuadAndResetsAnimatorType();
  void postDrawRunsInsideTheLayerScene();
  void hiddenAndEditedLayersAreSkippedAndUnlocked();
  void frameHoldsOneLayerLockAtATime();
  void dragPictureFadesChosenLayersAndOutlines();
  void noiseImageFollowsItsPatterns();
  void changedFramesDrawOnlyWhereLayersChanged_data();
  void changedFramesDrawOnlyWhereLayersChanged();

  // On OpenGL: pixels of real frames.
  void emptyPageIsTransparent();
  void halfTransparentSquareLandsOnItsPixels();
  void rotationTurnsClockwise();
  void flipEdgeOnDrawsNothing();
  void dragPictureIsFadedWithGreenOutline();
  void outputTextureIsSharedByHandle();
  void readBackOfLargerPageKeepsOutsideClear();
  void layerBoundsHoldEveryPixelDrawn_data();
  void layerBoundsHoldEveryPixelDrawn();
  void changedFramesMatchWholeFrames();

 private:
  QString appDir_;
};

void tst_PageRenderer::initTestCase() {
  // The directory is prepared before the settings singleton is first used, since that use opens
  // the log files that resourcesFailWithTheirLogText later reads from the log folder below
  // appDir_.
  appDir_ = ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance();  // opens the engine's log files
}

void tst_PageRenderer::resourcesFailWithTheirLogText_data() {
  QTest::addColumn<QString>("operation");
  // How many calls of the operation succeed before one fails. The four texture rows thus fix the
  // order in which CreateResources makes its textures: with 2, the output and frame textures are
  // made and the selection surface is the one that fails.
  QTest::addColumn<int>("succeeding");
  QTest::addColumn<QString>("logText");
  QTest::newRow("output texture") << "CreateTexture" << 0 << "zncg CreateTexture1 failed!";
  QTest::newRow("frame target") << "CreateTexture" << 1 << "zncg CreateTexture2 failed!";
  QTest::newRow("selection surface")
      << "CreateTexture" << 2 << "zncg CreateRenderTarget SelectionSurface failed!";
  QTest::newRow("drag texture") << "CreateTexture" << 3
                                << "zncg CreateTexture SelectionSurfaceOut failed!";
  QTest::newRow("shaders") << "CreateProgram" << 0 << "";
}

void tst_PageRenderer::resourcesFailWithTheirLogText() {
  QFETCH(QString, operation);
  QFETCH(int, succeeding);
  QFETCH(QString, logText);
  RecordingDevice device;
  device.FailOperation(operation, succeeding);
  PageRenderer renderer(&device);
  QVERIFY(!renderer.CreateResources(kPage));
  // Flushed so that the message is in the files before they are read. The whole folder is
  // searched, which keeps the test independent of the log's file name; the four texts differ, so a
  // line from an earlier row cannot satisfy a later one.
  ZnCGLog::Flush();
  QByteArray log;
  for (const QFileInfo& f : QDir(appDir_ + "/log").entryInfoList(QDir::Files)) {
    QFile file(f.absoluteFilePath());
    if (file.open(QIODevice::ReadOnly))
      log += file.readAll();
  }
  if (!logText.isEmpty())
    QVERIFY2(log.contains(logText.toUtf8()), log.right(400).constData());
  // Nothing half made stays reachable by handle.
  renderer.ReleaseResources();
  QVERIFY(!renderer.OutputHandle());
  QVERIFY(!renderer.DragHandle());

  // Without a device nothing is made.
  PageRenderer none(nullptr);
  QVERIFY(!none.CreateResources(kPage));
}

// Sixteen floats row by row, with the translation in entries 12 and 13. For a layer centre c on a
// page of W x H they are (c.x - 0.5 - W/2) / W * 2 and (H/2 + 0.5 - c.y) / H * 2. The moved layer
// gives -620.5 / 960, about -0.646, and 205.5 / 540, about 0.381: left of the middle and above it,
// as y points up here and down on the page.
void tst_PageRenderer::matrixFollowsTheFormula_data() {
  QTest::addColumn<QSize>("page");
  QTest::addColumn<QRectF>("rect");
  QTest::addColumn<double>("angle");
  // For the odd page W/2 and H/2 are 50 and 25, not 50.5 and 25.5, which cancels the half pixel,
  // so both translations come out as 0. In the quarter turn the quad's point (1, 0) goes to (0,
  // -2): on a page 100 high that is 100 pixels below the middle, half of the layer's width of 200.
  QTest::addColumn<QVector<float>>("expected");
  // Whole page: only the half-pixel translation is left.
  QTest::newRow("full hd page") << QSize(1920, 1080) << QRectF(0, 0, 1920, 1080) << 0.0
                                << QVector<float>{1, 0, 0, 0, 0,           1,          0, 0,
                                                  0, 0, 1, 0, -0.5f / 960, 0.5f / 540, 0, 1};
  // A quarter-size layer: scale 0.25, centre (340, 335).
  QTest::newRow("moved layer") << QSize(1920, 1080) << QRectF(100, 200, 480, 270) << 0.0
                               << QVector<float>{0.25f,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0.25f,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 1,
                                                 0,
                                                 float((340 - 0.5 - 960) / 960.0),
                                                 float((540.5 - 335) / 540.0),
                                                 0,
                                                 1};
  // Odd sizes divide W and H as integers.
  QTest::newRow("odd page") << QSize(101, 51) << QRectF(0, 0, 101, 51) << 0.0
                            << QVector<float>{1,
                                              0,
                                              0,
                                              0,
                                              0,
                                              1,
                                              0,
                                              0,
                                              0,
                                              0,
                                              1,
                                              0,
                                              float((50.5 - 0.5 - 50) / 101 * 2),
                                              float((25 + 0.5 - 25.5) / 51 * 2),
                                              0,
                                              1};
  // 90 degrees clockwise on a 2:1 page, turned in pixel units:
  // S2 x Z x S3 = [[0,-2],[0.5,0]].
  QTest::newRow("quarter turn") << QSize(200, 100) << QRectF(0, 0, 200, 100) << 90.0
                                << QVector<float>{0, -2, 0, 0, 0.5f,    0,     0, 0,
                                                  0, 0,  1, 0, -0.005f, 0.01f, 0, 1};
}

void tst_PageRenderer::matrixFollowsTheFormula() {
  QFETCH(QSize, page);
  QFETCH(QRectF, rect);
  QFETCH(double, angle);
  QFETCH(QVector<float>, expected);
  RecordingDevice device;
  PageRenderer renderer(&device);
  QVERIFY(renderer.CreateResources(page));
  PictureLayer layer(&device);
  layer.SetPicture(filled(QSize(8, 8), 0xFFFFFFFF), rect);
  layer.SetAngle(angle);
  device.ClearLog();
  renderer.DrawFrame(PageFrame({&layer}, 0, page));
  QCOMPARE(device.Draws().size(), 1);
  const QVector<float> got = matrixOf(device.Draws().first());
  // The cosine of a quarter turn is a tiny float, not 0.
  QVector<float> rounded = got;
  for (float& v : rounded) {
    if (std::abs(v) < 1e-6f)
      v = 0;
  }
  QVERIFY2(nearMatrix(rounded, expected),
           qPrintable(matrixText(got) + " vs " + matrixText(expected)));
}

void tst_PageRenderer::snapRectGivesWholePixelsInRange_data() {
  QTest::addColumn<QRectF>("rect");
  QTest::addColumn<QRectF>("snapped");
  // Finite values beyond the range are cut to 2 to the power of 30 with the sign kept, so 3e9
  // becomes 1073741824 and -3e9 its negative. Infinities and NaN become 0 instead, and a good
  // value beside them, such as the height 2, is kept.
  const double limit = double(1 << 30);
  const double inf = std::numeric_limits<double>::infinity();
  QTest::newRow("nearest") << QRectF(0.5, -1.6, 10.4, 10.6) << QRectF(1, -2, 10, 11);
  QTest::newRow("beyond int") << QRectF(3e9, -3e9, 1e300, 5) << QRectF(limit, -limit, limit, 5);
  QTest::newRow("not finite") << QRectF(qQNaN(), inf, -inf, 2) << QRectF(0, 0, 0, 2);
}

void tst_PageRenderer::snapRectGivesWholePixelsInRange() {
  QFETCH(QRectF, rect);
  QFETCH(QRectF, snapped);
  QCOMPARE(PageRenderer::SnapRect(rect), snapped);
}

void tst_PageRenderer::frameDrawsBottomToTopAndSetsUniforms() {
  RecordingDevice device;
  PageRenderer renderer(&device);
  QVERIFY(renderer.CreateResources(kPage));
  PictureLayer top(&device), bottom(&device);
  top.SetPicture(filled(QSize(4, 4), 0xFFFF0000), QRectF(1, 2, 10.4, 20.6));
  bottom.SetPicture(filled(QSize(4, 4), 0xFF00FF00), QRectF(0, 0, 8, 8));
  top.SetTransparency(25);
  device.ClearLog();
  // The top layer stands first in the list and is drawn last, so draws[1] is the one with 25
  // percent transparency, whose Scalar is 1 - 0.25 = 0.75. Its 10.4 x 20.6 rectangle gives a width
  // of 10 and a height of 21.
  renderer.DrawFrame(PageFrame({&top, &bottom}, 1234, kPage));
  const QVector<RecordingDevice::Draw> draws = device.Draws();
  QCOMPARE(draws.size(), 2);
  QCOMPARE(draws[0].uniforms.value("Scalar").toFloat(), 1.0f);  // bottom first
  const RecordingDevice::Draw& last = draws[1];
  QCOMPARE(last.uniforms.value("Scalar").toFloat(), 0.75f);
  // Snapped to whole pixels.
  QCOMPARE(last.uniforms.value("g_Width").toFloat(), 10.0f);
  QCOMPARE(last.uniforms.value("g_Height").toFloat(), 21.0f);
  QCOMPARE(last.uniforms.value("Progress").toFloat(), 1.0f);
  QCOMPARE(last.uniforms.value("VSProgress").toFloat(), 1.0f);
  QCOMPARE(last.uniforms.value("AnimatorType").toInt(), 0);
  QCOMPARE(last.samplers.value(0).borderArgb, 0x00000000u);
  QCOMPARE(last.samplers.value(1).borderArgb, 0xFFFFFFFFu);
  QCOMPARE(last.samplers.value(1).filter, ZnRender::SamplerState::Point);
  QCOMPARE(last.target->Size(), kPage);
  QVERIFY(!top.LockedElsewhere());
  QVERIFY(!bottom.LockedElsewhere());
  // The frame ends with one copy into the output texture.
  QCOMPARE(device.CountCalls("CopyTexture"), 1);
  // The copy has to be the last call: readers of the shared output texture would otherwise miss
  // what was drawn after it. Reading back is left to the caller, as it would make the frame wait
  // for the graphics card.
  QVERIFY(device.Calls().last().startsWith("CopyTexture"));
  QCOMPARE(device.CountCalls("ReadBack"), 0);
}

void tst_PageRenderer::videoChannelAlwaysGetsArg6() {
  struct Case {
    CSoureType type;
    int expected;
  };
  const Case cases[] = {{CSoureType_Channel, 1}, {CSoureType_Image, 0}, {CSoureType_Movie, 0}};
  for (const Case& c : cases) {
    RecordingDevice device;
    PageRenderer renderer(&device);
    QVERIFY(renderer.CreateResources(kPage));
    PictureLayer layer(&device, c.type);
    layer.SetPicture(filled(QSize(4, 4), 0xFFFFFFFF), QRectF(0, 0, 4, 4));
    device.ClearLog();
    renderer.DrawFrame(PageFrame({&layer}, 0, kPage));
    QCOMPARE(device.Draws().size(), 1);
    QCOMPARE(device.Draws().first().uniforms.value("g_arg_6").toInt(), c.expected);
  }
  // Whatever the record holds.
  RecordingDevice device;
  PageRenderer renderer(&device);
  QVERIFY(renderer.CreateResources(kPage));
  ZnRender::TexturePtr texture =
      device.CreateTexture(QSize(4, 4), ZnRender::TextureUsage::Dynamic, false);
  ZnCGItemImage r = record(texture.get(), QRectF(0, 0, 4, 4));
  r.shaderArgs[5] = 7;
  r.shaderArgs[0] = 3;
  device.ClearLog();
  // The last argument says whether the layer is a video channel: true overrides the record's 7
  // with 1, false passes it on. The arguments count from 0 in the record and from 1 in the shader,
  // so shaderArgs[5] is g_arg_6 and shaderArgs[0] is g_arg_1.
  renderer.DrawLayerRecord(r, kPage, true);
  renderer.DrawLayerRecord(r, kPage, false);
  QCOMPARE(device.Draws().at(0).uniforms.value("g_arg_6").toInt(), 1);
  QCOMPARE(device.Draws().at(1).uniforms.value("g_arg_6").toInt(), 7);
  QCOMPARE(device.Draws().at(1).uniforms.value("g_arg_1").toInt(), 3);
}

void tst_PageRenderer::flipTurnsTheQuadAndResetsAnimatorType_data() {
  QTest::addColumn<int>("shaderType");
  QTest::addColumn<int>("arg1");
  QTest::addColumn<int>("animatorType");
  // Shader type 17 is the flip: it turns the quad by progress times 360 degrees, so the 0.25 used
  // by the test is 90 degrees. The row of the turned axis then keeps just its z entry, and the
  // pixel shader gets AnimatorType 0, because the matrix does the work. Argument 0 turns about y,
  // 1 about x.
  QTest::addColumn<QVector<float>>("expected");
  // A quarter of a turn about y on a 100 x 100 page: x collapses, z takes it.
  QTest::newRow("flip about y") << 17 << 0 << 0
                                << QVector<float>{0,     0, -100, 0, 0,      1,     0, 0,
                                                  0.01f, 0, 0,    0, -0.01f, 0.01f, 0, 1};
  QTest::newRow("flip about x") << 17 << 1 << 0
                                << QVector<float>{1, 0,      0, 0, 0,      0,     100, 0,
                                                  0, -0.01f, 0, 0, -0.01f, 0.01f, 0,   1};
  // Other shader types go to the pixel shader unchanged, without a turn.
  QTest::newRow("transition") << 5 << 0 << 5 << QVector<float>{1, 0, 0, 0, 0,      1,     0, 0,
                                                               0, 0, 1, 0, -0.01f, 0.01f, 0, 1};
}

void tst_PageRenderer::flipTurnsTheQuadAndResetsAnimatorType() {
  QFETCH(int, shaderType);
  QFETCH(int, arg1);
  QFETCH(int, animatorType);
  QFETCH(QVector<float>, expected);
  const QSize page(100, 100);
  RecordingDevice device;
  PageRenderer renderer(&device);
  QVERIFY(renderer.CreateResources(page));
  ZnRender::TexturePtr texture =
      device.CreateTexture(QSize(4, 4), ZnRender::TextureUsage::Dynamic, false);
  ZnCGItemImage r = record(texture.get(), QRectF(0, 0, 100, 100));
  r.shaderType = shaderType;
  r.shaderArgs[0] = arg1;
  r.progress = 0.25;
  device.ClearLog();
  renderer.DrawLayerRecord(r, page, false);
  QCOMPARE(device.Draws().size(), 1);
  const RecordingDevice::Draw draw = device.Draws().first();
  QCOMPARE(draw.uniforms.value("AnimatorType").toInt(), animatorType);
  QCOMPARE(draw.uniforms.value("Progress").toFloat(), 0.25f);
  QCOMPARE(draw.uniforms.value("VSProgress").toFloat(), 0.25f);
  QVector<float> got = matrixOf(draw);
  for (float& v : got) {
    if (std::abs(v) < 1e-6f)
      v = 0;
  }
  QVERIFY2(nearMatrix(got, expected), qPrintable(matrixText(got) + " vs " + matrixText(expected)));
}

void tst_PageRenderer::postDrawRunsInsideTheLayerScene() {
  RecordingDevice device;
  PageRenderer renderer(&device);
  QVERIFY(renderer.CreateResources(kPage));
  ZnRender::TexturePtr texture =
      device.CreateTexture(QSize(4, 4), ZnRender::TextureUsage::Dynamic, false);
  ZnCGItemImage r = record(texture.get(), QRectF(0, 0, 4, 4));
  int calls = 0;
  // The callback marks where it ran in the device's call log.
  r.postDraw = [&] {
    ++calls;
    device.Clear(0x12345678);
  };
  device.ClearLog();
  renderer.DrawLayerRecord(r, kPage, false);
  QCOMPARE(calls, 1);
  const QStringList log = device.Calls();
  const int draw = log.indexOf("DrawQuad");
  QVERIFY(draw >= 0);
  // QStringList::value gives an empty string past the end, so a short log fails the comparison
  // instead of reading out of range. The marker must come straight after the draw and before
  // EndScene, so that what a callback draws goes into the same scene and over the layer.
  QCOMPARE(log.value(draw + 1), QStringLiteral("Clear 0x12345678"));
  QCOMPARE(log.value(draw + 2), QStringLiteral("EndScene"));
}

void tst_PageRenderer::hiddenAndEditedLayersAreSkippedAndUnlocked() {
  RecordingDevice device;
  PageRenderer renderer(&device);
  QVERIFY(renderer.CreateResources(kPage));
  PictureLayer hidden(&device), edited(&device), shown(&device);
  for (PictureLayer* layer : {&hidden, &edited, &shown}) {
    layer->SetPicture(filled(QSize(4, 4), 0xFFFFFFFF), QRectF(0, 0, 4, 4));
  }
  hidden.SetShowModel(SubItemHide);
  edited.SetEdit(true);
  device.ClearLog();
  // Three layers go in and one draw comes out. The hidden one and the edited one are left out, the
  // edited one even before it is refreshed, and the locks of skipped layers must be free again
  // just like that of the drawn one.
  renderer.DrawFrame(PageFrame({&hidden, &edited, &shown}, 0, kPage));
  QCOMPARE(device.Draws().size(), 1);
  QCOMPARE(edited.refreshes, 0);  // not even asked
  QVERIFY(!hidden.LockedElsewhere());
  QVERIFY(!edited.LockedElsewhere());
  QVERIFY(!shown.LockedElsewhere());
  // A layer that is not due yet is not drawn either.
  PictureLayer later(&device);
  later.SetPicture(filled(QSize(4, 4), 0xFFFFFFFF), QRectF(0, 0, 4, 4));
  later.SetDelayTime(5000);
  device.ClearLog();
  renderer.DrawFrame(PageFrame({&later}, 100, kPage));
  QCOMPARE(device.Draws().size(), 0);
  QVERIFY(!later.LockedElsewhere());
}

void tst_PageRenderer::frameHoldsOneLayerLockAtATime() {
  RecordingDevice device;
  PictureLayer top(&device), middle(&device), bottom(&device);
  const QList<PictureLayer*> layers{&top, &middle, &bottom};
  for (PictureLayer* layer : layers)
    layer->SetPicture(filled(QSize(4, 4), 0xFFFFFFFF), QRectF(0, 0, 4, 4));
  top.SetLayerName(QStringLiteral("top"));
  middle.SetLayerName(QStringLiteral("middle"));
  bottom.SetLayerName(QStringLiteral("bottom"));
  // Which layers are locked while each record is handed over.
  QStringList lockedAtEach;
  // ForEach hands the records over from the bottom up, and at each step the lock of that layer
  // alone is held. If the walk took the next lock before giving up the last one, an entry would
  // read bottom+middle, and the frame could hold up edits to layers it is not drawing.
  PageFrame({&top, &middle, &bottom}, 0, kPage).ForEach([&](const LayerFrame& frame) {
    QStringList locked;
    for (PictureLayer* layer : layers) {
      if (layer->LockedElsewhere())
        locked << layer->GetLayerName();
    }
    lockedAtEach << locked.join(QLatin1Char('+'));
    QVERIFY(frame.Record().texture);
  });
  QCOMPARE(lockedAtEach, QStringList({"bottom", "middle", "top"}));
  for (PictureLayer* layer : layers)
    QVERIFY(!layer->LockedElsewhere());
}

void tst_PageRenderer::dragPictureFadesChosenLayersAndOutlines() {
  RecordingDevice device;
  PageRenderer renderer(&device);
  QVERIFY(renderer.CreateResources(kPage));
  PictureLayer chosen(&device), other(&device), editedChosen(&device);
  chosen.SetPicture(filled(QSize(4, 4), 0xFFFFFFFF), QRectF(10, 10, 4, 4));
  other.SetPicture(filled(QSize(4, 4), 0xFFFFFFFF), QRectF(0, 0, 4, 4));
  editedChosen.SetPicture(filled(QSize(4, 4), 0xFFFFFFFF), QRectF(20, 20, 4, 4));
  chosen.SetChosen(true);
  editedChosen.SetChosen(true);
  editedChosen.SetEdit(true);
  device.ClearLog();
  // Asks for the chosen layers only, so other is missing from the picture, while the edited one,
  // which a normal frame skips, is drawn. The offset (5, -3) moves the layers and the outline
  // alike.
  renderer.DrawDragPicture(
      PageFrame({&chosen, &other, &editedChosen}, 0, kPage, PageFrame::Layers::Chosen),
      QPoint(5, -3), QRectF(10, 10, 14, 14));
  const QVector<RecordingDevice::Draw> draws = device.Draws();
  // The layer edited in place still shows in the drag picture.
  QCOMPARE(draws.size(), 2);
  for (const RecordingDevice::Draw& draw : draws) {
    QCOMPARE(draw.uniforms.value("Scalar").toFloat(), 0.4f);
    QCOMPARE(draw.uniforms.value("AnimatorType").toInt(), 0);
    QCOMPARE(draw.target->Size(), kPage);
  }
  // Moved by the offset: centre (12 + 5, 12 - 3) on a 64 x 48 page.
  const QVector<float> m = matrixOf(draws[1]);
  QCOMPARE(m[12], float((17 - 0.5 - 32) / 64 * 2));
  QCOMPARE(m[13], float((24 + 0.5 - 9) / 48 * 2));
  // The given 14 x 14 rectangle moved by the offset starts at (15, 7) and ends at (29, 21), since
  // the right and bottom lines lie at start plus size. The first point comes again at the end to
  // close the strip.
  QVERIFY(device.Calls().contains("DrawLineStrip (15,7) (29,7) (29,21) (15,21) (15,7) 0xff00ff00"));
  QVERIFY(device.Calls().last().startsWith("CopyTexture"));
  QVERIFY(!chosen.LockedElsewhere());
}

void tst_PageRenderer::noiseImageFollowsItsPatterns() {
  const QImage noise = PageRenderer::MakeNoiseImage(42);
  QCOMPARE(noise.size(), QSize(101, 200));
  // Three bands of rows: 0 to 49 rise from left to right and end in a white column, 50 to 99 are
  // shuffled values, and 100 to 199 are held to the common rule alone, opaque with red as the one
  // channel in use.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 101; ++x) {
      const QRgb p = noise.pixel(x, y);
      if (y < 50 && x == 100) {
        QCOMPARE(p, 0xFFFFFFFFu);
        continue;
      }
      QCOMPARE(qAlpha(p), 255);
      QCOMPARE(qGreen(p), 0);
      QCOMPARE(qBlue(p), 0);
    }
  }
  for (int y = 0; y < 50; ++y) {
    QCOMPARE(qRed(noise.pixel(0, y)), 0);
    for (int x = 2; x < 100; ++x)
      QVERIFY(qRed(noise.pixel(x - 1, y)) < qRed(noise.pixel(x, y)));
    QVERIFY(qRed(noise.pixel(1, y)) >= 1 && qRed(noise.pixel(99, y)) <= 254);
  }
  for (int y = 50; y < 100; ++y) {
    QSet<int> values;
    for (int x = 0; x < 101; ++x)
      values.insert(qRed(noise.pixel(x, y)));
    QCOMPARE(values.size(), 101);  // a permutation of 0 to 100
    QVERIFY(!values.contains(101));
  }
  // The rows are shuffled, not copies of each other.
  QVERIFY(noise.copy(0, 50, 101, 1) != noise.copy(0, 51, 101, 1));
  QVERIFY(noise != PageRenderer::MakeNoiseImage(43));
}

// ---- pixels on OpenGL ----

void tst_PageRenderer::emptyPageIsTransparent() {
  std::unique_ptr<RenderDevice> device = RenderDevice::Create();
  QVERIFY(device);
  QCOMPARE(device->BackendName(), QStringLiteral("opengl"));
  PageRenderer renderer(device.get());
  QVERIFY(renderer.CreateResources(kPage));
  // Starts at the wrong size and in red, so that a read-back that left the image as it was could
  // not pass. An empty page must come out as 0 in all four channels.
  QImage shown(QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::red);
  renderer.DrawFrame(PageFrame({}, 0, kPage));
  QVERIFY(renderer.ReadBack(kPage, &shown));
  QCOMPARE(shown.size(), kPage);
  QCOMPARE(shown.format(), QImage::Format_ARGB32_Premultiplied);
  QCOMPARE(mismatches(shown, [](int, int) { return 0u; }), QString());
}

void tst_PageRenderer::halfTransparentSquareLandsOnItsPixels() {
  std::unique_ptr<RenderDevice> device = RenderDevice::Create();
  PageRenderer renderer(device.get());
  QVERIFY(renderer.CreateResources(kPage));
  PictureLayer square(device.get());
  // The red square covers columns 20 to 29 and rows 10 to 19, the blue one columns 0 to 21 and
  // rows 0 to 11, so they share a 2 x 2 corner. One page thus shows red over blue, red over
  // nothing, blue alone and empty ground.
  square.SetPicture(filled(QSize(10, 10), 0xFFFF0000), QRectF(20, 10, 10, 10));
  square.SetTransparency(50);
  PictureLayer below(device.get());
  below.SetPicture(filled(QSize(22, 12), 0xFF0000FF), QRectF(0, 0, 22, 12));
  renderer.DrawFrame(PageFrame({&square, &below}, 0, kPage));
  QImage shown;
  QVERIFY(renderer.ReadBack(kPage, &shown));
  const QRect red(20, 10, 10, 10), blue(0, 0, 22, 12);
  QCOMPARE(mismatches(shown,
                      [&](int x, int y) -> QRgb {
                        const bool r = red.contains(x, y), b = blue.contains(x, y);
                        // Half of 255 is 127.5. Over blue, the red gives 128 and leaves 127 of the
                        // blue with full alpha; over nothing, colour and alpha both stay at 128,
                        // since the page holds premultiplied pixels. The comparison allows one
                        // step, so 127 passes as well.
                        if (r && b)
                          return qRgba(128, 0, 127, 255);  // half red over blue
                        if (r)
                          return qRgba(128, 0, 0, 128);  // premultiplied half red
                        if (b)
                          return qRgba(0, 0, 255, 255);
                        return 0;
                      }),
           QString());
}

void tst_PageRenderer::rotationTurnsClockwise() {
  std::unique_ptr<RenderDevice> device = RenderDevice::Create();
  PageRenderer renderer(device.get());
  QVERIFY(renderer.CreateResources(kPage));
  // Left half red, right half green, 20 x 10 centred at (32, 24).
  QImage picture = filled(QSize(20, 10), 0xFFFF0000);
  for (int y = 0; y < 10; ++y) {
    for (int x = 10; x < 20; ++x)
      picture.setPixel(x, y, 0xFF00FF00);
  }
  PictureLayer layer(device.get());
  // The rectangle is given unturned: the turn is about its centre (32, 24), so 20 x 10 becomes 10
  // x 20 from column 32 - 5 = 27 and row 24 - 10 = 14. Two colours tell clockwise from
  // counter-clockwise, which a plain picture could not.
  layer.SetPicture(picture, QRectF(22, 19, 20, 10));
  layer.SetAngle(90);
  renderer.DrawFrame(PageFrame({&layer}, 0, kPage));
  QImage shown;
  QVERIFY(renderer.ReadBack(kPage, &shown));
  // Turned clockwise: the left (red) half is now on top, upright 10 x 20.
  const QRect top(27, 14, 10, 10), bottom(27, 24, 10, 10);
  QCOMPARE(mismatches(shown,
                      [&](int x, int y) -> QRgb {
                        if (top.contains(x, y))
                          return 0xFFFF0000;
                        if (bottom.contains(x, y))
                          return 0xFF00FF00;
                        return 0;
                      }),
           QString());
}

void tst_PageRenderer::flipEdgeOnDrawsNothing() {
  std::unique_ptr<RenderDevice> device = RenderDevice::Create();
  PageRenderer renderer(device.get());
  QVERIFY(renderer.CreateResources(kPage));
  QImage picture = filled(QSize(16, 16), 0xFFFF0000);
  for (int y = 0; y < 16; ++y) {
    for (int x = 8; x < 16; ++x)
      picture.setPixel(x, y, 0xFF00FF00);
  }
  ZnRender::TexturePtr texture =
      device->CreateTexture(picture.size(), ZnRender::TextureUsage::Dynamic, false);
  QVERIFY(device->WriteTexture(texture.get(), picture));
  struct Case {
    double progress;
    int axis;
    bool drawn;
    bool mirrored;
  };
  // Progress times 360 degrees: 0.25 and 0.75 are 90 and 270 degrees, where the quad stands edge
  // on and touches no pixel; 0.5 is half a turn about y, which swaps left and right; 1.0 is a full
  // turn and looks like the plain picture.
  const Case cases[] = {{0.25, 0, false, false},
                        {0.75, 1, false, false},
                        {0.5, 0, true, true},
                        {1.0, 0, true, false}};
  for (const Case& c : cases) {
    ZnCGItemImage r = record(texture.get(), QRectF(24, 16, 16, 16));
    r.shaderType = 17;
    r.shaderArgs[0] = c.axis;
    r.progress = c.progress;
    renderer.BeginFrame();
    renderer.DrawLayerRecord(r, kPage, false);
    renderer.EndFrame();
    QImage shown;
    QVERIFY(renderer.ReadBack(kPage, &shown));
    const QRect area(24, 16, 16, 16);
    const QString bad = mismatches(shown, [&](int x, int y) -> QRgb {
      if (!c.drawn || !area.contains(x, y))
        return 0;
      const bool leftHalf = x < 32;
      // The area starts at 24 and is 16 wide, so column 32 is its middle. Red is expected on the
      // left when not mirrored and on the right when mirrored, which is when the two flags differ.
      return (leftHalf != c.mirrored) ? 0xFFFF0000 : 0xFF00FF00;
    });
    QVERIFY2(bad.isEmpty(), qPrintable(QStringLiteral("progress %1: ").arg(c.progress) + bad));
  }
}

void tst_PageRenderer::dragPictureIsFadedWithGreenOutline() {
  std::unique_ptr<RenderDevice> device = RenderDevice::Create();
  PageRenderer renderer(device.get());
  QVERIFY(renderer.CreateResources(kPage));
  PictureLayer layer(device.get());
  layer.SetPicture(filled(QSize(8, 8), 0xFFFFFFFF), QRectF(10, 10, 8, 8));
  layer.SetChosen(true);
  renderer.DrawDragPicture(PageFrame({&layer}, 0, kPage, PageFrame::Layers::Chosen), QPoint(20, 4),
                           QRectF(10, 10, 8, 8));
  ZnRender::TexturePtr drag = device->OpenSharedTexture(renderer.DragHandle());
  QVERIFY(drag);
  QImage out;
  QVERIFY(device->ReadBack(drag.get(), &out));
  // The layer at (10, 10) moved by (20, 4). White at 0.4 opacity is 255 * 0.4 = 102 in each
  // channel, since the pixels are premultiplied. The outline's right and lower lines lie at 38 and
  // 22, one past the last column and row of the body.
  const QRect body(30, 14, 8, 8);
  const QRgb green = 0xFF00FF00;
  const QRgb faded = qRgba(102, 102, 102, 102);
  // Outline corners (30,14) to (38,22), drawn over the faded picture.
  QCOMPARE(out.pixel(33, 14), green);
  QCOMPARE(out.pixel(38, 17), green);
  QCOMPARE(out.pixel(33, 22), green);
  QCOMPARE(out.pixel(30, 18), green);
  QVERIFY2(near(out.pixel(33, 17), faded), qPrintable(rgbaText(out.pixel(33, 17))));
  QCOMPARE(out.pixel(5, 5), 0u);
  QCOMPARE(out.pixel(12, 12), 0u);  // nothing at the layer's own place
  QVERIFY(body.contains(33, 17));
}

void tst_PageRenderer::outputTextureIsSharedByHandle() {
  std::unique_ptr<RenderDevice> device = RenderDevice::Create();
  // The second device has no part in the drawing: it gets the picture through the handle alone, so
  // the test fails if the texture is not really shared or the copy into it is missing.
  std::unique_ptr<RenderDevice> viewer = RenderDevice::Create();
  PageRenderer renderer(device.get());
  QVERIFY(renderer.CreateResources(kPage));
  QVERIFY(renderer.OutputHandle());
  QVERIFY(renderer.OutputHandle() != renderer.DragHandle());
  PictureLayer layer(device.get());
  layer.SetPicture(filled(QSize(4, 4), 0xFF336699), QRectF(0, 0, 64, 48));
  renderer.DrawFrame(PageFrame({&layer}, 0, kPage));
  ZnRender::TexturePtr opened = viewer->OpenSharedTexture(renderer.OutputHandle());
  QVERIFY(opened);
  QImage out;
  QVERIFY(viewer->ReadBack(opened.get(), &out));
  QCOMPARE(out.pixel(40, 30), qRgba(0x33, 0x66, 0x99, 0xFF));
}

void tst_PageRenderer::readBackOfLargerPageKeepsOutsideClear() {
  std::unique_ptr<RenderDevice> device = RenderDevice::Create();
  PageRenderer renderer(device.get());
  QVERIFY(renderer.CreateResources(QSize(16, 16)));
  PictureLayer layer(device.get());
  layer.SetPicture(filled(QSize(4, 4), 0xFFFFFFFF), QRectF(0, 0, 32, 32));
  // The page grew after its targets were made: they keep their size.
  renderer.DrawFrame(PageFrame({&layer}, 0, QSize(32, 32)));
  QImage shown;
  // The image is asked for at 32 x 32 though the targets hold 16 x 16. The layer covers the whole
  // larger page, so white at (20, 20) would mean that the targets had grown, and any other colour
  // that the part beyond them was not cleared.
  QVERIFY(renderer.ReadBack(QSize(32, 32), &shown));
  QCOMPARE(shown.size(), QSize(32, 32));
  QCOMPARE(shown.pixel(8, 8), 0xFFFFFFFFu);
  QCOMPARE(shown.pixel(20, 20), 0u);
}

// ---- what a changed frame draws again ----

void tst_PageRenderer::layerBoundsHoldEveryPixelDrawn_data() {
  QTest::addColumn<QRectF>("rect");
  QTest::addColumn<double>("angle");
  QTest::addColumn<int>("shaderType");
  QTest::addColumn<int>("axis");
  QTest::addColumn<double>("progress");
  QTest::newRow("plain") << QRectF(10, 8, 20, 12) << 0.0 << 0 << 0 << 1.0;
  QTest::newRow("between pixels") << QRectF(10.4, 8.6, 19.7, 12.2) << 0.0 << 0 << 0 << 1.0;
  QTest::newRow("turned 30") << QRectF(20, 14, 24, 10) << 30.0 << 0 << 0 << 1.0;
  QTest::newRow("turned 90, odd size") << QRectF(20, 14, 23, 9) << 90.0 << 0 << 0 << 1.0;
  QTest::newRow("turned back 135") << QRectF(14, 10, 30, 20) << -135.0 << 0 << 0 << 1.0;
  QTest::newRow("flipped about y") << QRectF(16, 10, 30, 20) << 0.0 << 17 << 0 << 0.4;
  QTest::newRow("flipped about x, turned") << QRectF(16, 10, 30, 20) << 20.0 << 17 << 1 << 0.85;
  QTest::newRow("partly off the page") << QRectF(-10, 40, 30, 20) << 10.0 << 0 << 0 << 1.0;
}

// Every pixel a layer's quad touches lies in its bounds, which are no more
// than a few pixels larger than what it touches.
void tst_PageRenderer::layerBoundsHoldEveryPixelDrawn() {
  QFETCH(QRectF, rect);
  QFETCH(double, angle);
  QFETCH(int, shaderType);
  QFETCH(int, axis);
  QFETCH(double, progress);
  std::unique_ptr<RenderDevice> device = RenderDevice::Create();
  PageRenderer renderer(device.get());
  QVERIFY(renderer.CreateResources(kPage));
  ZnRender::TexturePtr texture =
      device->CreateTexture(QSize(16, 16), ZnRender::TextureUsage::Dynamic, false);
  QVERIFY(device->WriteTexture(texture.get(), filled(QSize(16, 16), 0xFFFFFFFF)));
  ZnCGItemImage r = record(texture.get(), rect);
  r.angle = angle;
  r.shaderType = shaderType;
  r.shaderArgs[0] = axis;
  r.progress = progress;
  renderer.BeginFrame();
  renderer.DrawLayerRecord(r, kPage, false);
  renderer.EndFrame();
  QImage shown;
  QVERIFY(renderer.ReadBack(kPage, &shown));
  // LayerBounds works from the page size and the record, so it is held against the pixels that
  // were really touched: too small, and a changed frame would leave traces of the layer behind;
  // too large, and it would draw more than needed.
  const QRect bounds = PageRenderer::LayerBounds(kPage, r);
  QRect touched;
  for (int y = 0; y < kPage.height(); ++y) {
    for (int x = 0; x < kPage.width(); ++x) {
      if (qAlpha(shown.pixel(x, y)) == 0)
        continue;
      touched |= QRect(x, y, 1, 1);
      QVERIFY2(bounds.contains(x, y),
               qPrintable(QStringLiteral("%1,%2 outside %3,%4 %5x%6")
                              .arg(x)
                              .arg(y)
                              .arg(bounds.x())
                              .arg(bounds.y())
                              .arg(bounds.width())
                              .arg(bounds.height())));
    }
  }
  QVERIFY(!touched.isEmpty());
  // The other direction: bounds may exceed the touched pixels by at most 3 on each side, cut to
  // the page. A function returning the whole page would pass the loop above but fail here.
  QVERIFY2(touched.adjusted(-3, -3, 3, 3).intersected(QRect(QPoint(0, 0), kPage)).contains(bounds),
           qPrintable(QStringLiteral("bounds %1,%2 %3x%4 for %5,%6 %7x%8")
                          .arg(bounds.x())
                          .arg(bounds.y())
                          .arg(bounds.width())
                          .arg(bounds.height())
                          .arg(touched.x())
                          .arg(touched.y())
                          .arg(touched.width())
                          .arg(touched.height())));
}

// A page edited step by step: after each changed frame the output holds
// what a whole frame draws, pixel for pixel, also when a layer moves
// between the look at a frame and its drawing.
void tst_PageRenderer::changedFramesMatchWholeFrames() {
  std::unique_ptr<RenderDevice> device = RenderDevice::Create();
  PageRenderer renderer(device.get());
  QVERIFY(renderer.CreateResources(kPage));
  QImage pattern(12, 10, QImage::Format_ARGB32);
  // Neighbouring pixels differ, so a shift by one pixel shows; the largest values are 220 for red,
  // 225 for green and 241 for alpha, so nothing wraps. Alpha below 255 also shows places drawn
  // twice without being cleared in between.
  for (int y = 0; y < pattern.height(); ++y) {
    for (int x = 0; x < pattern.width(); ++x)
      pattern.setPixel(x, y, qRgba(x * 20, y * 25, 255 - x * 10, 120 + x * 11));
  }
  PictureLayer a(device.get()), b(device.get()), c(device.get()), d(device.get());
  a.SetPicture(pattern, QRectF(4, 4, 24, 20));
  b.SetPicture(filled(QSize(10, 10), 0xC0FF8000), QRectF(20, 12, 14, 14));
  c.SetPicture(pattern.mirrored(), QRectF(36, 20, 20, 16));
  d.SetPicture(filled(QSize(6, 6), 0x8000FFFF), QRectF(50, 2, 9, 9));
  b.SetAngle(25);
  c.SetTransparency(35);
  // Captured by reference in matches and in the steps, so taking a layer out or reordering the
  // list changes the frames drawn after it.
  QList<ZnCGSubItem*> layers{&d, &c, &b, &a};
  ZnRender::TexturePtr whole =
      device->CreateTexture(kPage, ZnRender::TextureUsage::RenderTarget, false);
  auto matches = [&](const QString& step) {
    // Not forced: the renderer has to find out by itself what changed since the last call. If it
    // misses something, an old pixel stays and differs from the whole frame, which goes into a
    // texture of its own so that the output is not disturbed.
    renderer.DrawChangedFrame(PageFrame(layers, 0, kPage), false);
    QImage changed, reference;
    if (!renderer.ReadBackOutput(kPage, &changed) ||
        !renderer.DrawFrameTo(PageFrame(layers, 0, kPage), whole.get()) ||
        !device->ReadBack(whole.get(), &reference))
      return step + ": not drawn";
    const QString bad =
        mismatches(changed, [&](int x, int y) { return reference.pixel(x, y); });
    return bad.isEmpty() ? QString() : step + ": " + bad;
  };
  QCOMPARE(matches("first"), QString());
  const std::vector<std::pair<QString, std::function<void()>>> steps = {
      {"move", [&] { b.setNormalPos(QPointF(27.4, 15.2)); }},
      {"turn and fade", [&] {
         c.SetAngle(-40);
         a.SetTransparency(60);
       }},
      {"hide", [&] { d.SetShowModel(SubItemHide); }},
      {"show again, moved", [&] {
         d.SetShowModel(SubItemShow);
         d.setNormalPos(QPointF(2, 30));
       }},
      {"picture rewritten", [&] { a.SetPicture(pattern.mirrored(true, false), QRectF(4, 4, 24, 20)); }},
      {"off the page and back", [&] { c.setNormalPos(QPointF(70, 60)); }},
      {"back", [&] { c.setNormalPos(QPointF(30, 26)); }},
      {"removed", [&] { layers.removeAll(&b); }},
      {"raised", [&] { layers = {&a, &d, &c}; }},
  };
  // The steps build on each other and on the output left by the step before, so their order
  // matters: show again follows hide, and c comes back from (70, 60), which is outside the 64 x 48
  // page.
  for (const auto& step : steps) {
    step.second();
    QCOMPARE(matches(step.first), QString());
  }
  // The middle layer's look moves the bottom one after the bottom one was
  // looked at, in a frame that draws the top one again: that frame draws
  // the bottom one only where the look said; the next one draws the rest.
  bool moved = false;
  // At this point the list is a, d, c from the top, and layers are looked at from the bottom up,
  // so d's refresh comes after the look at c. The exchange makes the hook act once, however often
  // d is refreshed.
  d.onRefresh = [&] {
    if (!std::exchange(moved, true))
      c.setNormalPos(QPointF(8, 30));
  };
  a.setNormalPos(QPointF(5, 4));
  QVERIFY(renderer.DrawChangedFrame(PageFrame(layers, 0, kPage), false));
  d.onRefresh = nullptr;
  QVERIFY(moved);
  QCOMPARE(matches("after a move during the frame"), QString());
  // The same with the bottom layer hidden meanwhile.
  bool hidden = false;
  // Now c goes from shown to hidden between look and drawing. Once the following frame is drawn,
  // no trace of c may be left, though nothing was changed after the hook ran.
  d.onRefresh = [&] {
    if (!std::exchange(hidden, true))
      c.SetShowModel(SubItemHide);
  };
  a.setNormalPos(QPointF(4, 4));
  QVERIFY(renderer.DrawChangedFrame(PageFrame(layers, 0, kPage), false));
  d.onRefresh = nullptr;
  QVERIFY(hidden);
  QCOMPARE(matches("after a layer went during the frame"), QString());
}


void tst_PageRenderer::changedFramesDrawOnlyWhereLayersChanged_data() {
  QTest::addColumn<QString>("change");
  // Each draw as "opacity@clip"; an empty clip is the whole page.
  QTest::addColumn<QStringList>("draws");
  // The 8 x 8 layer at (40, 30) has bounds (39, 29) 10 x 10; at the page corner the spare pixel is
  // cut off on two sides, which leaves 9 x 9.
  QTest::addColumn<QRect>("damage");
  // Bounds of a quad: a pixel to spare on each side, cut to the page.
  const QRect b0(0, 0, 9, 9), b1(39, 29, 10, 10), b1moved(43, 31, 10, 10), b2(19, 0, 10, 9);
  // A move damages the old and the new place together: columns 39 to 52 and rows 29 to 40, so one
  // clip of 14 x 12 covers both. Opacity tells the layers apart: 0.9 is a, 0.8 is b, 0.7 is c and
  // 0.5 is added.
  QTest::newRow("one layer moved") << "move" << QStringList{"0.8@39,29 14x12"} << (b1 | b1moved);
  QTest::newRow("one layer hidden") << "hide" << QStringList{} << b2;
  QTest::newRow("picture rewritten") << "write" << QStringList{"0.9@0,0 9x9"} << b0;
  // The new layer's bounds, 29 x 9, cover those of a and c, so both are drawn again below it in
  // the same clip, bottom first; b lies elsewhere and is left alone.
  QTest::newRow("layer added over two")
      << "add" << QStringList{"0.9@0,0 29x9", "0.7@0,0 29x9", "0.5@0,0 29x9"} << (b0 | b2);
  QTest::newRow("order changed")
      << "raise" << QStringList{"0.8@", "0.9@", "0.7@"} << QRect(QPoint(0, 0), kPage);
  QTest::newRow("forced, nothing changed")
      << "force" << QStringList{"0.9@", "0.7@", "0.8@"} << QRect(QPoint(0, 0), kPage);
}

void tst_PageRenderer::changedFramesDrawOnlyWhereLayersChanged() {
  QFETCH(QString, change);
  QFETCH(QStringList, draws);
  QFETCH(QRect, damage);
  RecordingDevice device;
  PageRenderer renderer(&device);
  QVERIFY(renderer.CreateResources(kPage));
  PictureLayer a(&device), b(&device), c(&device), added(&device);
  a.SetPicture(filled(QSize(8, 8), 0xFFFF0000), QRectF(0, 0, 8, 8));
  b.SetPicture(filled(QSize(8, 8), 0xFF00FF00), QRectF(40, 30, 8, 8));
  c.SetPicture(filled(QSize(8, 8), 0xFF0000FF), QRectF(20, 0, 8, 8));
  added.SetPicture(filled(QSize(28, 8), 0xFFFFFFFF), QRectF(0, 0, 28, 8));
  a.SetTransparency(10);
  b.SetTransparency(20);
  c.SetTransparency(30);
  added.SetTransparency(50);
  QList<ZnCGSubItem*> layers{&b, &c, &a};  // top first
  // The first frame has nothing to build on and draws the whole page; taking its damage empties
  // the record, so that later checks see the change alone. The same page drawn again must report
  // false.
  QVERIFY(renderer.DrawChangedFrame(PageFrame(layers, 0, kPage), false));
  QCOMPARE(renderer.TakeOutputDamage().Rects(), QVector<QRect>{QRect(QPoint(0, 0), kPage)});
  QVERIFY(!renderer.DrawChangedFrame(PageFrame(layers, 0, kPage), false));

  if (change == "move")
    b.setNormalPos(QPointF(44, 32));
  else if (change == "hide")
    c.SetShowModel(SubItemHide);
  else if (change == "write")
    a.SetPicture(filled(QSize(8, 8), 0xFF00FFFF), QRectF(0, 0, 8, 8));
  else if (change == "add")
    layers.insert(0, &added);
  else if (change == "raise")
    layers = {&c, &a, &b};
  device.ClearLog();
  QVERIFY(renderer.DrawChangedFrame(PageFrame(layers, 0, kPage), change == "force"));
  QStringList got;
  for (const RecordingDevice::Draw& draw : device.Draws()) {
    const QRect& clip = draw.clip;
    got << QString::number(draw.uniforms.value("Scalar").toFloat()) + "@" +
               (clip.isNull() ? QString()
                              : QStringLiteral("%1,%2 %3x%4")
                                    .arg(clip.x())
                                    .arg(clip.y())
                                    .arg(clip.width())
                                    .arg(clip.height()));
  }
  QCOMPARE(got, draws);
  // Cleared where it draws, and told to the output's readers once.
  QCOMPARE(device.CountCalls("Clear"), 1);
  // Taking the damage also resets it, which is why the second call finds nothing: a change is
  // reported to the output's readers once.
  QCOMPARE(renderer.TakeOutputDamage().Bounds(), damage);
  QVERIFY(renderer.TakeOutputDamage().IsEmpty());
  QVERIFY(!renderer.DrawChangedFrame(PageFrame(layers, 0, kPage), false));
}

int main(int argc, char** argv) {
  // Made before the tests and kept until they end, as Qt needs an application object for windows
  // and OpenGL contexts.
  QApplication app(argc, argv);
  tst_PageRenderer test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_PageRenderer.moc"
