/*
 * Draws small pictures through GLDevice and compares what is read back with values worked out by
 * hand. initTestCase makes the device and shader program that the tests share, while the tests
 * make their own textures. A typical test uploads an image, draws between BeginScene and EndScene,
 * then calls ReadBack. The threaded tests add workers, with semaphores or wait() fixing who runs
 * when, and main must set up context sharing before the application exists.
 */
#include "GLBackend.h"
#include "GLDevice.h"
#include "GLThreadContext.h"

#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <array>
#include <cmath>
#include <vector>

using namespace ZnRender;

namespace {

// A file that cannot be opened gives an empty array. CreateProgram refuses that with a text, so a
// missing shader shows up as a failed program in initTestCase.
QByteArray readData(const QString& dir, const char* name) {
  QFile file(dir + QStringLiteral("/hlsl/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The layer quad of the engine: clip space filled, texture upright.
const Vertex kQuad[4] = {{-1, -1, 1, 0, 1}, {-1, 1, 1, 0, 0}, {1, -1, 1, 1, 1}, {1, 1, 1, 1, 0}};

// Row-major matrix for row vectors: the engine's full-target transform,
// which carries the half-pixel translation of its conventions.
std::array<float, 16> fullTarget(const QSize& size) {
  // The translation sits in the last row because vectors multiply from the left. Clip space is 2
  // wide, so for a target 8 pixels wide one pixel is 0.25 and -1/8 moves the quad half a pixel to
  // the left; the positive y term moves it half a pixel up.
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1.0f / size.width(), 1.0f / size.height(), 0, 1};
}

bool near(QRgb a, QRgb b, int tolerance = 1) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Takes the corners in the order SpriteQuad stores them: the two top ones, then the two bottom
// ones, not around the outline.
SpriteQuad spriteQuad(QPointF topLeft, QPointF topRight, QPointF bottomLeft, QPointF bottomRight,
                      unsigned int argb = 0xFFFFFFFF) {
  SpriteQuad q;
  q.corners[0] = topLeft;
  q.corners[1] = topRight;
  q.corners[2] = bottomLeft;
  q.corners[3] = bottomRight;
  q.argb = argb;
  return q;
}

QString rgbaText(QRgb c) {
  return QStringLiteral("(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

}  // namespace

// QtTest runs initTestCase first and feeds a test from the function of the same name ending in
// _data. program_ is declared after device_, so it is destroyed first, while its device still
// exists.
class tst_GLDevice : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void clearReadsBackRawColour_data();
  void clearReadsBackRawColour();
  void writeThenCopyKeepsEveryPixel();
  void writeClipsLargerImage();
  void unwrittenRowsStayTransparent_data();
  void unwrittenRowsStayTransparent();
  void scaledCopyFiltersLinearly();
  void quadDrawsTexelsOnPixels();
  void quadPremultipliesStraightAlpha_data();
  void quadPremultipliesStraightAlpha();
  void spriteScalesAndFades();
  void clipLimitsClearsAndDraws();
  void clippedSceneDrawsWhatTheWholeSceneDraws();
  void clipLeavesCopiesAndOwedFillsWhole();
  void readBackRectFillsOnlyItsRect();
  void tintedSpritesBlend_data();
  void tintedSpritesBlend();
  void tintedSpriteCornersTurnThePicture();
  void addedLightEndsWithItsBatch();
  void lineStripHitsPixelCentres();
  void sharedTextureCrossesThreads();
  void writesAreSeenByTheNextDrawOnAnotherThread();
  void badShaderFailsWithText();
  void destroyedProgramDrawsNothing();
  void goneDevicesLeaveOtherThreads();
  void endedThreadLetsGoOfItsQThread();
  void operationsOnNullsFail();
  void texturesUpToTheLongestSide();

 private:
  std::unique_ptr<RenderDevice> device_;
  ProgramPtr program_;
  QString appDir_;
};

void tst_GLDevice::initTestCase() {
  // Must come before the shaders are read, since readData builds its paths from this directory.
  appDir_ = ZnTest::PrepareAppDir();
  device_ = GLDevice::Make();
  QVERIFY(device_);
  QCOMPARE(device_->BackendName(), QStringLiteral("opengl"));
  QString error;
  program_ =
      device_->CreateProgram(readData(appDir_, "vs"), readData(appDir_, "ps_alphaOP"), &error);
  // If this fails, QtTest runs none of the tests, so they can use device_ and program_ without
  // checking them.
  QVERIFY2(program_, qPrintable(error));
}

void tst_GLDevice::clearReadsBackRawColour_data() {
  QTest::addColumn<uint>("argb");
  QTest::newRow("transparent") << 0x00000000u;
  QTest::newRow("opaque red") << 0xFFFF0000u;
  // The clear colour is taken as already premultiplied: 0x80 green at alpha 0x80 must come back
  // unchanged. Had it been multiplied by alpha again, green would be 0x40.
  QTest::newRow("half green premultiplied") << 0x80008000u;
  QTest::newRow("odd channels") << 0x7F102030u;
}

void tst_GLDevice::clearReadsBackRawColour() {
  QFETCH(uint, argb);
  TexturePtr target = device_->CreateTexture(QSize(7, 5), TextureUsage::RenderTarget, false);
  QVERIFY(target);
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(argb);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
  QCOMPARE(out.size(), QSize(7, 5));
  // Opposite corners of the 7 x 5 target show that the clear reached the whole of it. The odd
  // sizes would also expose row padding errors in the read-back.
  QCOMPARE(out.pixel(0, 0), QRgb(argb));
  QCOMPARE(out.pixel(6, 4), QRgb(argb));
}

void tst_GLDevice::writeThenCopyKeepsEveryPixel() {
  QImage image(16, 9, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    // Red grows with x and green with y, so a flipped, shifted or transposed copy differs
    // somewhere. Alpha is 255, which makes the later conversion from premultiplied to straight
    // alpha exact.
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgba(x * 15, y * 25, 200, 255));
  }
  TexturePtr source = device_->CreateTexture(image.size(), TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(image.size(), TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(source.get(), image));
  QVERIFY(device_->CopyTexture(source.get(), QRect(QPoint(), image.size()), target.get(),
                               QRect(QPoint(), image.size())));
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  // Row 0 is the top in memory on both sides.
  QCOMPARE(out.convertToFormat(QImage::Format_ARGB32), image);
  // A render target is not written from the CPU.
  QVERIFY(!device_->WriteTexture(target.get(), image));
}

void tst_GLDevice::writeClipsLargerImage() {
  QImage image(10, 10, QImage::Format_ARGB32);
  image.fill(qRgba(1, 2, 3, 255));
  // (3, 3) is the last pixel that fits the 4 x 4 texture. Its own colour tells clipping from
  // scaling: a 10 x 10 image shrunk to fit would not put it there.
  image.setPixel(3, 3, qRgba(9, 9, 9, 255));
  TexturePtr texture = device_->CreateTexture(QSize(4, 4), TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(QSize(4, 4), TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(texture.get(), image));
  QVERIFY(device_->CopyTexture(texture.get(), QRect(0, 0, 4, 4), target.get(), QRect(0, 0, 4, 4)));
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  QCOMPARE(out.pixel(0, 0), qRgba(1, 2, 3, 255));
  QCOMPARE(out.pixel(3, 3), qRgba(9, 9, 9, 255));
}

// A new picture texture owes its zero fill until its rows are all written
// from the top; the fill, when something reads it earlier, must not wipe
// rows already written.
void tst_GLDevice::unwrittenRowsStayTransparent_data() {
  // A rectangle gives one write: its size is the band's size and its top is the row the band goes
  // to. They are written in the order listed.
  QTest::addColumn<QVector<QRect>>("writes");
  QTest::newRow("nothing written") << QVector<QRect>{};
  QTest::newRow("whole picture in bands")
      << QVector<QRect>{QRect(0, 0, 8, 4), QRect(0, 4, 8, 4), QRect(0, 8, 8, 4)};
  QTest::newRow("top band only") << QVector<QRect>{QRect(0, 0, 8, 5)};
  // Rows 0-2 and 6-8 are written, so rows 3-5 and 9-11 must read as transparent.
  QTest::newRow("bands with a gap") << QVector<QRect>{QRect(0, 0, 8, 3), QRect(0, 6, 8, 3)};
  QTest::newRow("narrower picture") << QVector<QRect>{QRect(0, 0, 5, 12)};
  // Rows 2-3 are written a second time after rows 0-5; the later colour must win and rows 6-11
  // stay transparent.
  QTest::newRow("an earlier band again") << QVector<QRect>{QRect(0, 0, 8, 6), QRect(0, 2, 8, 2)};
  QTest::newRow("starting below the top") << QVector<QRect>{QRect(0, 4, 8, 4)};
}

void tst_GLDevice::unwrittenRowsStayTransparent() {
  QFETCH(QVector<QRect>, writes);
  const QSize size(8, 12);
  // A fresh texture is used for both passes because the first use settles the owed fill; reading
  // directly and sampling are two separate ways to get there.
  for (const bool sampled : {false, true}) {
    TexturePtr texture = device_->CreateTexture(size, TextureUsage::Dynamic, false);
    QVERIFY(texture);
    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    for (int i = 0; i < writes.size(); ++i) {
      // Gives the bands distinct colours: (40, 7, 200), (80, 7, 170), (120, 7, 140). They are
      // opaque, so straight and premultiplied values agree and the comparison can be exact.
      const QRgb colour = qRgba(40 * (i + 1), 7, 200 - 30 * i, 255);
      QImage rows(writes[i].size(), QImage::Format_ARGB32);
      rows.fill(colour);
      QVERIFY(device_->WriteTextureRows(texture.get(), rows, writes[i].top()));
      // The painter is a temporary that ends with this statement, so expected is no longer being
      // painted on when the next write or the comparison uses it.
      QPainter(&expected).fillRect(writes[i], QColor::fromRgba(colour));
    }
    // Read as it is, or sampled into a target as a draw would.
    TexturePtr read = texture;
    if (sampled) {
      read = device_->CreateTexture(size, TextureUsage::RenderTarget, false);
      // Null rectangles stand for the whole texture here; the pixel loop below relies on the copy
      // covering all 8 x 12 pixels.
      QVERIFY(device_->CopyTexture(texture.get(), QRect(), read.get(), QRect()));
    }
    QImage out;
    QVERIFY(device_->ReadBack(read.get(), &out));
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x)
        QVERIFY2(out.pixel(x, y) == expected.pixel(x, y),
                 qPrintable(QStringLiteral("%1 at %2,%3 (%4)")
                                .arg(rgbaText(out.pixel(x, y)))
                                .arg(x)
                                .arg(y)
                                .arg(sampled ? "sampled" : "read")));
    }
  }
}

void tst_GLDevice::scaledCopyFiltersLinearly() {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(0, 0, 0, 255));
  image.setPixel(1, 0, qRgba(255, 255, 255, 255));
  TexturePtr source = device_->CreateTexture(image.size(), TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(QSize(4, 1), TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(source.get(), image));
  // Pixel centres map to source positions 0.25, 0.75, 1.25 and 1.75, while the texel centres lie
  // at 0.5 and 1.5. Pixel 1 is a quarter of the way from black to white, about 64, and pixel 2
  // three quarters, about 191. The ranges below leave room for the precision of the hardware
  // filter.
  QVERIFY(device_->CopyTexture(source.get(), QRect(0, 0, 2, 1), target.get(), QRect(0, 0, 4, 1)));
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  // Texel centres land between pixels 0-1 and 2-3: the middle pixels blend.
  QCOMPARE(qRed(out.pixel(0, 0)), 0);
  QVERIFY2(qRed(out.pixel(1, 0)) > 40 && qRed(out.pixel(1, 0)) < 100,
           qPrintable(rgbaText(out.pixel(1, 0))));
  QVERIFY2(qRed(out.pixel(2, 0)) > 150 && qRed(out.pixel(2, 0)) < 215,
           qPrintable(rgbaText(out.pixel(2, 0))));
  // The outer pixels lie beyond the last texel centre and must keep the pure edge colour; mixing
  // in a transparent border would darken this one.
  QCOMPARE(qRed(out.pixel(3, 0)), 255);
}

void tst_GLDevice::quadDrawsTexelsOnPixels() {
  const QSize size(8, 6);
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    // Neighbouring texels differ by 30 or 40 in one channel, so with linear filtering a quad half
    // a pixel off would miss by far more than the tolerance of 1.
    for (int x = 0; x < size.width(); ++x)
      image.setPixel(x, y, qRgba(x * 30, y * 40, (x + y) * 10, 255));
  }
  TexturePtr layer = device_->CreateTexture(size, TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(size, TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(layer.get(), image));
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(0);
  // The program is made current before its uniforms are set, and the texture is bound to unit 0,
  // the one this draw samples. The other tests that use the quad keep the same order.
  device_->SetProgram(program_.get());
  device_->BindTexture(0, layer.get(), SamplerState{});
  device_->SetUniformMatrix("WVPMatrix", fullTarget(size).data());
  device_->SetUniform("Scalar", 1.0f);
  device_->SetUniform("AnimatorType", 0);
  device_->DrawQuad(kQuad);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      QVERIFY2(near(out.pixel(x, y), image.pixel(x, y)),
               qPrintable(QStringLiteral("%1,%2: %3 vs %4")
                              .arg(x)
                              .arg(y)
                              .arg(rgbaText(out.pixel(x, y)), rgbaText(image.pixel(x, y)))));
    }
  }
}

