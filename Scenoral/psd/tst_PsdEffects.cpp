// Layer-effect readers over descriptors written from the public format, and
// the renderers on small layers against values worked out from their steps.
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include "psd/PsdRender.h"
#include "psd/testdata/PsdEffectFixture.h"

using namespace PsdEffectFixture;

namespace {

uint32_t Argb(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

int AlphaOf(uint32_t v) {
  return int(v >> 24);
}

// A document with one layer record whose stream reads the given bytes.
struct StreamDoc {
  PsdDocument* doc = nullptr;
  StreamDoc(const QString& path, const QByteArray& bytes, int width = 32, int height = 32) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    doc = static_cast<PsdDocument*>(PsdMalloc(sizeof(PsdDocument)));
    memset(doc, 0, sizeof *doc);
    doc->file = PsdOpenFile(QFile::encodeName(path).constData());
    doc->fileSize = PsdFileSize(doc->file);
    doc->width = width;
    doc->height = height;
    doc->colorMode = 3;
    doc->globalAngle = 30;
    doc->globalAltitude = 30;
    doc->layerCount = 1;
    doc->layers = static_cast<PsdLayerRecord*>(PsdMalloc(sizeof(PsdLayerRecord)));
    memset(doc->layers, 0, sizeof(PsdLayerRecord));
  }
  ~StreamDoc() { PsdFreeDocument(doc); }
  PsdLayerRecord* layer() { return &doc->layers[0]; }
  // The layer at (left, top), w x h, opaque red inside the inner box
  // [x0, x1) x [y0, y1) of its own pixels and transparent elsewhere.
  PsdLayerRecord* shape(int left, int top, int w, int h, int x0, int y0, int x1, int y1) {
    PsdLayerRecord* l = layer();
    l->left = left;
    l->top = top;
    l->right = left + w;
    l->bottom = top + h;
    l->width = w;
    l->height = h;
    l->opacity = l->fillOpacity = 255;
    l->visible = 1;
    l->maskDisabled = 1;
    l->maskDefaultColor = 255;
    l->sectionBlendMode = kPsdBlendPassThrough;
    l->grayBlendRange[1] = l->grayBlendRange[3] = 0xFFFF;
    l->pixels = static_cast<uint32_t*>(PsdMalloc(4 * int64_t(w) * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        l->pixels[y * w + x] =
            x >= x0 && x < x1 && y >= y0 && y < y1 ? Argb(255, 255, 0, 0) : 0x00FFFFFFu;
    return l;
  }
  // The effects block of the layer, read from the stream as "lfx2".
  PsdLayerEffects* effects() {
    if (PsdReadLfx2(doc, layer()) != 0)
      return nullptr;
    return PsdLayerEffectsOf(layer());
  }
};

uint32_t CanvasAt(const PsdLayerEffects* fx, int i, int x, int y) {
  return fx->effectImages[i].pixels[y * fx->effectImages[i].width + x];
}

QVector<uint> CanvasPixels(const PsdLayerEffects* fx, int i) {
  const PsdImage& c = fx->effectImages[i];
  return QVector<uint>(c.pixels, c.pixels + c.width * c.height);
}

// The document's patterns: an identifier, a width and the pixels row by row.
struct PatternSpec {
  const char* id;
  int width;
  QVector<uint> pixels;
};

void SetPatterns(PsdDocument* doc, const QVector<PatternSpec>& specs) {
  doc->patterns = static_cast<PsdPattern*>(PsdMalloc(sizeof(PsdPattern) * specs.size()));
  memset(doc->patterns, 0, sizeof(PsdPattern) * specs.size());
  for (int i = 0; i < specs.size(); ++i) {
    PsdPattern& p = doc->patterns[i];
    strncpy(p.id, specs[i].id, sizeof p.id - 1);
    p.width = uint16_t(specs[i].width);
    p.height = uint16_t(specs[i].pixels.size() / specs[i].width);
    p.pixels = static_cast<uint32_t*>(PsdMalloc(4 * specs[i].pixels.size()));
    std::copy(specs[i].pixels.begin(), specs[i].pixels.end(), p.pixels);
  }
  doc->patternCount = specs.size();
}

}  // namespace

class tst_PsdEffects : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  int m_index = 0;

  QString next() { return m_dir.filePath(QString::number(m_index++)); }

 private slots:
  void initTestCase() { QVERIFY(m_dir.isValid()); }

  void objectEffects() {
    const QByteArray block =
        Lfx2({Effect("DrSh", {BoolItem("enab", true), EnumItem("Md  ", "BlnM", "linearLight"),
                              ColourItem("Clr ", 10, 20, 30), UnitItem("Opct", "#Prc", 75),
                              BoolItem("uglg", false), UnitItem("lagl", "#Ang", 90.7),
                              UnitItem("Dstn", "#Pxl", 6), BoolItem("layerConceals", true),
                              BoolItem("unknownText", true)}),
              Effect("FrFX", {UnitItem("Scl ", "#Prc", 40), EnumItem("PntT", "FrFl", "GrFl"),
                              UnitItem("Scl ", "#Prc", 60), PointItem("phase", 12, 13),
                              EnumItem("Styl", "FStl", "CtrF")}),
              Effect("IrGl", {GradientItem("Grad", {{0, 0, 0, 0, 100}, {4096, 255, 255, 255, 100}}),
                              ColourItem("Clr ", 1, 2, 3), EnumItem("glwS", "IGSr", "SrcC")}),
              Effect("SoFi", {})},
             false);
    StreamDoc s(next(), block);
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    QCOMPARE(int(fx->count), 4);
    QCOMPARE(int(fx->visible), 0);
    for (int slot : {0, 8, 3, 5})
      QVERIFY(fx->effectPresent[slot] && fx->effectDirty[slot]);
    QVERIFY(!fx->effectPresent[1]);
    const PsdShadowEffect& d = fx->dropShadow;
    QCOMPARE(int(d.enabled), 1);
    QCOMPARE(d.blendMode, 14);
    QCOMPARE(d.color, Argb(255, 10, 20, 30));
    QCOMPARE(int(d.opacity), 191);
    QCOMPARE(d.angle, 90);
    QCOMPARE(d.distance, 6);
    QCOMPARE(int(d.knocksOut), 1);
    QCOMPARE(d.blur, 5);  // default kept
    // A scale before the fill type is dropped; the phase always ends as 0.
    QCOMPARE(fx->stroke.gradientScale, 60);
    QCOMPARE(fx->stroke.patternScale, 100);
    QCOMPARE(fx->stroke.phaseX, 0);
    QCOMPARE(fx->stroke.position, 2);
    QCOMPARE(fx->innerGlow.useGradient, 0);
    QCOMPARE(fx->innerGlow.gradient.colorStopCount, int16_t(2));
    QCOMPARE(fx->innerGlow.source, 0);
    QCOMPARE(fx->colorOverlay.color, 0xFFFF0000u);
    QCOMPARE(int(fx->colorOverlay.opacity), 255);
  }

  // Each reader refuses or passes over keys of its own set.
  void unknownKeys_data() {
    QTest::addColumn<QByteArray>("effect");
    QTest::addColumn<int>("status");
    const QByteArray text = BoolItem("someText", true), code = BoolItem("Xxxx", true);
    const QByteArray opacity = UnitItem("Opct", "#Prc", 50);
    QTest::newRow("inner shadow text") << Descriptor("null", {text, opacity}) << -3;
    QTest::newRow("inner shadow code") << Descriptor("null", {code, opacity}) << -3;
    QTest::newRow("outer glow skips both") << Descriptor("null", {text, code, opacity}) << 0;
    QTest::newRow("wrong unit") << Descriptor("null", {UnitItem("Opct", "#Pxl", 50)}) << -3;
    QTest::newRow("wrong type") << Descriptor("null", {BoolItem("Opct", true)}) << -3;
    QTest::newRow("no items") << Descriptor("null", {}) << 0;
  }

  void unknownKeys() {
    QFETCH(QByteArray, effect);
    QFETCH(int, status);
    StreamDoc s(next(), effect);
    const bool glow = QByteArray(QTest::currentDataTag()).startsWith("outer glow");
    if (glow) {
      PsdOuterGlow e;
      memset(&e, 0, sizeof e);
      QCOMPARE(PsdReadOuterGlowFx(s.doc, &e), status);
      // 50 * 2.55 + 0.5 falls just short of 128 in doubles.
      QCOMPARE(int(e.opacity), 127);
      return;
    }
    PsdShadowEffect e;
    memset(&e, 0, sizeof e);
    QCOMPARE(PsdReadInnerShadowFx(s.doc, &e), status);
    if (status == 0)
      QCOMPARE(int(e.opacity), QByteArray(QTest::currentDataTag()) == "no items" ? 191 : 127);
  }

  void blendModesAndContours() {
    QByteArray modes;
    for (const char* m : {"linearLight", "H   ", "Mltp", "Nope", "pinLight"})
      KeyOf(modes, m);
    StreamDoc s(next(), modes);
    QCOMPARE(PsdReadBlendModeEnum(s.doc), 14);
    QCOMPARE(PsdReadBlendModeEnum(s.doc), 19);
    QCOMPARE(PsdReadBlendModeEnum(s.doc), 3);
    QCOMPARE(PsdReadBlendModeEnum(s.doc), -3);
    QCOMPARE(PsdReadBlendModeEnum(s.doc), 15);
    const QByteArray identity = ContourItem("TrnS", {{0, 0, false}, {255, 255, false}});
    const QByteArray corner =
        ContourItem("TrnS", {{0, 0, false}, {128, 200, true}, {255, 255, false}});
    StreamDoc c(next(), identity.mid(12) + corner.mid(12));
    uint8_t table[256];
    memset(table, 9, sizeof table);
    QCOMPARE(PsdReadContour(table, c.doc), 0);
    for (int i = 0; i < 256; ++i)
      QCOMPARE(int(table[i]), i);
    QCOMPARE(PsdReadContour(table, c.doc), 0);
    // The corner makes the first segment run straight to it: 64 * 200 / 128.
    QVERIFY2(qAbs(int(table[64]) - 100) <= 1, qPrintable(QString::number(table[64])));
    QCOMPARE(int(table[128]), 200);
    QCOMPARE(int(table[255]), 255);
  }

  void lfx2Versions() {
    QByteArray bad = Lfx2({});
    bad[7] = 15;
    StreamDoc s(next(), bad);
    QCOMPARE(PsdReadLfx2(s.doc, s.layer()), int(kPsdBadEffectsVersion));
    QByteArray notObject;
    U32(notObject, 0);
    U32(notObject, 16);
    notObject.append(Descriptor("null", {BoolItem("DrSh", true)}));
    StreamDoc t(next(), notObject);
    QCOMPARE(PsdReadLfx2(t.doc, t.layer()), -3);
  }

  // Angle 120 at distance 5 gives (2, 4); the canvas sits at (dx - s, dy - s).
  void dropShadow() {
    StreamDoc s(
        next(),
        Lfx2({Effect("DrSh", {BoolItem("enab", true), BoolItem("uglg", false),
                              UnitItem("lagl", "#Ang", 120), UnitItem("Dstn", "#Pxl", 5),
                              UnitItem("blur", "#Pxl", 0), EnumItem("Md  ", "BlnM", "Nrml"),
                              UnitItem("Opct", "#Prc", 100), BoolItem("layerConceals", true)})}));
    s.shape(10, 10, 8, 8, 0, 0, 8, 8);
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    QCOMPARE(PsdRenderDropShadow(s.doc, s.layer(), fx), 0);
    QCOMPARE(QVector<int>(
                 {fx->effectLeft[0], fx->effectTop[0], fx->effectRight[0], fx->effectBottom[0]}),
             QVector<int>({2, 4, 10, 12}));
    QCOMPARE(int(fx->effectDirty[0]), 0);
    // Canvas (x, y) lies over layer pixel (x + 2, y + 4). The identity
    // contour multiplied with the ramp gives 255 * 255 >> 8 = 254, and the
    // knock-out by nothing 254 * 255 >> 8 = 253; where the layer itself
    // lies the shadow is knocked out completely.
    QCOMPARE(CanvasAt(fx, 0, 6, 3), Argb(253, 0, 0, 0));
    QCOMPARE(CanvasAt(fx, 0, 3, 5), Argb(253, 0, 0, 0));
    QCOMPARE(AlphaOf(CanvasAt(fx, 0, 5, 3)), 0);
    QCOMPARE(AlphaOf(CanvasAt(fx, 0, 0, 0)), 0);
    // Composited beneath the layer: the shadow shows right of and below it.
    QCOMPARE(PsdCompositeLayers(s.doc, 0, 0, 32, 32), 0);
    QCOMPARE(s.doc->mergedPixels[21 * 32 + 19], Argb(253, 0, 0, 0));
    QCOMPARE(s.doc->mergedPixels[11 * 32 + 11], Argb(255, 255, 0, 0));
    QCOMPARE(s.doc->mergedPixels[19 * 32 + 11], 0x00FFFFFFu);
  }

  // Spread 100 hardens the whole blur: a pixel one beyond the shape is as
  // opaque as the shadow itself; without spread it is softer.
  void shadowSpread_data() {
    QTest::addColumn<int>("spread");
    QTest::addColumn<bool>("hard");
    QTest::newRow("spread 100") << 100 << true;
    QTest::newRow("spread 0") << 0 << false;
  }

  void shadowSpread() {
    QFETCH(int, spread);
    QFETCH(bool, hard);
    StreamDoc s(
        next(),
        Lfx2({Effect("DrSh", {BoolItem("enab", true), UnitItem("Dstn", "#Pxl", 0),
                              UnitItem("blur", "#Pxl", 3), UnitItem("Ckmt", "#Pxl", spread)})}));
    s.shape(0, 0, 8, 8, 0, 0, 8, 8);
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    QCOMPARE(PsdRenderDropShadow(s.doc, s.layer(), fx), 0);
    QCOMPARE(fx->effectWidths[0], 14);
    // Canvas (2, 6) lies one pixel left of the shape at (3, 6).
    QCOMPARE(AlphaOf(CanvasAt(fx, 0, 2, 6)) == 254, hard);
    QVERIFY(AlphaOf(CanvasAt(fx, 0, 2, 6)) > 0);
    QCOMPARE(AlphaOf(CanvasAt(fx, 0, 6, 6)), 254);
  }

  void colourOverlay() {
    StreamDoc s(next(),
                Lfx2({Effect("SoFi", {BoolItem("enab", true), ColourItem("Clr ", 0, 128, 255)})}));
    PsdLayerRecord* l = s.shape(3, 2, 3, 2, 0, 0, 2, 2);
    l->pixels[0] = Argb(77, 1, 1, 1);
    PsdLayerEffects* fx = s.effects();
    QCOMPARE(PsdRenderColorOverlay(s.doc, l, fx), 0);
    for (int i = 0; i < 6; ++i)
      QCOMPARE(fx->effectImages[5].pixels[i], (l->pixels[i] & 0xFF000000u) | 0x0080FFu);
  }

  // Angle 0 across a 4-pixel layer: the table of 4 from black to white,
  // entries (i * 255 << 16 / 4 + 32767) >> 16, alpha 255 * 255 >> 8.
  void gradientOverlay() {
    StreamDoc s(
        next(),
        Lfx2({Effect("GrFl",
                     {BoolItem("enab", true), UnitItem("Angl", "#Ang", 0),
                      GradientItem("Grad", {{0, 0, 0, 0, 100}, {4096, 255, 255, 255, 100}})})}));
    PsdLayerRecord* l = s.shape(0, 0, 4, 1, 0, 0, 4, 1);
    PsdLayerEffects* fx = s.effects();
    QCOMPARE(PsdRenderGradientOverlay(s.doc, l, fx), 0);
    const int expected[4] = {0, 64, 127, 191};
    for (int x = 0; x < 4; ++x)
      QCOMPARE(CanvasAt(fx, 6, x, 0), Argb(254, expected[x], expected[x], expected[x]));
    fx->gradientOverlay.gradientType = 9;
    QCOMPARE(PsdRenderGradientOverlay(s.doc, l, fx), -3);
    // Aligned with the 32 x 32 document at the largest scale a record can
    // hold (a file's is held to 150 percent where it is read), the gradient
    // spans some 10^9 pixels: no table that long can be had, and the
    // overlay stays due.
    StreamDoc huge(
        next(),
        Lfx2({Effect("GrFl", {BoolItem("enab", true), BoolItem("Algn", false),
                              UnitItem("Scl ", "#Prc", 3e9), UnitItem("Angl", "#Ang", 45)})}));
    l = huge.shape(0, 0, 4, 1, 0, 0, 4, 1);
    fx = huge.effects();
    QVERIFY(fx);
    QCOMPARE(fx->gradientOverlay.scale, 150);
    fx->gradientOverlay.scale = INT32_MAX;
    QCOMPARE(PsdRenderGradientOverlay(huge.doc, l, fx), int(kPsdNoMemory));
    QCOMPARE(int(fx->effectDirty[6]), 1);
  }

  // Angles, scales and offsets are held to their ranges where the effect
  // descriptors are read, before any arithmetic: an angle comes into
  // -180..180 pointing the same way, a gradient's scale into 10..150
  // percent, an offset within what the largest document could mean. The
  // overlay and the stroke read them alike.
  void placementHeldWhereRead_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("heldAngle");
    QTest::addColumn<int>("heldScale");
    QTest::addColumn<int>("heldOffset");
    QTest::newRow("in range") << 30.0 << 80.0 << 12.0 << 30 << 80 << 12;
    QTest::newRow("ends of the ranges") << 180.0 << 150.0 << -3e6 << 180 << 150 << -3000000;
    QTest::newRow("other ends") << -180.0 << 10.0 << 3e6 << -180 << 10 << 3000000;
    QTest::newRow("past half a turn") << 190.7 << 100.0 << 0.0 << -170 << 100 << 0;
    QTest::newRow("past half a turn back") << -190.0 << 100.0 << 0.0 << 170 << 100 << 0;
    QTest::newRow("beyond a turn") << 450.0 << 100.0 << 0.0 << 90 << 100 << 0;
    // The values of a fuzzed overlay whose placement overflowed.
    QTest::newRow("fuzzed") << 16000.9 << 3.66e9 << 1e12 << 160 << 150 << 3000000;
    QTest::newRow("no scale, far back") << 0.0 << 0.0 << -1e12 << 0 << 10 << -3000000;
  }

