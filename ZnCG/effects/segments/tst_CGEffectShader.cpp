/*
 * Exercises the shader segment from its keyframe to the calls the render device receives.
 * InitArgs() reads the code and arguments, LoadParticleTexture() makes the picture, and DoEffect()
 * writes code and arguments into the record and, for some codes, a post-draw callback that draws
 * particles. A recording device stands in for the graphics card, so sprites, textures and uniforms
 * can be read back from its log. Later cases go through ZnCartoon and the page renderer, including
 * rebuilds while another thread evaluates and draws.
 */
#include "CGEffectShader.h"

#include "SourceItem/ZnCGSubItem.h"
#include "ZnCGGlobalSetting.h"
#include "effects/ZnCartoon.h"
#include "effects/particles/ParticleSingle.h"
#include "effects/particles/hgeParticleSystem.h"
#include "render_system/PageFrame.h"
#include "render_system/PageRenderer.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QDir>
#include <QJsonArray>
#include <QPainterPath>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

using ZnCG_NS::ZnCGItemImage;
using ZnRender::RecordingDevice;
using ZnRender::SpriteBlend;

namespace {

// Writes only the arguments given, as "arg1" onwards, so shorter lists also test that absent ones
// read 0. The duration is a double so that a row can hold a fraction of a millisecond.
QJsonObject shaderKeyframe(int code, const QList<int>& args, double durationMs = 3000) {
  QJsonObject k{{"shader_type", code}, {"this_dur", durationMs}};
  for (int i = 0; i < args.size(); ++i)
    k.insert(QStringLiteral("arg%1").arg(i + 1), args[i]);
  return k;
}

// Goes through both steps of setting up: the code must be read before the picture is loaded, since
// the code decides whether there is one. Callers declare the device before the shader, so it is
// destroyed after it.
std::unique_ptr<CGEffectShader> made(int code, const QList<int>& args,
                                     ZnRender::RenderDevice* device) {
  auto shader = std::make_unique<CGEffectShader>();
  shader->InitArgs(shaderKeyframe(code, args));
  shader->LoadParticleTexture(device);
  return shader;
}

// The progress is set directly, so tests that call DoEffect() need no time or duration.
ZnCGItemImage recordOn(const QRectF& rect, double progress) {
  ZnCGItemImage r;
  r.displayRect = rect;
  r.textureRect = rect;
  r.progress = progress;
  r.opacity = 1.0;
  return r;
}

struct Sprite {
  QPointF centre;
  double width = 0;
  double height = 0;
  SpriteBlend blend = SpriteBlend::Over;
};

// Runs a record's post-draw callback and reads back the sprites it drew.
QVector<Sprite> drawnBy(const ZnCGItemImage& record, RecordingDevice& device) {
  // Empties the log first, so that only sprites from this callback are returned and earlier frames
  // or texture uploads do not count.
  device.ClearLog();
  if (record.postDraw)
    record.postDraw();
  QVector<Sprite> out;
  for (const RecordingDevice::SpriteBatch& batch : device.SpriteBatches()) {
    for (const ZnRender::SpriteQuad& q : batch.quads) {
      Sprite s;
      // Corners 0 and 3 lie on a diagonal, so their mean is the centre. Corner 1 is the neighbour
      // along the width and corner 2 the one along the height; measuring lengths keeps this right
      // for turned quads too.
      s.centre = (q.corners[0] + q.corners[3]) / 2;
      s.width = QLineF(q.corners[0], q.corners[1]).length();
      s.height = QLineF(q.corners[0], q.corners[2]).length();
      s.blend = batch.blend;
      out << s;
    }
  }
  return out;
}

bool nearPoint(const QPointF& a, const QPointF& b, double tolerance = 1e-3) {
  return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QString pointText(const QPointF& p) {
  return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

// A layer that shows a picture of its own.
class PictureLayer : public ZnCGSubItem {
 public:
  explicit PictureLayer(ZnRender::RenderDevice* device)
      : ZnCGSubItem(device, ZnCG_NS::CSoureType_Image, nullptr) {}
  QJsonObject ObjectToJsonImpl() override { return {}; }
  void JsonToObjectImpl(const QJsonObject&) override {}
  void ResetStatusImpl(bool) override {}
  void SetPicture(const QSize& size, const QRectF& rect) {
    // The texture gets its size before the picture is written into it. The rectangle on the page
    // is set separately and could differ from the picture's size.
    ResetTexture(size, false);
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    WriteTexture(picture);
    setNormalRect(rect, false);
  }

 protected:
  // The picture was already written by SetPicture(), so there is nothing to redraw for any time.
  bool RefreshTextureByLock(qint64) override { return true; }
};

}  // namespace

class tst_CGEffectShader : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void readsItsKeys_data();
  void readsItsKeys();
  void makesTheEmitterAndPictureOfItsCode_data();
  void makesTheEmitterAndPictureOfItsCode();
  void missingPictureDrawsNoParticles();
  void outlineMatchesThePainterPath();
  void particleStandsWhereTheProgressPutsIt_data();
  void particleStandsWhereTheProgressPutsIt();
  void otherCodesOnlyPassTheirArguments_data();
  void otherCodesOnlyPassTheirArguments();
  void trailRunsRoundTheOutline();
  void callbackOutlivesARebuild();
  void rebuildsRacingFramesStaySafe();
  void uniformsPerDrawOnThePage_data();
  void uniformsPerDrawOnThePage();

 private:
  // The folder prepared for this run; missingPictureDrawsNoParticles() needs the path to take the
  // pictures away.
  QString appDir_;
};

// QtTest calls this once before the other slots. The settings object is touched only after the
// folder with its files is in place.
void tst_CGEffectShader::initTestCase() {
  appDir_ = ZnTest::PrepareAppDir(
      {QStringLiteral("zncg.db"), QStringLiteral("hlsl"), QStringLiteral("trail.psi")});
  ZnCGGlobalSetting::instance();
}

void tst_CGEffectShader::readsItsKeys_data() {
  QTest::addColumn<QJsonObject>("keyframe");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("durationMs");
  QTest::addColumn<QList<int>>("args");
  QTest::newRow("all keys") << shaderKeyframe(6, {0, 1, 15, 4, 5, 6}, 2500) << 6 << 2500
                            << QList<int>{0, 1, 15, 4, 5, 6};
  QTest::newRow("absent keys read 0")
      << QJsonObject{{"shader_type", 3}} << 3 << 0 << QList<int>{0, 0, 0, 0, 0, 0};
  // Whole-number keys reject 4.5, 1.5 and the text "2" and give 0, while the duration drops its
  // fraction: 2999.9 becomes 2999 and not 3000.
  QTest::newRow("duration truncated, numbers not whole or text read 0")
      << QJsonObject{{"shader_type", 4.5},
                     {"this_dur", 2999.9},
                     {"arg1", 1.5},
                     {"arg2", "2"},
                     {"arg3", -65536}}
      << 0 << 2999 << QList<int>{0, 0, -65536, 0, 0, 0};
}

void tst_CGEffectShader::readsItsKeys() {
  QFETCH(QJsonObject, keyframe);
  QFETCH(int, type);
  QFETCH(int, durationMs);
  QFETCH(QList<int>, args);
  CGEffectShader shader;
  shader.InitArgs(keyframe);
  QCOMPARE(shader.ShaderType(), type);
  QCOMPARE(shader.GetDuration(), durationMs);
  QCOMPARE(shader.GetName(), QStringLiteral("shader"));
  // Arg() counts from 1 like the keys, whereas shaderArgs in the record counts from 0.
  for (int i = 0; i < args.size(); ++i)
    QCOMPARE(shader.Arg(i + 1), args[i]);
}

void tst_CGEffectShader::makesTheEmitterAndPictureOfItsCode_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QList<int>>("args");
  QTest::addColumn<QString>("emitter");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<QSize>("picture");
  // Colours are signed 32-bit ARGB values: -65536 is 0xffff0000, opaque red, and -16711936 in the
  // next row is 0xff00ff00, opaque green.
  QTest::newRow("sweep: colour is argument 3")
      << 4 << QList<int>{0, 0, -65536, 60} << "single" << QColor(Qt::red) << QSize(64, 64);
  QTest::newRow("edge: colour is argument 2")
      << 5 << QList<int>{0, -16711936, 60} << "single" << QColor(Qt::green) << QSize(64, 64);
  QTest::newRow("trail") << 98 << QList<int>{} << "trail" << QColor() << QSize(32, 32);
  // An empty emitter name stands for no particle system, and the invalid QSize for no picture.
  QTest::newRow("blinds") << 6 << QList<int>{0, 1, 15} << "" << QColor() << QSize();
  QTest::newRow("flip") << 17 << QList<int>{0} << "" << QColor() << QSize();
}