void tst_GLDevice::quadPremultipliesStraightAlpha_data() {
  QTest::addColumn<uint>("layer");
  QTest::addColumn<float>("opacity");
  QTest::addColumn<uint>("below");
  QTest::addColumn<uint>("expected");
  // Straight red 255 at alpha 128 becomes 255 * 128 / 255 = 128 once premultiplied, hence 0x80 in
  // both red and alpha.
  QTest::newRow("half alpha over nothing") << 0x80FF0000u << 1.0f << 0x00000000u << 0x80800000u;
  // Opacity scales colour and alpha together: 255 * 0.5 = 127.5, which rounds to 0x80 or, within
  // the tolerance, 0x7F.
  QTest::newRow("opaque at half opacity") << 0xFF00FF00u << 0.5f << 0x00000000u << 0x80008000u;
  // The quad adds red 128 and lets 127/255 of the blue through, which gives 127 = 0x7F. Alpha is
  // 128 + 127 = 255, so an opaque target stays opaque.
  QTest::newRow("half alpha over opaque blue") << 0x80FF0000u << 1.0f << 0xFF0000FFu << 0xFF80007Fu;
  // A white layer makes this strict: if opacity scaled only alpha and not the premultiplied
  // colour, white would still be added to what lies below.
  QTest::newRow("zero opacity leaves below") << 0xFFFFFFFFu << 0.0f << 0xFF102030u << 0xFF102030u;
}