  void placementHeldWhereRead() {
    QFETCH(double, angle);
    QFETCH(double, scale);
    QFETCH(double, offset);
    QFETCH(int, heldAngle);
    QFETCH(int, heldScale);
    QFETCH(int, heldOffset);
    const QVector<QByteArray> placement = {UnitItem("Angl", "#Ang", angle),
                                           UnitItem("Scl ", "#Prc", scale),
                                           PointItem("Ofst", offset, -offset)};
    StreamDoc s(
        next(),
        Lfx2({Effect("GrFl", placement),
              Effect("FrFX", QVector<QByteArray>{EnumItem("PntT", "FrFl", "GrFl")} + placement)}));
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    const PsdGradientOverlay& o = fx->gradientOverlay;
    QCOMPARE(o.angle, heldAngle);
    QCOMPARE(o.scale, heldScale);
    QCOMPARE(o.offsetX, heldOffset);
    QCOMPARE(o.offsetY, -heldOffset);
    const PsdStroke& k = fx->stroke;
    QCOMPARE(k.angle, heldAngle);
    QCOMPARE(k.gradientScale, heldScale);
    QCOMPARE(k.offsetX, heldOffset);
    QCOMPARE(k.offsetY, -heldOffset);
  }

  // A gradient aligned with the document, seen from a layer two billion
  // pixels to its left: the centre and the span's ends lie beyond the range
  // of int from the layer, and at angle 0 the layer sees only the
  // gradient's start.
  void gradientFarFromItsLayer_data() {
    QTest::addColumn<QByteArray>("effect");
    QTest::addColumn<int>("slot");
    QTest::newRow("overlay") << QByteArray("GrFl") << int(kPsdSlotGradientOverlay);
    QTest::newRow("stroke") << QByteArray("FrFX") << int(kPsdSlotStroke);
  }