void tst_CGEffectShader::makesTheEmitterAndPictureOfItsCode() {
  QFETCH(int, code);
  QFETCH(QList<int>, args);
  QFETCH(QString, emitter);
  QFETCH(QColor, colour);
  QFETCH(QSize, picture);
  RecordingDevice device;
  std::unique_ptr<CGEffectShader> shader = made(code, args, &device);
  // The emitter's kind shows only in its dynamic type, so a failed cast means the code produced
  // the wrong one.
  if (emitter == QLatin1String("single")) {
    auto* single = dynamic_cast<ParticleSingle*>(shader->Particle());
    QVERIFY(single);
    QCOMPARE(single->BaseColour(), colour);
  } else if (emitter == QLatin1String("trail")) {
    auto* trail = dynamic_cast<hgeParticleSystem*>(shader->Particle());
    QVERIFY(trail);
    QCOMPARE(trail->Age(), hgeParticleSystem::kEndless);  // started at once
  } else {
    QVERIFY(!shader->Particle());
  }
  QCOMPARE(shader->HasSprite(), picture.isValid());
  QCOMPARE(shader->TextureSize(), picture);
  QCOMPARE(device.CountCalls("CreateTexture"), picture.isValid() ? 1 : 0);
  // Loaded once: a second device is not used.
  RecordingDevice other;
  // A repeated call must keep the first picture. Loading again would create a texture on the other
  // device and show in its log.
  shader->LoadParticleTexture(&other);
  QCOMPARE(other.CountCalls("CreateTexture"), 0);
}