void tst_GLDevice::quadPremultipliesStraightAlpha() {
  QFETCH(uint, layer);
  QFETCH(float, opacity);
  QFETCH(uint, below);
  QFETCH(uint, expected);
  const QSize size(4, 4);
  QImage image(size, QImage::Format_ARGB32);
  image.fill(layer);
  TexturePtr texture = device_->CreateTexture(size, TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(size, TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(texture.get(), image));
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(below);
  device_->SetProgram(program_.get());
  device_->BindTexture(0, texture.get(), SamplerState{});
  device_->SetUniformMatrix("WVPMatrix", fullTarget(size).data());
  device_->SetUniform("Scalar", opacity);
  device_->SetUniform("AnimatorType", 0);
  device_->DrawQuad(kQuad);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  // An inner pixel is checked because the sampler's default border is transparent, which could
  // blend into the edge pixels under linear filtering.
  QVERIFY2(near(out.pixel(2, 2), expected), qPrintable(rgbaText(out.pixel(2, 2))));
}

void tst_GLDevice::spriteScalesAndFades() {
  QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
  image.fill(qRgba(200, 100, 0, 255));
  TexturePtr texture = device_->CreateTexture(image.size(), TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(QSize(8, 8), TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(texture.get(), image));
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(0);
  device_->DrawSprite(texture.get(), QRectF(2, 4, 4, 2), 0.5f);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The sprite's rectangle starts at (2, 4) and is 4 x 2, so it covers columns 2-5 and rows
      // 4-5. Its position is off-centre vertically, so an upside-down target would fail.
      const bool inside = x >= 2 && x < 6 && y >= 4 && y < 6;
      // Half opacity turns (200, 100, 0, 255) into (100, 50, 0, 127.5). The rest of the target
      // must still hold the clear colour, which catches filtering that spills over the edges.
      const QRgb want = inside ? qRgba(100, 50, 0, 128) : 0u;
      QVERIFY2(near(out.pixel(x, y), want),
               qPrintable(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(rgbaText(out.pixel(x, y)))));
    }
  }
}