  void gradientFarFromItsLayer() {
    QFETCH(QByteArray, effect);
    QFETCH(int, slot);
    StreamDoc s(
        next(),
        Lfx2({Effect(
            effect.constData(),
            {BoolItem("enab", true), EnumItem("PntT", "FrFl", "GrFl"), BoolItem("Algn", false),
             UnitItem("Angl", "#Ang", 0), UnitItem("Scl ", "#Prc", 150),
             GradientItem("Grad", {{0, 0, 0, 0, 100}, {4096, 255, 255, 255, 100}})})}));
    PsdLayerRecord* l = s.shape(INT32_MIN, 0, 4, 2, 0, 0, 4, 2);
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    const int status = slot == kPsdSlotStroke ? PsdRenderStroke(s.doc, l, fx)
                                              : PsdRenderGradientOverlay(s.doc, l, fx);
    QCOMPARE(status, 0);
    for (uint pixel : CanvasPixels(fx, slot))
      QCOMPARE(pixel & 0x00FFFFFFu, 0u);
  }

  // Light from angle 0 at distance 2 puts the inner shadow along the inside
  // of the shape's right edge, and nowhere outside the shape.
  void innerShadow() {
    StreamDoc s(next(),
                Lfx2({Effect("IrSh", {BoolItem("enab", true), BoolItem("uglg", false),
                                      UnitItem("lagl", "#Ang", 0), UnitItem("Dstn", "#Pxl", 2),
                                      UnitItem("blur", "#Pxl", 0)})}));
    PsdLayerRecord* l = s.shape(0, 0, 8, 8, 2, 2, 6, 6);
    PsdLayerEffects* fx = s.effects();
    QCOMPARE(PsdRenderInnerShadow(s.doc, l, fx), 0);
    QCOMPARE(fx->effectLeft[1], -4);
    QCOMPARE(fx->effectWidths[1], 12);
    auto alphaAt = [&](int x, int y) {
      return AlphaOf(CanvasAt(fx, 1, x - fx->effectLeft[1], y - fx->effectTop[1]));
    };
    QCOMPARE(alphaAt(4, 3), 254);
    QCOMPARE(alphaAt(5, 3), 254);
    QCOMPARE(alphaAt(3, 3), 0);
    QCOMPARE(alphaAt(6, 3), 0);
    QCOMPARE(alphaAt(7, 3), 0);
    QCOMPARE(alphaAt(4, 1), 0);
  }