void tst_CGEffectShader::missingPictureDrawsNoParticles() {
  // The pictures have to be gone before made() runs, because loading happens there and not in
  // DoEffect().
  QVERIFY(QDir(appDir_ + QStringLiteral("/hlsl")).removeRecursively());
  RecordingDevice device;
  std::unique_ptr<CGEffectShader> shader = made(5, {1, -1, 60}, &device);
  ZnCGItemImage in = recordOn(QRectF(0, 0, 100, 50), 0.5);
  // The record arrives with a callback of its own. DoEffect() must clear it, not pass it on, when
  // it has no particles to draw; the code and arguments are still written, so the transition
  // itself plays.
  in.postDraw = [] {};
  const ZnCGItemImage out = shader->DoEffect(in);
  QVERIFY(!shader->HasSprite());
  QVERIFY(!out.postDraw);
  QCOMPARE(out.shaderType, 5);
  QCOMPARE(out.shaderArgs[0], 1);
  QCOMPARE(out.shaderArgs[2], 60);
  // Puts the pictures back, since the particle tests that follow load them from the same folder.
  appDir_ = ZnTest::PrepareAppDir(
      {QStringLiteral("zncg.db"), QStringLiteral("hlsl"), QStringLiteral("trail.psi")});
}

void tst_CGEffectShader::outlineMatchesThePainterPath() {
  // Besides a plain and a moved rectangle there is one of no width, where two sides have no
  // length, and one of negative width, where the path starts at the right and runs left.
  const QRectF rects[] = {{0, 0, 100, 50}, {12.5, 7, 30, 90}, {5, 5, 0, 20}, {40, 30, -20, 10}};
  for (const QRectF& rect : rects) {
    QPainterPath path;
    path.addRect(rect);
    for (int i = 0; i <= 40; ++i) {
      // Steps of a fortieth of the outline, with both ends included; 0 and 1 are the same corner.
      const double q = i / 40.0;
      const QPointF want = path.pointAtPercent(q);
      const QPointF got = CGEffectShader::OutlinePoint(rect, q);
      QVERIFY2(nearPoint(got, want), qPrintable(pointText(got) + " want " + pointText(want)));
    }
  }
}