void tst_GLDevice::clipLimitsClearsAndDraws() {
  QImage blue(2, 2, QImage::Format_ARGB32);
  blue.fill(qRgba(0, 0, 255, 255));
  TexturePtr texture = device_->CreateTexture(blue.size(), TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(QSize(8, 8), TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(texture.get(), blue));
  QVERIFY(device_->BeginScene(target.get()));
  // The steps overlap on purpose: red everywhere, green in columns 2-4 of rows 1-4, then a
  // full-size blue sprite that the second clip cuts down to columns 4-7. Column 4 therefore turns
  // from green to blue.
  device_->Clear(0xFFFF0000);
  device_->SetClip(QRect(2, 1, 3, 4));
  device_->Clear(0xFF00FF00);
  device_->SetClip(QRect(4, 0, 4, 8));
  device_->DrawSprite(texture.get(), QRectF(0, 0, 8, 8), 1.0f);
  // Beyond the target, then lifted.
  device_->SetClip(QRect(20, 20, 4, 4));
  // No white may appear anywhere. A clip outside the target has to mean "nothing"; if it were
  // reduced to an empty rectangle and then read as "no clip", the whole target would turn white.
  device_->Clear(0xFFFFFFFF);
  device_->SetClip(QRect());
  device_->DrawSprite(texture.get(), QRectF(0, 7, 1, 1), 1.0f);
  device_->EndScene();
  // The limit ends with the scene.
  QVERIFY(device_->BeginScene(target.get()));
  // This scene does not clear, so the first scene's pixels must survive. The dot at (0, 0) lies
  // outside both earlier clips inside the target and shows only if no clip carried over.
  device_->DrawSprite(texture.get(), QRectF(0, 0, 1, 1), 1.0f);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      QRgb want = qRgba(255, 0, 0, 255);
      if (x >= 2 && x < 5 && y >= 1 && y < 5)
        want = qRgba(0, 255, 0, 255);
      // Tested after green because blue was drawn later and wins in column 4. The two single
      // pixels are the sprites drawn with the clip lifted and in the second scene.
      if (x >= 4 || (x == 0 && (y == 7 || y == 0)))
        want = qRgba(0, 0, 255, 255);
      QVERIFY2(out.pixel(x, y) == want,
               qPrintable(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(rgbaText(out.pixel(x, y)))));
    }
  }
}

// A layer turned, scaled and half transparent, drawn whole and then through
// clips that cut it anywhere: the clipped pixels are the whole draw's.
void tst_GLDevice::clippedSceneDrawsWhatTheWholeSceneDraws() {
  const QSize size(40, 30);
  QImage image(13, 9, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgba(x * 19, y * 27, 90, 60 + x * 10));
  }
  TexturePtr layer = device_->CreateTexture(image.size(), TextureUsage::Dynamic, false);
  QVERIFY(device_->WriteTexture(layer.get(), image));
  // Turned by 30 degrees and grown to 3 x 2, about the target's centre.
  const float c = std::cos(0.5236f), s = std::sin(0.5236f);
  // The quad spans 2 in clip space, so a factor of 26/40 makes it 26 pixels wide, twice the
  // layer's 13; 18/30 likewise doubles its 9 rows.
  const float sx = 26.0f / size.width(), sy = 18.0f / size.height();
  const float aspect = float(size.width()) / size.height();
  // The last row shifts the layer by 0.05 * 20 = 1 pixel to the right and 0.1 * 15 = 1.5 pixels
  // down, so its texels do not line up with the pixel grid.
  const std::array<float, 16> turned = {c * sx,          s * sx / aspect, 0, 0,
                                        -s * sy * aspect, c * sy,         0, 0,
                                        0,               0,               1, 0,
                                        0.05f,           -0.1f,           0, 1};
  // Repeats the clear and the complete draw for each clip within a single scene. Each round starts
  // from the same base colour inside its clip, which is why the clips must not overlap.
  auto draw = [&](Texture* target, const QVector<QRect>& clips) {
    QVERIFY(device_->BeginScene(target));
    for (const QRect& clip : clips) {
      device_->SetClip(clip);
      device_->Clear(0x40102030);
      device_->SetProgram(program_.get());
      device_->BindTexture(0, layer.get(), SamplerState{});
      device_->SetUniformMatrix("WVPMatrix", turned.data());
      device_->SetUniform("Scalar", 0.7f);
      device_->SetUniform("AnimatorType", 0);
      device_->DrawQuad(kQuad);
    }
    device_->EndScene();
  };
  TexturePtr whole = device_->CreateTexture(size, TextureUsage::RenderTarget, false);
  TexturePtr clipped = device_->CreateTexture(size, TextureUsage::RenderTarget, false);
  // A null clip lifts the limit, so this one round covers the target and serves as the reference.
  draw(whole.get(), {QRect()});
  const QVector<QRect> clips{QRect(3, 2, 11, 7), QRect(17, 11, 9, 13), QRect(30, 0, 10, 30)};
  draw(clipped.get(), clips);
  QImage a, b;
  QVERIFY(device_->ReadBack(whole.get(), &a));
  QVERIFY(device_->ReadBack(clipped.get(), &b));
  int inside = 0;
  for (const QRect& clip : clips) {
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
      for (int x = clip.left(); x <= clip.right(); ++x) {
        // Compared without tolerance: clipping may only drop pixels, not change how the remaining
        // ones are interpolated, filtered or blended.
        QVERIFY2(a.pixel(x, y) == b.pixel(x, y),
                 qPrintable(QStringLiteral("%1,%2 %3 vs %4")
                                .arg(x)
                                .arg(y)
                                .arg(rgbaText(b.pixel(x, y)), rgbaText(a.pixel(x, y)))));
        // Counts pixels whose alpha rose above the clear colour's 0x40, that is, where the layer
        // was drawn. Otherwise the test could pass on areas holding nothing but the clear.
        inside += qAlpha(a.pixel(x, y)) > 0x40 ? 1 : 0;
      }
    }
  }
  QVERIFY(inside > 50);  // the layer crosses the clips
  // Untouched outside them.
  QCOMPARE(b.pixel(0, 29), 0u);
  // Column 15 lies between the first clip, which ends at column 13, and the second, which starts
  // at 17. It was never cleared, so it also shows that a new target starts transparent.
  QCOMPARE(b.pixel(15, 0), 0u);
}