  void outerGlowOfNoSize() {
    StreamDoc s(next(),
                Lfx2({Effect("OrGl", {BoolItem("enab", true), UnitItem("blur", "#Pxl", 0)})}));
    PsdLayerRecord* l = s.shape(0, 0, 4, 4, 0, 0, 4, 4);
    PsdLayerEffects* fx = s.effects();
    QCOMPARE(PsdRenderOuterGlow(s.doc, l, fx), 0);
    for (int i = 0; i < 16; ++i)
      QCOMPARE(AlphaOf(fx->effectImages[2].pixels[i]), 0);
  }

  // A stroke of size 2 outside a 6 x 6 square: 2 pixels on every side,
  // none over the layer; full coverage knocked out by nothing is 254.
  void strokeOutside() {
    StreamDoc s(next(), Lfx2({Effect("FrFX", {BoolItem("enab", true), UnitItem("Sz  ", "#Pxl", 2),
                                              ColourItem("Clr ", 0, 255, 0)})}));
    PsdLayerRecord* l = s.shape(0, 0, 10, 10, 2, 2, 8, 8);
    PsdLayerEffects* fx = s.effects();
    QCOMPARE(PsdRenderStroke(s.doc, l, fx), 0);
    auto at = [&](int x, int y) { return CanvasAt(fx, 8, x + 2, y + 2); };
    QCOMPARE(at(5, 0), Argb(254, 0, 255, 0));
    QCOMPARE(at(5, 1), Argb(254, 0, 255, 0));
    QCOMPARE(AlphaOf(at(5, -1)), 0);
    QCOMPARE(AlphaOf(at(5, 2)), 0);
    QCOMPARE(AlphaOf(at(5, 5)), 0);
    QCOMPARE(AlphaOf(at(8, 5)), 254);
    QCOMPARE(AlphaOf(at(9, 5)), 254);
    QCOMPARE(AlphaOf(at(10, 5)), 0);
    QCOMPARE(AlphaOf(at(5, 9)), 254);
    QCOMPARE(AlphaOf(at(5, 10)), 0);
    // Inside: only where the layer is.
    fx->stroke.position = 1;
    QCOMPARE(PsdRenderStroke(s.doc, l, fx), 0);
    QCOMPARE(AlphaOf(at(5, 1)), 0);
    QCOMPARE(AlphaOf(at(5, 2)), 254);
    QCOMPARE(AlphaOf(at(5, 3)), 254);
    QCOMPARE(AlphaOf(at(5, 4)), 0);
    fx->stroke.position = 7;
    fx->effectDirty[8] = 1;
    QCOMPARE(PsdRenderStroke(s.doc, l, fx), -3);
    QCOMPARE(int(fx->effectDirty[8]), 1);
  }