void tst_CGEffectShader::particleStandsWhereTheProgressPutsIt_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QList<int>>("args");
  QTest::addColumn<QRectF>("rect");
  QTest::addColumn<double>("progress");
  QTest::addColumn<QPointF>("point");
  QTest::addColumn<int>("size");
  const QRectF small(0, 0, 100, 50);
  const QRectF wide(0, 0, 200, 100);
  // Round the outline of 300 pixels, clockwise from the top-left corner.
  QTest::newRow("edge half way: bottom-right corner")
      << 5 << QList<int>{0, -1, 60} << small << 0.5 << QPointF(100, 50) << 60;
  // 0.6 of 300 pixels is 180: 100 along the top, 50 down the right side and 30 back along the
  // bottom, which gives x = 70.
  QTest::newRow("edge at 0.6: on the bottom edge")
      << 5 << QList<int>{0, -1, 60} << small << 0.6 << QPointF(70, 50) << 60;
  // For the edge light the arguments are direction, colour and size. Backwards, 0.1 of the outline
  // is 30 pixels down the left side.
  QTest::newRow("edge backwards: down the left edge first")
      << 5 << QList<int>{1, -1, 24} << small << 0.1 << QPointF(0, 30) << 24;
  QTest::newRow("edge on a moved layer")
      << 5 << QList<int>{0, -1, 8} << QRectF(300, 200, 100, 50) << 0.25 << QPointF(375, 200) << 8;
  // Out and back along the horizontal middle.
  QTest::newRow("sweep out and back at 0.25")
      << 4 << QList<int>{0, 2, -1, 60} << wide << 0.25 << QPointF(100, 50) << 60;
  QTest::newRow("sweep out and back at 0.5")
      << 4 << QList<int>{0, 2, -1, 60} << wide << 0.5 << QPointF(200, 50) << 60;
  // For the sweep the arguments are axis, path, colour and size. Path 2 covers the width twice, so
  // 0.75 is halfway through the way back, at the same point as 0.25.
  QTest::newRow("sweep out and back at 0.75")
      << 4 << QList<int>{0, 2, -1, 60} << wide << 0.75 << QPointF(100, 50) << 60;
  QTest::newRow("sweep forward") << 4 << QList<int>{0, 0, -1, 30} << wide << 0.25 << QPointF(50, 50)
                                 << 30;
  QTest::newRow("sweep reverse") << 4 << QList<int>{0, 1, -1, 30} << wide << 0.25
                                 << QPointF(150, 50) << 30;
  QTest::newRow("sweep back and out at 0.25")
      << 4 << QList<int>{0, 3, -1, 30} << wide << 0.25 << QPointF(100, 50) << 30;
  // Path 3 is the mirror of path 2: it starts at the right, reaches the left at 0.5 and returns.
  QTest::newRow("sweep back and out at 0")
      << 4 << QList<int>{0, 3, -1, 30} << wide << 0.0 << QPointF(200, 50) << 30;
  // Any progress below 1 gives the same place here; a path number that is not known must still
  // draw at a defined point.
  QTest::newRow("sweep of an unknown path rests at the end")
      << 4 << QList<int>{0, 7, -1, 30} << wide << 0.1 << QPointF(200, 50) << 30;
  QTest::newRow("sweep down the vertical middle")
      << 4 << QList<int>{1, 0, -1, 30} << wide << 0.25 << QPointF(100, 25) << 30;
  // The sides at 10.7 and 111.7 are cut to 10 and 111 before the position is worked out. The
  // position itself keeps its fraction: 10 + 101 / 3 = 43.67.
  QTest::newRow("sweep ends on whole pixels")
      << 4 << QList<int>{0, 0, -1, 30} << QRectF(10.7, 20.2, 101, 51) << 1.0 / 3
      << QPointF(10 + (111 - 10) / 3.0, 45) << 30;
  // A size of 0 marks rows that expect no callback at all; the point is then not used.
  QTest::newRow("edge at the end: no particle")
      << 5 << QList<int>{0, -1, 60} << small << 1.0 << QPointF() << 0;
  QTest::newRow("sweep at the end: no particle")
      << 4 << QList<int>{0, 7, -1, 60} << wide << 1.0 << QPointF() << 0;
}