// Copies ignore a scene's clip, and a picture's owed fill covers the whole
// picture even when a clipped scene is the first to use it; the clip holds
// on afterwards.
void tst_GLDevice::clipLeavesCopiesAndOwedFillsWhole() {
  TexturePtr picture = device_->CreateTexture(QSize(4, 8), TextureUsage::Dynamic, false);
  QImage top(4, 4, QImage::Format_ARGB32);
  top.fill(qRgba(255, 0, 0, 255));
  // Only the top four of eight rows are written, so the picture still owes its zero fill when the
  // scene starts.
  QVERIFY(device_->WriteTextureRows(picture.get(), top, 0));
  TexturePtr target = device_->CreateTexture(QSize(4, 8), TextureUsage::RenderTarget, false);
  TexturePtr copy = device_->CreateTexture(QSize(4, 8), TextureUsage::RenderTarget, false);
  QVERIFY(device_->BeginScene(target.get()));
  device_->SetClip(QRect(0, 0, 1, 1));
  // The first use of the picture, under a clip of one pixel. If the fill were carried out under
  // that clip, rows 4-7 would keep undefined contents.
  device_->DrawSprite(picture.get(), QRectF(0, 0, 4, 8), 1.0f);
  QVERIFY(device_->CopyTexture(picture.get(), QRect(), copy.get(), QRect()));
  // Comes after the copy to show that the clip was put back: only (0, 0) may turn green.
  device_->Clear(0xFF00FF00);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(copy.get(), &out));
  QCOMPARE(out.pixel(3, 3), qRgba(255, 0, 0, 255));
  // (3, 3) above is the last written row and (3, 7) the last owed one; both lie far outside the
  // clip, in the column farthest from it.
  QCOMPARE(out.pixel(3, 7), 0u);
  QVERIFY(device_->ReadBack(target.get(), &out));
  QCOMPARE(out.pixel(0, 0), qRgba(0, 255, 0, 255));
  QCOMPARE(out.pixel(1, 1), 0u);
}

void tst_GLDevice::readBackRectFillsOnlyItsRect() {
  TexturePtr target = device_->CreateTexture(QSize(6, 5), TextureUsage::RenderTarget, false);
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(0xFF112233);
  device_->SetClip(QRect(1, 1, 2, 2));
  device_->Clear(0xFF445566);
  device_->EndScene();
  // Both 32-bit formats are tried with opaque colours, so the expected values are the same for the
  // two.
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage out(6, 5, format);
    out.fill(0xFF000000);
    // The rectangle asks for nine rows from row 1 of a target with five, so it is cut to rows 1-4.
    // It covers columns 1-3.
    QVERIFY(device_->ReadBackRect(target.get(), QRect(1, 1, 3, 9), &out));
    QCOMPARE(out.pixel(0, 0), 0xFF000000u);
    QCOMPARE(out.pixel(1, 1), 0xFF445566u);
    QCOMPARE(out.pixel(3, 4), 0xFF112233u);
    // Column 4 is the first one right of the rectangle; like (0, 0), it must keep the black that
    // out was filled with.
    QCOMPARE(out.pixel(4, 1), 0xFF000000u);
  }
  // Only a picture of the target's size and of 32-bit pixels takes it.
  QImage small(3, 3, QImage::Format_RGB32);
  QVERIFY(!device_->ReadBackRect(target.get(), QRect(0, 0, 1, 1), &small));
  // The right size but three bytes a pixel, so the refusal here comes from the format alone.
  QImage packed(6, 5, QImage::Format_RGB888);
  QVERIFY(!device_->ReadBackRect(target.get(), QRect(0, 0, 1, 1), &packed));
}

void tst_GLDevice::tintedSpritesBlend_data() {
  QTest::addColumn<uint>("below");
  QTest::addColumn<uint>("texel");
  QTest::addColumn<uint>("tint");
  QTest::addColumn<bool>("addLight");
  QTest::addColumn<uint>("inside");
  // Red light joins the blue already there and gives magenta. Blending over with an opaque tint
  // would have replaced the blue with plain red.
  QTest::newRow("light adds to an opaque colour")
      << 0xFF0000FFu << 0xFFFFFFFFu << 0xFFFF0000u << true << 0xFFFF00FFu;
  // The light is scaled by the tint's alpha, 255 * 128 / 255 = 128, and alpha composes over zero
  // to give the same 128, which keeps the result a valid premultiplied colour.
  QTest::newRow("light on a clear target keeps its coverage")
      << 0x00000000u << 0xFFFFFFFFu << 0x80FF0000u << true << 0x80800000u;
  // 128 + 255 exceeds the range and must stop at 255, not wrap around.
  QTest::newRow("light saturates")
      << 0xFF808080u << 0xFFFFFFFFu << 0xFFFFFFFFu << true << 0xFFFFFFFFu;
  QTest::newRow("over blends half red onto blue")
      << 0xFF0000FFu << 0xFFFFFFFFu << 0x80FF0000u << false << 0xFF80007Fu;
  // Each channel is multiplied by 128/255: 200 becomes 100 (0x64), 100 becomes 50 (0x32) and 50
  // becomes 25 (0x19).
  QTest::newRow("tint modulates straight texels")
      << 0x00000000u << 0xFFC86432u << 0xFF808080u << false << 0xFF643219u;
  // The two alphas multiply: 128 * 128 / 255 is about 64 = 0x40. White premultiplied by that gives
  // 0x40 in the colour channels too.
  QTest::newRow("texel alpha counts with the tint's")
      << 0x00000000u << 0x80FFFFFFu << 0x80FFFFFFu << false << 0x40404040u;
}