  // An inner glow of size 0 in (10, 20, 30) on a layer of alphas 255, 100
  // and 0. Inverted: 0, 155, 255 (also the knock-out copy T); after range
  // and contour each alpha a is knocked out to a * (255 - T) >> 8.
  void innerGlow_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("antiAliased");
    QTest::addColumn<int>("technique");
    QTest::addColumn<int>("useGradient");
    QTest::addColumn<QVector<uint>>("result");
    auto glow = [](int a0, int a1, int a2) {
      return QVector<uint>({Argb(a0, 10, 20, 30), Argb(a1, 10, 20, 30), Argb(a2, 10, 20, 30)});
    };
    // Range 50 doubles 155 to 255: 255 * 100 >> 8 = 99 at the soft pixel.
    QTest::newRow("edge glow on the soft pixel") << 1 << 50 << 0 << 0 << 0 << glow(0, 99, 0);
    // Inverted again the glow fills the opaque inside: 255 * 255 >> 8.
    QTest::newRow("centre glow inside") << 0 << 50 << 0 << 0 << 0 << glow(254, 0, 0);
    // Without anti-aliasing the contour is read at whole percents: 155
    // reads entry 153; 153 * 100 >> 8 = 59, anti-aliased 155 * 100 >> 8 = 60.
    QTest::newRow("contour at whole percents") << 1 << 100 << 0 << 0 << 0 << glow(0, 59, 0);
    QTest::newRow("anti-aliased contour") << 1 << 100 << 1 << 0 << 0 << glow(0, 60, 0);
    // Precise: 155 hardened to 255 before the range.
    QTest::newRow("precise technique") << 1 << 100 << 0 << 1 << 0 << glow(0, 99, 0);
    // Opaque red to blue: entry 0 is red, entry 255 (1, 0, 254). Glow
    // alphas 0, 255, 255 take entries 255, 0, 0 whole (not softened), so
    // the opaque inside takes the gradient's end: 255 * 255 >> 8.
    QTest::newRow("gradient by glow strength")
        << 1 << 50 << 0 << 0 << 1
        << QVector<uint>({Argb(254, 1, 0, 254), Argb(99, 255, 0, 0), Argb(0, 255, 0, 0)});
  }

  void innerGlow() {
    QFETCH(int, source);
    QFETCH(int, range);
    QFETCH(int, antiAliased);
    QFETCH(int, technique);
    QFETCH(int, useGradient);
    QFETCH(QVector<uint>, result);
    StreamDoc s(
        next(),
        Lfx2({Effect("IrGl", {BoolItem("enab", true),
                              GradientItem("Grad", {{0, 255, 0, 0, 100}, {4096, 0, 0, 255, 100}}),
                              ColourItem("Clr ", 10, 20, 30), UnitItem("blur", "#Pxl", 0)})}));
    PsdLayerRecord* l = s.shape(0, 0, 3, 1, 0, 0, 2, 1);
    l->pixels[1] = Argb(100, 255, 0, 0);
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    PsdInnerGlow& e = fx->innerGlow;
    e.source = source;
    e.range = range;
    e.antiAliased = uint8_t(antiAliased);
    e.technique = technique;
    e.useGradient = useGradient;
    QCOMPARE(PsdRenderInnerGlow(s.doc, l, fx), 0);
    QCOMPARE(QVector<int>({fx->effectLeft[3], fx->effectTop[3], fx->effectWidths[3]}),
             QVector<int>({0, 0, 3}));
    QCOMPARE(CanvasPixels(fx, 3), result);
  }

  // A satin of size 0 in (10, 20, 30) on a layer of alphas 0, 255, 255, 100
  // and 0. The contour without anti-aliasing reads 100 as 99. At angle 0 and
  // distance 1 the copies sit one pixel either side: d = |A(x + 1) - A(x - 1)|
  // = 255, 255, 156, 255, 99; the result is knocked out by the inverted
  // shape, that is scaled by the layer's alpha.
  void satin_data() {
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("invert");
    QTest::addColumn<int>("antiAliased");
    QTest::addColumn<QVector<int>>("alphas");
    // Inverted: (255 - d) * a >> 8 leaves 99 * 255 >> 8 = 98 in the middle,
    // knocked out to 98 * 255 >> 8 = 97.
    QTest::newRow("inverted") << 1 << 1 << 0 << QVector<int>({0, 0, 97, 0, 0});
    // a * d >> 8: 254, 155, 99; knocked out: 253, 154, 99 * 100 >> 8 = 38.
    QTest::newRow("plain") << 1 << 0 << 0 << QVector<int>({0, 253, 154, 38, 0});
    // d = 155 in the middle: 154, knocked out 153.
    QTest::newRow("anti-aliased contour") << 1 << 0 << 1 << QVector<int>({0, 253, 153, 38, 0});
    // dx = -5 reaches the canvas width: no combining, the silhouette alone.
    QTest::newRow("offset beyond the canvas") << 5 << 1 << 0 << QVector<int>({0, 254, 254, 39, 0});
  }

  void satin() {
    QFETCH(int, distance);
    QFETCH(int, invert);
    QFETCH(int, antiAliased);
    QFETCH(QVector<int>, alphas);
    StreamDoc s(next(),
                Lfx2({Effect("ChFX", {BoolItem("enab", true), ColourItem("Clr ", 10, 20, 30),
                                      UnitItem("lagl", "#Ang", 0), UnitItem("blur", "#Pxl", 0)})}));
    PsdLayerRecord* l = s.shape(0, 0, 5, 1, 1, 0, 4, 1);
    l->pixels[3] = Argb(100, 255, 0, 0);
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    fx->satin.distance = distance;
    fx->satin.invert = uint8_t(invert);
    fx->satin.antiAliased = uint8_t(antiAliased);
    QCOMPARE(PsdRenderSatin(s.doc, l, fx), 0);
    QVector<uint> expected;
    for (int a : alphas)
      expected << Argb(a, 10, 20, 30);
    QCOMPARE(CanvasPixels(fx, 4), expected);
  }

  // A 3 x 2 layer of alphas 255, 128, 0 over 255, 255, 255 under the
  // document's pattern "p1", 2 x 1 of (255, 1, 2, 3) and (200, 4, 5, 6),
  // found behind another; the tile's alpha is scaled by the layer's.
  void patternOverlay_data() {
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("phaseX");
    QTest::addColumn<QVector<uint>>("result");
    // 255 * 255 >> 8 = 254, 200 * 128 >> 8 = 100, 200 * 255 >> 8 = 199.
    QTest::newRow("tiles from the layer's corner")
        << QByteArray("p1") << 100 << 0
        << QVector<uint>({Argb(254, 1, 2, 3), Argb(100, 4, 5, 6), Argb(0, 1, 2, 3),
                          Argb(254, 1, 2, 3), Argb(199, 4, 5, 6), Argb(254, 1, 2, 3)});
    QTest::newRow("phase 1") << QByteArray("p1") << 100 << 1
                             << QVector<uint>({Argb(199, 4, 5, 6), Argb(127, 1, 2, 3),
                                               Argb(0, 4, 5, 6), Argb(199, 4, 5, 6),
                                               Argb(254, 1, 2, 3), Argb(199, 4, 5, 6)});
    // (2 * 50 + 50) / 100 = 1: the tile is the first pixel alone.
    QTest::newRow("scale 50") << QByteArray("p1") << 50 << 0
                              << QVector<uint>({Argb(254, 1, 2, 3), Argb(127, 1, 2, 3),
                                                Argb(0, 1, 2, 3), Argb(254, 1, 2, 3),
                                                Argb(254, 1, 2, 3), Argb(254, 1, 2, 3)});
    QTest::newRow("no such pattern")
        << QByteArray("p2") << 100 << 0 << QVector<uint>(6, 0x00FFFFFFu);
  }

  void patternOverlay() {
    QFETCH(QByteArray, id);
    QFETCH(int, scale);
    QFETCH(int, phaseX);
    QFETCH(QVector<uint>, result);
    StreamDoc s(next(), Lfx2({Effect("patternFill", {BoolItem("enab", true)})}));
    PsdLayerRecord* l = s.shape(0, 0, 3, 2, 0, 0, 3, 2);
    l->pixels[1] = Argb(128, 255, 0, 0);
    l->pixels[2] = 0x00FFFFFFu;
    SetPatterns(s.doc, {{"other", 1, {Argb(255, 9, 9, 9)}},
                        {"p1", 2, {Argb(255, 1, 2, 3), Argb(200, 4, 5, 6)}}});
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    strncpy(fx->patternOverlay.pattern.id, id.constData(),
            sizeof fx->patternOverlay.pattern.id - 1);
    fx->patternOverlay.scale = scale;
    fx->patternOverlay.phaseX = phaseX;
    QCOMPARE(PsdRenderPatternOverlay(s.doc, l, fx), 0);
    QCOMPARE(CanvasPixels(fx, 7), result);
  }

  // A stroke of size 2 around the 6 x 6 square at (2, 2) of a 10 x 10
  // layer: canvas 14 x 14, the square on canvas pixels 4 to 9, its outline
  // along the pixel corners 4 and 10. Points are canvas pixels.
  void strokeFills_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("fillType");
    QTest::addColumn<QByteArray>("patternId");
    QTest::addColumn<QVector<QPoint>>("points");
    QTest::addColumn<QVector<uint>>("values");
    const uint green = Argb(255, 0, 255, 0), clear = Argb(0, 0, 255, 0);
    // A line of width 2 centred on the outline: one pixel either side of
    // each edge, fully covered and not knocked out.
    QTest::newRow("centre") << 2 << 0 << QByteArray()
                            << QVector<QPoint>({{2, 7},
                                                {3, 7},
                                                {4, 7},
                                                {5, 7},
                                                {8, 7},
                                                {9, 7},
                                                {10, 7},
                                                {11, 7},
                                                {7, 3},
                                                {7, 4},
                                                {7, 10}})
                            << QVector<uint>({clear, green, green, clear, clear, green, green,
                                              clear, green, green, green});
    // Angle 90 on the 14 x 14 box: from (7, 14) up to (7, 0), a table of 14
    // entries reversed (first point below the second). Entry i is
    // (i * ((255 << 16) / 14) + 32767) >> 16, row y takes entry 13 - y.
    // The opacity stops (100 to 0) leave the line's alpha alone.
    auto grey = [](int a, int v) { return Argb(a, v, v, v); };
    QTest::newRow("gradient") << 0 << 1 << QByteArray()
                              << QVector<QPoint>({{7, 2}, {7, 3}, {7, 10}, {7, 11}, {2, 7}, {7, 7}})
                              << QVector<uint>({grey(254, 200), grey(254, 182), grey(254, 55),
                                                grey(254, 36), grey(254, 109), grey(0, 109)});
    // The phase is moved by the size: the 3 x 1 tiles start at the layer's
    // corner, canvas x taking pixel (x + 1) mod 3.
    QTest::newRow("pattern") << 0 << 2 << QByteArray("stripe")
                             << QVector<QPoint>({{5, 2}, {6, 2}, {7, 2}, {2, 7}, {3, 7}})
                             << QVector<uint>({Argb(254, 10, 0, 0), Argb(254, 0, 20, 0),
                                               Argb(254, 0, 0, 30), Argb(254, 10, 0, 0),
                                               Argb(254, 0, 20, 0)});
    // No pattern matches: the colours of the padded layer copy, red on
    // the layer and white in the border.
    QTest::newRow("missing pattern")
        << 1 << 2 << QByteArray("none") << QVector<QPoint>({{7, 4}, {7, 5}, {7, 7}, {1, 1}})
        << QVector<uint>(
               {Argb(254, 255, 0, 0), Argb(254, 255, 0, 0), Argb(0, 255, 0, 0), 0x00FFFFFFu});
  }

  void strokeFills() {
    QFETCH(int, position);
    QFETCH(int, fillType);
    QFETCH(QByteArray, patternId);
    QFETCH(QVector<QPoint>, points);
    QFETCH(QVector<uint>, values);
    StreamDoc s(next(), Lfx2({Effect("FrFX", {BoolItem("enab", true), UnitItem("Sz  ", "#Pxl", 2),
                                              ColourItem("Clr ", 0, 255, 0),
                                              GradientItem("Grad", {{0, 0, 0, 0, 100},
                                                                    {4096, 255, 255, 255, 0}})})}));
    PsdLayerRecord* l = s.shape(0, 0, 10, 10, 2, 2, 8, 8);
    SetPatterns(s.doc,
                {{"stripe", 3, {Argb(255, 10, 0, 0), Argb(255, 0, 20, 0), Argb(128, 0, 0, 30)}}});
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    fx->stroke.position = position;
    fx->stroke.fillType = fillType;
    strncpy(fx->stroke.pattern.id, patternId.constData(), sizeof fx->stroke.pattern.id - 1);
    QCOMPARE(PsdRenderStroke(s.doc, l, fx), 0);
    QCOMPARE(fx->effectWidths[8], 14);
    for (int i = 0; i < points.size(); ++i)
      QVERIFY2(CanvasAt(fx, 8, points[i].x(), points[i].y()) == values[i],
               qPrintable(QStringLiteral("(%1, %2): %3")
                              .arg(points[i].x())
                              .arg(points[i].y())
                              .arg(CanvasAt(fx, 8, points[i].x(), points[i].y()), 8, 16)));
  }

  void bevelStyles() {
    StreamDoc s(next(),
                Lfx2({Effect("ebbl", {BoolItem("enab", true), EnumItem("bvlS", "BESl", "OtrB")})}));
    PsdLayerRecord* l = s.shape(0, 0, 4, 4, 0, 0, 4, 4);
    PsdLayerEffects* fx = s.effects();
    QCOMPARE(fx->bevelEmboss.style, 0);
    QCOMPARE(PsdRenderBevelEmboss(s.doc, l, fx), 0);
    QVERIFY(fx->effectImages[9].pixels && fx->effectImages[10].pixels);
    QCOMPARE(int(fx->effectOpacities[11]), 0);
    // The texture canvas is not drawn, whatever depth the file gives.
    fx->bevelEmboss.useTexture = 1;
    fx->bevelEmboss.textureDepth = INT32_MAX;
    QCOMPARE(PsdRenderBevelEmboss(s.doc, l, fx), 0);
    QCOMPARE(int(fx->effectOpacities[13]), 0);
    fx->bevelEmboss.style = 7;
    QCOMPARE(PsdRenderBevelEmboss(s.doc, l, fx), -3);
  }

  // Hidden effects, a mask that hides the layer, and fill opacity 0.
  void effectsAroundLayers() {
    StreamDoc s(next(),
                Lfx2({Effect("DrSh", {BoolItem("enab", true), BoolItem("uglg", false),
                                      UnitItem("lagl", "#Ang", 180), UnitItem("Dstn", "#Pxl", 5),
                                      UnitItem("blur", "#Pxl", 0)}),
                      Effect("SoFi", {BoolItem("enab", true), ColourItem("Clr ", 0, 0, 255)})}));
    PsdLayerRecord* l = s.shape(10, 10, 2, 2, 0, 0, 2, 2);
    PsdLayerEffects* fx = s.effects();
    QVERIFY(fx);
    // Angle 180 at distance 5: dx = -trunc(-5 + 0.5) = 4. The shadow's 254
    // under its default opacity 191 in multiply: 254 * 191 >> 8 = 189.
    l->fillOpacity = 0;
    QCOMPARE(PsdCompositeLayers(s.doc, 0, 0, 32, 32), 0);
    QCOMPARE(s.doc->mergedPixels[10 * 32 + 14], Argb(189, 0, 0, 0));
    QCOMPARE(s.doc->mergedPixels[10 * 32 + 10], Argb(255, 0, 0, 255));
    l->fillOpacity = 255;
    l->maskDisabled = 0;
    l->maskDefaultColor = 0;
    l->maskLeft = l->maskTop = 20;
    l->maskRight = l->maskBottom = 21;
    l->maskWidth = l->maskHeight = 1;
    l->maskPixels = static_cast<uint8_t*>(PsdMalloc(1));
    l->maskPixels[0] = 255;
    QCOMPARE(PsdCompositeLayers(s.doc, 0, 0, 32, 32), 0);
    // The shadow beneath is drawn (itself cut by the mask), the overlay above not.
    QCOMPARE(s.doc->mergedPixels[10 * 32 + 10], 0x00FFFFFFu);
    l->maskDisabled = 1;
    fx->visible = 0;
    QCOMPARE(PsdCompositeLayers(s.doc, 0, 0, 32, 32), 0);
    QCOMPARE(s.doc->mergedPixels[10 * 32 + 14], 0x00FFFFFFu);
    QCOMPARE(s.doc->mergedPixels[10 * 32 + 10], Argb(255, 255, 0, 0));
    QCOMPARE(PsdMarkEffectChanged(l, 3), int(kPsdNoEffect));
    QCOMPARE(PsdMarkEffectChanged(nullptr, 3), int(kPsdNoLayer));
  }

  // A layer may lie anywhere in the range of int, and its shadow's canvas
  // beyond it: the canvas's place on the document, for the noise and the
  // compositing, is worked out wide, and such a shadow draws nothing on the
  // document. The layer's own picture still shows it where it lies.
  void effectsOfLayersAtTheEndsOfInt_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<double>("angle");
    // Light from 315 degrees puts the shadow's canvas up and left of the
    // layer, from 135 degrees down and right.
    QTest::newRow("far left") << INT32_MIN << 0 << 315.0;
    QTest::newRow("far up") << 0 << INT32_MIN << 315.0;
    QTest::newRow("far right") << INT32_MAX - 2 << 0 << 135.0;
    QTest::newRow("far down") << 0 << INT32_MAX - 2 << 135.0;
  }

  void effectsOfLayersAtTheEndsOfInt() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(double, angle);
    StreamDoc s(
        next(),
        Lfx2({Effect("DrSh", {BoolItem("enab", true), BoolItem("uglg", false),
                              UnitItem("lagl", "#Ang", angle), UnitItem("Dstn", "#Pxl", 5),
                              UnitItem("blur", "#Pxl", 2), UnitItem("Nose", "#Prc", 50)})}));
    s.shape(left, top, 2, 2, 0, 0, 2, 2);
    QVERIFY(s.effects());
    QCOMPARE(PsdCompositeLayers(s.doc, 0, 0, 32, 32), 0);
    for (int i = 0; i < 32 * 32; ++i)
      QCOMPARE(s.doc->mergedPixels[i], 0x00FFFFFFu);
    PsdPicture picture;
    QCOMPARE(PsdLayerPicture(s.doc, 0, &picture), 0);
    const int64_t x = int64_t(left) - picture.left, y = int64_t(top) - picture.top;
    QVERIFY(x >= 0 && y >= 0 && x < picture.width && y < picture.height);
    QCOMPARE(picture.pixels[y * picture.width + x], Argb(255, 255, 0, 0));
    PsdFreePicture(&picture);
  }

  // What the page import takes: a layer with its effects around it at its
  // document position, the flattened picture, and the text of type layers.
  void pictures() {
    StreamDoc s(next(),
                Lfx2({Effect("DrSh", {BoolItem("enab", true), BoolItem("uglg", false),
                                      UnitItem("lagl", "#Ang", 120), UnitItem("Dstn", "#Pxl", 5),
                                      UnitItem("blur", "#Pxl", 0), EnumItem("Md  ", "BlnM", "Nrml"),
                                      UnitItem("Opct", "#Prc", 100)})}));
    s.shape(10, 10, 8, 8, 0, 0, 8, 8);
    QVERIFY(s.effects());
    PsdPicture picture;
    QCOMPARE(PsdLayerPicture(s.doc, 0, &picture), 0);
    QCOMPARE(QVector<int>({picture.left, picture.top, picture.width, picture.height}),
             QVector<int>({10, 10, 10, 12}));
    QCOMPARE(picture.pixels[0], Argb(255, 255, 0, 0));
    QCOMPARE(picture.pixels[11 * 10 + 9], Argb(254, 0, 0, 0));
    QCOMPARE(picture.pixels[11 * 10], 0x00FFFFFFu);
    PsdFreePicture(&picture);
    QVERIFY(!picture.pixels);
    QCOMPARE(PsdLayerPicture(s.doc, 1, &picture), int(kPsdNoResultPlace));
    PsdFree(s.layer()->pixels);
    s.layer()->pixels = nullptr;
    QCOMPARE(PsdLayerPicture(s.doc, 0, &picture), int(kPsdInvalid));

    PsdTypeTool* tool = static_cast<PsdTypeTool*>(PsdMalloc(sizeof(PsdTypeTool)));
    memset(tool, 0, sizeof *tool);
    const uint8_t text[6] = {0, 'a', 0, 13, 0, 'b'};
    tool->text = static_cast<uint16_t*>(PsdMalloc(6));
    memcpy(tool->text, text, 6);
    tool->textLength = 3;
    PsdLayerRecord* l = s.layer();
    l->infoKinds[l->infoCount] = l->infoKinds[0];
    l->infoData[l->infoCount] = l->infoData[0];
    l->infoKinds[0] = kPsdInfoTypeTool;
    l->infoData[0] = tool;
    ++l->infoCount;
    uint16_t units[8] = {0};
    QCOMPARE(PsdLayerText(l, units, 8), 3);
    QCOMPARE(QString::fromUtf16(units, 3), QStringLiteral("a\nb"));
    QCOMPARE(PsdLayerText(l, nullptr, 0), 3);

    PsdDocument* d = s.doc;
    d->width = 2;
    d->height = 1;
    d->compositePixels = static_cast<uint32_t*>(PsdMalloc(8));
    d->compositePixels[0] = Argb(255, 1, 2, 3);
    d->compositePixels[1] = Argb(255, 4, 5, 6);
    d->firstAlphaIndex = 3;
    d->alphaCount = 1;
    d->hasAlphaInfo = 1;
    d->alphaChannels = static_cast<PsdAlphaChannel*>(PsdMalloc(sizeof(PsdAlphaChannel)));
    memset(d->alphaChannels, 0, sizeof(PsdAlphaChannel));
    d->alphaChannels[0].pixels = static_cast<uint8_t*>(PsdMalloc(2));
    d->alphaChannels[0].pixels[0] = 0;
    d->alphaChannels[0].pixels[1] = 200;
    QCOMPARE(PsdCompositePicture(d, &picture), 0);
    QCOMPARE(picture.pixels[0], Argb(0, 1, 2, 3));
    QCOMPARE(picture.pixels[1], Argb(200, 4, 5, 6));
    PsdFreePicture(&picture);
    d->colorMode = 4;
    QCOMPARE(PsdCompositePicture(d, &picture), 0);
    QCOMPARE(picture.pixels[0], Argb(255, 1, 2, 3));
    PsdFreePicture(&picture);
  }
};

QTEST_GUILESS_MAIN(tst_PsdEffects)
#include "tst_PsdEffects.moc"