void tst_CGEffectShader::particleStandsWhereTheProgressPutsIt() {
  QFETCH(int, code);
  QFETCH(QList<int>, args);
  QFETCH(QRectF, rect);
  QFETCH(double, progress);
  QFETCH(QPointF, point);
  QFETCH(int, size);
  RecordingDevice device;
  std::unique_ptr<CGEffectShader> shader = made(code, args, &device);
  const ZnCGItemImage out = shader->DoEffect(recordOn(rect, progress));
  QCOMPARE(out.shaderType, code);
  for (int i = 0; i < args.size(); ++i)
    QCOMPARE(out.shaderArgs[i], args[i]);
  // The arguments were compared before this return, so the rows at the end of the progress still
  // check that they are passed on.
  if (size == 0) {
    QVERIFY(!out.postDraw);
    return;
  }
  const QVector<Sprite> sprites = drawnBy(out, device);
  QCOMPARE(sprites.size(), 1);
  QVERIFY2(nearPoint(sprites[0].centre, point), qPrintable(pointText(sprites[0].centre)));
  QVERIFY(std::abs(sprites[0].width - size) < 1e-3);
  QVERIFY(std::abs(sprites[0].height - size) < 1e-3);
  // The light is added to the picture beneath; an ordinary blend would cover it with the sprite.
  QCOMPARE(sprites[0].blend, SpriteBlend::AddLight);
}

void tst_CGEffectShader::otherCodesOnlyPassTheirArguments_data() {
  QTest::addColumn<int>("code");
  // The trail's code, 98, lies outside this range and has its own test. Code 17 is included: the
  // segment passes it on as it is, and only the page replaces it, as the uniform rows show.
  for (int code = 0; code <= 18; ++code) {
    if (code != CGEffectShader::kSweepLight && code != CGEffectShader::kEdgeLight)
      QTest::addRow("code %d", code) << code;
  }
}

void tst_CGEffectShader::otherCodesOnlyPassTheirArguments() {
  QFETCH(int, code);
  RecordingDevice device;
  std::unique_ptr<CGEffectShader> shader = made(code, {1, 2, 3, 4, 5, 6}, &device);
  ZnCGItemImage in = recordOn(QRectF(10, 10, 80, 40), 0.5);
  // A callback already in the record must be gone afterwards, even though these codes have nothing
  // to draw themselves.
  in.postDraw = [] {};
  in.opacity = 0.75;
  const ZnCGItemImage out = shader->DoEffect(in);
  QVERIFY(!out.postDraw);
  QCOMPARE(out.shaderType, code);
  for (int i = 0; i < 6; ++i)
    QCOMPARE(out.shaderArgs[i], i + 1);
  QCOMPARE(out.displayRect, in.displayRect);
  QCOMPARE(out.opacity, 0.75);
  QCOMPARE(out.progress, 0.5);
}

void tst_CGEffectShader::trailRunsRoundTheOutline() {
  RecordingDevice device;
  std::unique_ptr<CGEffectShader> shader = made(CGEffectShader::kTrail, {}, &device);
  const QRectF rect(300, 200, 100, 50);
  // Two earlier places are remembered, and both start at the corner where the outline begins,
  // because in the first frame the emitter has not moved yet.
  QPointF before = CGEffectShader::OutlinePoint(rect, 0);
  QPointF last = before;
  for (int frame = 0; frame <= 50; ++frame) {
    const double p = frame / 50.0;
    const ZnCGItemImage out = shader->DoEffect(recordOn(rect, p));
    // Each frame evaluates once and draws once. Unlike the two lights, the trail still has a
    // callback at progress 1.
    QVERIFY(out.postDraw);
    const QVector<Sprite> sprites = drawnBy(out, device);
    QCOMPARE(sprites.size(), 1);  // one spark per frame
    // The spark lies between the emitter's two places before this frame.
    const QRectF between = QRectF(before, last).normalized().adjusted(-2, -2, 2, 2);
    QVERIFY2(between.contains(sprites[0].centre),
             qPrintable(QStringLiteral("frame %1: ").arg(frame) + pointText(sprites[0].centre)));
    QCOMPARE(sprites[0].blend, SpriteBlend::AddLight);
    // The places move on only after the check, because the spark of this frame belongs to the step
    // before it.
    before = last;
    last = CGEffectShader::OutlinePoint(rect, p);
  }
}

void tst_CGEffectShader::callbackOutlivesARebuild() {
  RecordingDevice device;
  ZnCartoon cartoon(QRectF(0, 0, 100, 50), 0, &device);
  cartoon.SetEffectArgs(QJsonObject{{"shader", shaderKeyframe(5, {0, -1, 20})}});
  ZnCGItemImage r = recordOn(QRectF(0, 0, 100, 50), 1.0);
  // At 1500 of 3000 ms the light is halfway round, at the bottom-right corner. The record's own
  // progress of 1 has to be replaced by GetEffect(), since the edge light draws nothing at 1.
  r.time = 1500;
  const ZnCGItemImage out = cartoon.GetEffect(r);
  QVERIFY(out.postDraw);
  // The editor rebuilds the segments before the page draws the frame.
  cartoon.SetDuration(5.0f);
  // After this the cartoon has no shader segment left, so the callback can only work if it keeps
  // alive or holds itself what it needs to draw.
  cartoon.SetEffectArgs(QJsonObject{});
  const QVector<Sprite> sprites = drawnBy(out, device);
  QCOMPARE(sprites.size(), 1);
  QVERIFY(nearPoint(sprites[0].centre, QPointF(100, 50)));
}