void tst_GLDevice::tintedSpritesBlend() {
  QFETCH(uint, below);
  QFETCH(uint, texel);
  QFETCH(uint, tint);
  QFETCH(bool, addLight);
  QFETCH(uint, inside);
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(texel);
  TexturePtr texture = device_->CreateTexture(image.size(), TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(QSize(8, 8), TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(texture.get(), image));
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(below);
  const SpriteQuad quad = spriteQuad({2, 2}, {6, 2}, {2, 6}, {6, 6}, tint);
  device_->DrawSprites(texture.get(), &quad, 1,
                       addLight ? SpriteBlend::AddLight : SpriteBlend::Over);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool in = x >= 2 && x < 6 && y >= 2 && y < 6;
      const QRgb want = in ? inside : below;
      // The tolerance is 2 rather than 1 because the tint, the premultiplication and the blend can
      // each add a rounding error.
      QVERIFY2(near(out.pixel(x, y), want, 2),
               qPrintable(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(rgbaText(out.pixel(x, y)))));
    }
  }
}

void tst_GLDevice::tintedSpriteCornersTurnThePicture() {
  // Left texel red, right texel green; the corners turn it a quarter
  // clockwise about (4, 4), so red lands on top.
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, 0xFFFF0000);
  image.setPixel(1, 0, 0xFF00FF00);
  TexturePtr texture = device_->CreateTexture(image.size(), TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(QSize(8, 8), TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(texture.get(), image));
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(0);
  // The picture's left edge runs from (5, 2) to (3, 2) and its right edge from (5, 6) to (3, 6),
  // so it covers columns 3-4 and rows 2-5.
  const SpriteQuad quad = spriteQuad({5, 2}, {5, 6}, {3, 2}, {3, 6});
  device_->DrawSprites(texture.get(), &quad, 1, SpriteBlend::Over);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  // Row 2's centre maps to 0.25 texels along the picture, before the first texel centre at 0.5, so
  // red is not mixed with green. Row 5 maps to 1.75, past the second centre, and is pure green.
  QVERIFY2(near(out.pixel(4, 2), 0xFFFF0000), qPrintable(rgbaText(out.pixel(4, 2))));
  QVERIFY2(near(out.pixel(3, 5), 0xFF00FF00), qPrintable(rgbaText(out.pixel(3, 5))));
  QCOMPARE(out.pixel(2, 4), 0u);
  QCOMPARE(out.pixel(5, 4), 0u);
}