void tst_CGEffectShader::rebuildsRacingFramesStaySafe() {
  RecordingDevice device;
  const QRectF rect(20, 20, 200, 100);
  ZnCartoon cartoon(rect, 0, &device);
  // The set mixes two lights, a trail, a code without particles and no shader at all, so that
  // rebuilds create, replace and drop emitters and pictures.
  const QJsonObject effects[] = {
      QJsonObject{{"shader", shaderKeyframe(5, {0, -1, 20})}},
      QJsonObject{{"shader", shaderKeyframe(98, {})}},
      QJsonObject{{"shader", shaderKeyframe(4, {0, 2, -65536, 30})}},
      QJsonObject{{"shader", shaderKeyframe(6, {0, 1, 15})}},
      QJsonObject{},
  };
  cartoon.SetEffectArgs(effects[0]);
  // The two threads share these three values outside the cartoon and the device; being atomic,
  // they need no lock.
  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  std::atomic<long> drawn{0};
  // The page's thread: evaluate, then draw the particles, as a frame does.
  std::thread compositor([&] {
    qint64 t = 0;
    while (!stop.load()) {
      ZnCGItemImage r = recordOn(rect, 1.0);
      r.time = t;
      const ZnCGItemImage out = cartoon.GetEffect(r);
      if (out.postDraw) {
        out.postDraw();
        drawn.fetch_add(1);
      }
      // Steps of 17 ms wrapped at 3000 walk through the whole segment again and again, landing on
      // different times in each round.
      t = (t + 17) % 3000;
      frames.fetch_add(1);
    }
  });
  // Waits for the first evaluated frame, so that the rebuilds really overlap with the other thread
  // and do not finish before it starts.
  while (frames.load() == 0)
    std::this_thread::yield();
  // 300 rounds use each of the five effects 60 times, with the duration and the rectangle changing
  // in between as separate calls.
  for (int i = 0; i < 300; ++i) {
    cartoon.SetEffectArgs(effects[i % 5]);
    cartoon.SetDuration(i % 2 ? 2.0f : 3.0f);
    cartoon.ChangeSubItemRect(rect.translated(i % 7, 0));
  }
  // Let the page draw particles at least once more after the last rebuild.
  cartoon.SetEffectArgs(effects[0]);
  // The count is taken after the particle effect is set again. Setting it first matters: with an
  // effect that draws nothing, the loop below would never end.
  const long seen = drawn.load();
  while (drawn.load() == seen)
    std::this_thread::yield();
  stop.store(true);
  compositor.join();
  // The log is read after join(), when no draw can still be adding to it.
  QVERIFY(!device.SpriteBatches().isEmpty());
}

void tst_CGEffectShader::uniformsPerDrawOnThePage_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QList<int>>("args");
  QTest::addColumn<int>("animatorType");
  QTest::addColumn<bool>("particles");
  QTest::newRow("none") << 0 << QList<int>{} << 0 << false;
  QTest::newRow("01 fade-in") << 1 << QList<int>{1, 1, 1} << 1 << false;
  QTest::newRow("02 pull-in") << 2 << QList<int>{0, 1, 0} << 2 << false;
  QTest::newRow("03 curtain") << 3 << QList<int>{1, 0} << 3 << false;
  QTest::newRow("04 light sweep") << 4 << QList<int>{1, 2, -65536, 60} << 4 << true;
  QTest::newRow("05 edge light sweep") << 5 << QList<int>{1, -1, 40} << 5 << true;
  QTest::newRow("06 blinds") << 6 << QList<int>{0, 1, 15} << 6 << false;
  QTest::newRow("07 docking") << 7 << QList<int>{1, 1} << 7 << false;
  QTest::newRow("08 crossing bars") << 8 << QList<int>{0, 0, 8} << 8 << false;
  QTest::newRow("09 cut") << 9 << QList<int>{0, 1} << 9 << false;
  QTest::newRow("10 multi-path scan") << 10 << QList<int>{1, 4} << 10 << false;
  QTest::newRow("11 alternating blocks") << 11 << QList<int>{0, 0, 10} << 11 << false;
  QTest::newRow("12 scroll") << 12 << QList<int>{0, 1} << 12 << false;
  QTest::newRow("13 random curtain fall") << 13 << QList<int>{1, 1} << 13 << false;
  QTest::newRow("14 random strands") << 14 << QList<int>{0, 0} << 14 << false;
  QTest::newRow("15 random blocks") << 15 << QList<int>{0, 8} << 15 << false;
  QTest::newRow("16 rotary scan") << 16 << QList<int>{1, 1} << 16 << false;
  // The shader is told 0 while the argument is still handed over, so the expected type differs
  // from the code in this row alone.
  QTest::newRow("17 3D flip: drawn as no transition") << 17 << QList<int>{1} << 0 << false;
  QTest::newRow("18 line-by-line blocks") << 18 << QList<int>{0, 1, 1, 10} << 18 << false;
  // The sixth argument is set here so that the last uniform is also checked with a value other
  // than 0.
  QTest::newRow("trail") << 98 << QList<int>{0, 0, 0, 0, 0, 7} << 98 << true;
}

void tst_CGEffectShader::uniformsPerDrawOnThePage() {
  QFETCH(int, code);
  QFETCH(QList<int>, args);
  QFETCH(int, animatorType);
  QFETCH(bool, particles);
  const QSize page(320, 180);
  RecordingDevice device;
  ZnCG_NS::PageRenderer renderer(&device);
  QVERIFY(renderer.CreateResources(page));
  PictureLayer layer(&device);
  layer.SetPicture(QSize(80, 40), QRectF(40, 30, 80, 40));
  ZnCartoon* cartoon = layer.AddCartoon();
  QVERIFY(cartoon);
  // The page is drawn at 500 ms, so a length of 2 seconds gives the expected progress of 0.25. The
  // keyframe's own 3000 ms would give 0.167.
  cartoon->SetDuration(2.0f);
  cartoon->SetEffectArgs(QJsonObject{{"shader", shaderKeyframe(code, args)}});
  // Setting up has already created textures and other resources; clearing the log leaves just the
  // calls of the one frame.
  device.ClearLog();
  renderer.DrawFrame(ZnCG_NS::PageFrame({&layer}, 500, page));
  const QVector<RecordingDevice::Draw> draws = device.Draws();
  QCOMPARE(draws.size(), 1);
  const QMap<QString, QVariant>& u = draws[0].uniforms;
  QCOMPARE(u.value("AnimatorType").toInt(), animatorType);
  QCOMPARE(u.value("Progress").toFloat(), 0.25f);
  QCOMPARE(u.value("VSProgress").toFloat(), 0.25f);
  // Width and height are those of the layer, 80 by 40, and not of the page, which is 320 by 180.
  QCOMPARE(u.value("g_Width").toFloat(), 80.0f);
  QCOMPARE(u.value("g_Height").toFloat(), 40.0f);
  for (int i = 0; i < 6; ++i) {
    // Arguments the keyframe lacks must arrive as 0, so that nothing undefined reaches the shader.
    const int want = i < args.size() ? args[i] : 0;
    QCOMPARE(u.value(QStringLiteral("g_arg_%1").arg(i + 1)).toInt(), want);
  }
  // Particles go on after the layer's quad, inside its scene.
  const QStringList calls = device.Calls();
  const int quad = calls.indexOf(QRegularExpression("^DrawQuad"));
  const int sprites = calls.indexOf(QRegularExpression("^DrawSprites 1 add$"));
  // indexOf() returns -1 when no sprites were drawn, which makes the same comparison fit rows with
  // and without particles.
  QCOMPARE(sprites >= 0, particles);
  if (particles) {
    QVERIFY(sprites > quad);
    // The search starts at the quad, so it finds the end of the scene the layer was drawn in. The
    // sprites must be the last call before it.
    QCOMPARE(calls.indexOf(QStringLiteral("EndScene"), quad), sprites + 1);
  }
}

QTEST_MAIN(tst_CGEffectShader)
#include "tst_CGEffectShader.moc"