void tst_GLDevice::addedLightEndsWithItsBatch() {
  QImage white(1, 1, QImage::Format_ARGB32);
  white.fill(0xFFFFFFFF);
  TexturePtr texture = device_->CreateTexture(white.size(), TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(QSize(4, 4), TextureUsage::RenderTarget, false);
  QVERIFY(device_->WriteTexture(texture.get(), white));
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(0xFF808080);
  // Kept to the lower right quarter, away from the sprite drawn next at (0, 0), so the two pixels
  // checked each show one blend mode alone.
  const SpriteQuad quad = spriteQuad({2, 2}, {4, 2}, {2, 4}, {4, 4});
  device_->DrawSprites(texture.get(), &quad, 1, SpriteBlend::AddLight);
  // Half white over grey afterwards: over gives 191, added light would give 255.
  device_->DrawSprite(texture.get(), QRectF(0, 0, 1, 1), 0.5f);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  QVERIFY2(near(out.pixel(0, 0), 0xFFBFBFBF, 2), qPrintable(rgbaText(out.pixel(0, 0))));
  QCOMPARE(out.pixel(3, 3), 0xFFFFFFFFu);
}

void tst_GLDevice::lineStripHitsPixelCentres() {
  TexturePtr target = device_->CreateTexture(QSize(10, 10), TextureUsage::RenderTarget, false);
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(0);
  // A strip does not close itself, so the first point is repeated to make the left edge. The
  // checks below sit in the middle of the edges, away from the corners where two segments meet.
  device_->DrawLineStrip(
      {QPointF(2, 3), QPointF(7, 3), QPointF(7, 8), QPointF(2, 8), QPointF(2, 3)}, 0xFF00FF00);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  const QRgb green = qRgba(0, 255, 0, 255);
  QCOMPARE(out.pixel(4, 3), green);  // top edge
  QCOMPARE(out.pixel(7, 5), green);  // right edge
  QCOMPARE(out.pixel(4, 8), green);  // bottom edge
  QCOMPARE(out.pixel(2, 6), green);  // left edge
  QCOMPARE(out.pixel(4, 5), 0u);     // inside stays clear
  QCOMPARE(out.pixel(4, 2), 0u);     // the row above is untouched
}

void tst_GLDevice::sharedTextureCrossesThreads() {
  // A writer on another thread with its own device, as the compositor draws
  // a page; the reader here opens the texture by handle.
  SharedHandle handle = nullptr;
  TexturePtr keep;
  // The early returns leave handle null, which the check after the join reports. keep is declared
  // outside so that the texture outlives the worker's device.
  QThread* worker = QThread::create([&] {
    std::unique_ptr<RenderDevice> other = GLDevice::Make();
    if (!other)
      return;
    keep = other->CreateTexture(QSize(6, 4), TextureUsage::RenderTarget, true);
    if (!keep || !other->BeginScene(keep.get()))
      return;
    other->Clear(0xFF336699);
    // The scene is ended before the handle is taken, so the reader is given a finished picture.
    other->EndScene();
    handle = other->GetSharedHandle(keep);
  });
  GLBackend::PrepareSurfaces(2);
  worker->start();
  // Waiting for the worker also orders memory: handle and keep are written there and read here
  // without a lock.
  QVERIFY(worker->wait(10000));
  delete worker;
  QVERIFY(handle);
  TexturePtr opened = device_->OpenSharedTexture(handle);
  QVERIFY(opened);
  QCOMPARE(opened->Size(), QSize(6, 4));
  QImage out;
  QVERIFY(device_->ReadBack(opened.get(), &out));
  // The far corner in a colour with three different channels shows that the size, the contents and
  // the channel order all came across.
  QCOMPARE(out.pixel(5, 3), qRgba(0x33, 0x66, 0x99, 0xFF));
  // The handle names the texture only while someone holds it.
  keep.reset();
  // Both references must go. While either keep or opened held the texture, the handle would still
  // open it.
  opened.reset();
  QVERIFY(!device_->OpenSharedTexture(handle));
}

void tst_GLDevice::writesAreSeenByTheNextDrawOnAnotherThread() {
  // This thread writes a texture, from the CPU or by drawing; the next frame
  // drawn on another thread (the compositor's) must show exactly that.
  constexpr int kRounds = 40;
  TexturePtr uploaded = device_->CreateTexture(QSize(64, 32), TextureUsage::Dynamic, false);
  TexturePtr drawnInto = device_->CreateTexture(QSize(64, 32), TextureUsage::RenderTarget, false);
  QVERIFY(uploaded && drawnInto);
  // Red rises by 6 a round, up to 234 in round 39, and the other channels change as well, so a
  // frame showing an older round's picture does not match.
  auto colour = [](int i) { return qRgba(i * 6, 255 - i * 6, i, 255); };
  // The two semaphores make the threads take turns: one writes, the other draws and reads, and
  // then the next round begins. What is tested is whether finished work is visible across threads,
  // not concurrent access.
  QSemaphore written, drawn;
  QVector<QRgb> seen(kRounds, 0);
  QThread* compositor = QThread::create([&] {
    std::unique_ptr<RenderDevice> own = GLDevice::Make();
    TexturePtr target =
        own ? own->CreateTexture(QSize(64, 32), TextureUsage::RenderTarget, false) : nullptr;
    QImage out;
    for (int i = 0; i < kRounds; ++i) {
      written.acquire();
      // A worker without a device or target still goes through its rounds and releases drawn, so
      // the writer does not hang; seen then keeps 0, which matches no opaque colour.
      if (target && own->BeginScene(target.get())) {
        own->Clear(0);
        // Odd rounds use the texture that was drawn into and even ones the uploaded one, matching
        // the writer's choice below.
        own->DrawSprite((i % 2 ? drawnInto : uploaded).get(), QRectF(0, 0, 64, 32), 1.0f);
        own->EndScene();
        if (own->ReadBack(target.get(), &out))
          seen[i] = out.pixel(40, 20);
      }
      drawn.release();
    }
  });
  compositor->start();
  for (int i = 0; i < kRounds; ++i) {
    if (i % 2) {
      QVERIFY(device_->BeginScene(drawnInto.get()));
      device_->Clear(colour(i));
      device_->EndScene();
    } else {
      QImage image(64, 32, QImage::Format_ARGB32);
      image.fill(colour(i));
      QVERIFY(device_->WriteTexture(uploaded.get(), image));
    }
    written.release();
    drawn.acquire();
  }
  // seen belongs to the worker until this returns; the results are compared only afterwards.
  QVERIFY(compositor->wait(10000));
  delete compositor;
  for (int i = 0; i < kRounds; ++i) {
    QVERIFY2(seen[i] == colour(i),
             qPrintable(QStringLiteral("round %1: %2").arg(i).arg(rgbaText(seen[i]))));
  }
}

void tst_GLDevice::badShaderFailsWithText() {
  QString error;
  // The vertex source is broken and the pixel source is good, so the text must come from compiling
  // the first.
  ProgramPtr program = device_->CreateProgram("#version 330 core\nvoid main() { nonsense; }\n",
                                              readData(appDir_, "ps_alphaOP"), &error);
  QVERIFY(!program);
  QVERIFY(!error.isEmpty());
  // Emptied so that the next check cannot pass on the text left by the first failure.
  error.clear();
  QVERIFY(!device_->CreateProgram(QByteArray(), QByteArray(), &error));
  QVERIFY(!error.isEmpty());
}

void tst_GLDevice::destroyedProgramDrawsNothing() {
  QString error;
  ProgramPtr doomed =
      device_->CreateProgram(readData(appDir_, "vs"), readData(appDir_, "ps_alphaOP"), &error);
  QVERIFY(doomed);
  TexturePtr layer = device_->CreateTexture(QSize(4, 4), TextureUsage::Dynamic, false);
  TexturePtr target = device_->CreateTexture(QSize(4, 4), TextureUsage::RenderTarget, false);
  QImage white(4, 4, QImage::Format_ARGB32);
  white.fill(0xFFFFFFFF);
  QVERIFY(device_->WriteTexture(layer.get(), white));
  QVERIFY(device_->BeginScene(target.get()));
  device_->Clear(0);
  device_->SetProgram(doomed.get());
  doomed.reset();  // the device still names it as its program
  device_->BindTexture(0, layer.get(), SamplerState{});
  device_->SetUniformMatrix("WVPMatrix", fullTarget(QSize(4, 4)).data());
  device_->SetUniform("Scalar", 1.0f);
  // The layer is white and the target was cleared to zero, so any output of this draw would show
  // at (2, 2). The uniform calls above must also cope with the program being gone.
  device_->DrawQuad(kQuad);
  device_->EndScene();
  QImage out;
  QVERIFY(device_->ReadBack(target.get(), &out));
  QCOMPARE(out.pixel(2, 2), 0u);
}

void tst_GLDevice::goneDevicesLeaveOtherThreads() {
  // A worker renders with devices that this thread then deletes: the
  // worker's contexts of them go when it next renders.
  std::vector<std::unique_ptr<RenderDevice>> devices;
  for (int i = 0; i < 3; ++i) {
    devices.push_back(GLDevice::Make());
    QVERIFY(devices.back());
  }
  std::unique_ptr<RenderDevice> kept = GLDevice::Make();
  QSemaphore used, deleted;
  // The counts start at -1, which the worker cannot report, so a worker that stopped early is told
  // apart from one that counted zero.
  int before = -1;
  int after = -1;
  QThread* worker = QThread::create([&] {
    // Creating a texture makes this thread a context for that device; the textures themselves are
    // dropped at once. Three devices and kept give the 4 expected below.
    for (auto& device : devices)
      device->CreateTexture(QSize(2, 2), TextureUsage::RenderTarget, false);
    kept->CreateTexture(QSize(2, 2), TextureUsage::RenderTarget, false);
    before = GLThreadContext::CountOnThisThread();
    used.release();
    // The timeout lets the worker end by itself if the test does not get as far as deleting the
    // devices.
    if (!deleted.tryAcquire(1, 10000))
      return;
    // Contexts belong to their thread, so the deletion elsewhere cannot remove them. This next use
    // of a surviving device is what clears the three stale ones and leaves 1.
    kept->CreateTexture(QSize(2, 2), TextureUsage::RenderTarget, false);
    after = GLThreadContext::CountOnThisThread();
  });
  GLBackend::PrepareSurfaces(2);
  worker->start();
  QVERIFY(used.tryAcquire(1, 10000));
  // Done while the worker waits between its two semaphores, so none of these devices is in use
  // when it is deleted.
  devices.clear();
  deleted.release();
  QVERIFY(worker->wait(10000));
  delete worker;
  QCOMPARE(before, 4);
  QCOMPARE(after, 1);
}

namespace {

// Thread-local objects go in the reverse order of their making, after the
// thread reported its end.
struct ExitMark {
  // Stays null until run() sets it. The mark does not own the semaphore, which must outlive the
  // thread.
  QSemaphore* exited = nullptr;
  ~ExitMark() {
    if (exited)
      exited->release();
  }
};
struct SlowExit {
  // Holds the thread in its ending phase long enough for the waiter to delete the QThread in the
  // meantime.
  ~SlowExit() { QThread::msleep(300); }
};

}  // namespace

// Renders once, then ends slowly; tells whether anything listens for its end.
class EndingWorker : public QThread {
 public:
  EndingWorker(RenderDevice* device, QSemaphore* exited) : device_(device), exited_(exited) {}
  // isSignalConnected is protected in QObject, so the question has to be asked from inside a
  // subclass.
  bool EndListened() const { return isSignalConnected(QMetaMethod::fromSignal(&QThread::finished)); }

 protected:
  void run() override {
    // The order of these three steps is the point. Thread-locals are destroyed in reverse, so slow
    // sleeps first, then the contexts made by CreateTexture go, and mark reports last, once they
    // are gone.
    thread_local ExitMark mark;
    mark.exited = exited_;
    device_->CreateTexture(QSize(2, 2), TextureUsage::RenderTarget, false);
    thread_local SlowExit slow;
    Q_UNUSED(slow);
  }

 private:
  RenderDevice* device_;
  QSemaphore* exited_;
};

void tst_GLDevice::endedThreadLetsGoOfItsQThread() {
  // A waiter returns once the thread has reported its end, and may destroy
  // the QThread while the thread is still ending: the thread's contexts,
  // which go with its thread-local objects, must not reach the QThread then.
  QSemaphore exited;
  auto* worker = new EndingWorker(device_.get(), &exited);
  GLBackend::PrepareSurfaces(1);
  worker->start();
  QVERIFY(worker->wait(10000));
  // Nothing may be connected to finished, because such a link to the QThread would have to be
  // undone by the ending thread after the object is deleted.
  QVERIFY(!worker->EndListened());
  delete worker;
  // exited lives on this stack and the ending thread still releases it. Returning before that
  // would leave the thread with a dangling pointer.
  QVERIFY(exited.tryAcquire(1, 10000));
}

// Pictures are checked against this side before they are decoded: it must
// be the side the device really takes.
void tst_GLDevice::texturesUpToTheLongestSide() {
  const int side = device_->MaxTextureSide();
  QVERIFY(side >= 1024);
  // One pixel in the other direction keeps the largest texture small in memory. The next two lines
  // go one past the limit, in width and then in height, so both sides are checked.
  QVERIFY(device_->CreateTexture(QSize(side, 1), TextureUsage::Dynamic, false));
  QVERIFY(!device_->CreateTexture(QSize(side + 1, 1), TextureUsage::Dynamic, false));
  QVERIFY(!device_->CreateTexture(QSize(1, side + 1), TextureUsage::Dynamic, false));
}

void tst_GLDevice::operationsOnNullsFail() {
  QImage out;
  QVERIFY(!device_->CreateTexture(QSize(0, 5), TextureUsage::RenderTarget, false));
  QVERIFY(!device_->CreateTexture(QSize(100000, 4), TextureUsage::RenderTarget, false));
  QVERIFY(!device_->BeginScene(nullptr));
  QVERIFY(!device_->ReadBack(nullptr, &out));
  QVERIFY(!device_->CopyTexture(nullptr, QRect(), nullptr, QRect()));
  QVERIFY(!device_->OpenSharedTexture(nullptr));
  // A value that no device handed out has to be looked up and refused, not followed as a pointer.
  QVERIFY(!device_->OpenSharedTexture(reinterpret_cast<SharedHandle>(0x1234)));
  // Drawing outside a scene does nothing and does not crash.
  device_->DrawQuad(kQuad);
  device_->DrawSprite(nullptr, QRectF(0, 0, 1, 1), 1.0f);
  // The quad is left at its defaults, with the four corners at (0, 0); the null texture and the
  // missing scene are what matter here.
  SpriteQuad quad;
  device_->DrawSprites(nullptr, &quad, 1, SpriteBlend::AddLight);
  device_->EndScene();
}

int main(int argc, char** argv) {
  // Qt requires this attribute before the application object is constructed; set later, it would
  // not give the contexts a common share group.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  // Declared after app, so the test object and its device are destroyed while the application
  // still exists.
  tst_GLDevice test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_GLDevice.moc"
