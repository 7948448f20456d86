// The compositing and canvas routines against values worked out by hand
// from their integer formulas (products scaled by shifts of 8 and 7).
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

#include "psd/PsdRender.h"

namespace {

constexpr uint32_t kNoColor = 0x00FFFFFFu;

uint32_t Argb(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// A canvas that owns its pixels for the length of a test.
struct Canvas {
  std::vector<uint32_t> pixels;
  PsdImage image;
  Canvas(int w, int h, uint32_t fill = kNoColor) : pixels(size_t(w) * h, fill) {
    image = {pixels.data(), w, h};
  }
  uint32_t& at(int x, int y) { return pixels[size_t(y) * image.width + x]; }
  int alpha(int x, int y) { return int(at(x, y) >> 24); }
};

// A document of w x h whose records the test fills in; freed with it.
struct Doc {
  PsdDocument* doc;
  Doc(int w, int h, int layers) {
    doc = static_cast<PsdDocument*>(PsdMalloc(sizeof(PsdDocument)));
    memset(doc, 0, sizeof *doc);
    doc->width = w;
    doc->height = h;
    doc->colorMode = 3;
    doc->globalAngle = 30;
    doc->layerCount = int16_t(layers);
    doc->layers = static_cast<PsdLayerRecord*>(PsdMalloc(sizeof(PsdLayerRecord) * layers));
    memset(doc->layers, 0, sizeof(PsdLayerRecord) * layers);
  }
  ~Doc() { PsdFreeDocument(doc); }
  // An ordinary visible layer at (left, top) filled with one pixel value.
  PsdLayerRecord* layer(int i, int left, int top, int w, int h, uint32_t value) {
    PsdLayerRecord* l = &doc->layers[i];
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
    PsdFillU32(l->pixels, value, int64_t(w) * h);
    return l;
  }
  uint32_t merged(int x, int y) const { return doc->mergedPixels[y * doc->width + x]; }
};

// An adjustment layer over one opaque picture pixel: the merged picture
// takes the adjusted pixel as it is (full coverage replaces exactly).
template <typename Record>
Record* Adjust(Doc& d, int kind, uint32_t infoKind) {
  PsdLayerRecord* l = &d.doc->layers[1];
  l->kind = kind;
  l->opacity = l->fillOpacity = 255;
  l->visible = 1;
  l->maskDisabled = 1;
  l->maskDefaultColor = 255;
  l->grayBlendRange[1] = l->grayBlendRange[3] = 0xFFFF;
  l->adjustmentChanged = 1;
  Record* r = static_cast<Record*>(PsdMalloc(sizeof(Record)));
  memset(r, 0, sizeof(Record));
  l->infoCount = 1;
  l->infoKinds[0] = infoKind;
  l->infoData[0] = r;
  return r;
}

void IdentityLevels(PsdLevels* r) {
  for (PsdLevelRecord& rec : r->levels)
    rec = {0, 255, 0, 255, 1.0f};
}

}  // namespace

class tst_PsdRender : public QObject {
  Q_OBJECT

 private slots:
  void hslAndCmyk() {
    int h, s, l;
    PsdRgbToHsl(90, 90, 90, &h, &s, &l);
    QCOMPARE(QVector<int>({h, s, l}), QVector<int>({0, 0, 90}));
    PsdRgbToHsl(255, 0, 0, &h, &s, &l);
    QCOMPARE(QVector<int>({h, s, l}), QVector<int>({0, 254, 128}));
    // Green maximum: (b - r) * 60 / delta + 120 = (0 - 255) * 60 / 255 + 120.
    PsdRgbToHsl(0, 255, 0, &h, &s, &l);
    QCOMPARE(h, 120);
    PsdRgbToHsl(0, 0, 255, &h, &s, &l);
    QCOMPARE(h, 240);
    int r, g, b;
    PsdHslToRgb(200, 0, 77, &r, &g, &b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({77, 77, 77}));
    // m2 = 255 + 255 - (255 * 255 >> 8) = 256, m1 = 254: red (t = 120) takes
    // m2, held to a byte instead of wrapping to 0.
    PsdHslToRgb(0, 255, 255, &r, &g, &b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({255, 254, 254}));
    int c, m, y, k;
    PsdRgbToCmyk(0, 0, 0, &c, &m, &y, &k);
    QCOMPARE(QVector<int>({c, m, y, k}), QVector<int>({0, 0, 0, 255}));
    // c0 = 155, m0 = 55, y0 = 255, k = 55: c = 100 * 255 / 200 = 127.
    PsdRgbToCmyk(100, 200, 0, &c, &m, &y, &k);
    QCOMPARE(QVector<int>({c, m, y, k}), QVector<int>({127, 0, 255, 55}));
    PsdCmykToRgb(0, 0, 0, 0, &r, &g, &b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({255, 255, 255}));
    QCOMPARE(PsdCmykToArgb(77, 0, 0, 0, 0), Argb(77, 255, 255, 255));
    QCOMPARE(PsdCmykToArgb(255, 0.5, 0, 0, 1), Argb(255, 0, 0, 0));
  }

  void rectangles() {
    PsdRect a = {0, 0, 10, 10}, b = {10, 0, 20, 10}, out;
    QVERIFY(!PsdRectIntersect(&a, &b, &out));
    PsdRect c = {5, 5, 15, 15};
    QVERIFY(PsdRectIntersect(&a, &c, &a));
    QCOMPARE(QVector<int>({a.left, a.top, a.right, a.bottom}), QVector<int>({5, 5, 10, 10}));
    PsdRect w = {0, 0, 10, 4};
    PsdRectInflate(&w, -8, 0);
    QCOMPARE(QVector<int>({w.left, w.right}), QVector<int>({-5, 15}));
    PsdRect tall = {0, 0, 10, 8}, shortOne = {0, 0, 10, 3};
    QVERIFY(PsdRectDifference(&tall, &shortOne, &out));
    QCOMPARE(QVector<int>({out.left, out.top, out.right, out.bottom}), QVector<int>({0, 3, 10, 8}));
    PsdRect wide = {2, 0, 9, 8}, narrow = {5, 0, 9, 8};
    QVERIFY(PsdRectDifference(&wide, &narrow, &out));
    QCOMPARE(QVector<int>({out.left, out.right}), QVector<int>({2, 5}));
    PsdRect other = {1, 1, 3, 3};
    QVERIFY(!PsdRectDifference(&wide, &other, &out));
  }

  void blendChannels_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("r");
    QTest::newRow("darken keeps the darker backdrop") << 2 << 100 << 200 << 100;
    QTest::newRow("multiply 200*100>>8") << 3 << 200 << 100 << 78;
    QTest::newRow("colour burn 255-(155<<8)/200") << 4 << 100 << 200 << 57;
    QTest::newRow("colour burn beyond 255") << 4 << 10 << 100 << 0;
    QTest::newRow("colour burn of 0") << 4 << 200 << 0 << 0;
    QTest::newRow("linear burn") << 5 << 200 << 100 << 45;
    QTest::newRow("linear burn below") << 5 << 100 << 100 << 0;
    QTest::newRow("lighten") << 6 << 100 << 200 << 200;
    QTest::newRow("screen 255-(55*155>>8)") << 7 << 200 << 100 << 222;
    QTest::newRow("colour dodge (50<<8)/155") << 8 << 50 << 100 << 82;
    QTest::newRow("colour dodge held") << 8 << 100 << 200 << 255;
    QTest::newRow("linear dodge held") << 9 << 200 << 100 << 255;
    QTest::newRow("overlay dark 100*200>>7") << 10 << 100 << 200 << 156;
    QTest::newRow("overlay light 255-(55*155>>7)") << 10 << 200 << 100 << 189;
    QTest::newRow("soft light 47+86") << 11 << 100 << 200 << 133;
    QTest::newRow("hard light bright source") << 12 << 100 << 200 << 189;
    QTest::newRow("hard light dark source") << 12 << 200 << 100 << 156;
    QTest::newRow("vivid light (181+258)>>1") << 13 << 100 << 200 << 219;
    QTest::newRow("vivid light white backdrop") << 13 << 255 << 3 << 255;
    QTest::newRow("linear light 10000/55") << 14 << 200 << 100 << 181;
    QTest::newRow("linear light white backdrop") << 14 << 255 << 0 << 255;
    QTest::newRow("pin light dark source") << 15 << 150 << 100 << 150;
    QTest::newRow("pin light bright source") << 15 << 100 << 200 << 144;
    QTest::newRow("hard mix below") << 16 << 100 << 100 << 0;
    QTest::newRow("hard mix at 256") << 16 << 100 << 156 << 255;
    QTest::newRow("difference") << 17 << 100 << 200 << 100;
    QTest::newRow("exclusion 300-(20000>>7)") << 18 << 100 << 200 << 144;
    QTest::newRow("unknown mode keeps the backdrop") << 40 << 100 << 200 << 100;
  }

  void blendChannels() {
    QFETCH(int, mode);
    QFETCH(int, b);
    QFETCH(int, s);
    QFETCH(int, r);
    QCOMPARE(PsdBlendChannel(mode, b, s), r);
  }

  // One source pixel over one destination pixel through the compositor.
  void layerMixing_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<uint>("destination");
    QTest::addColumn<uint>("source");
    QTest::addColumn<uint>("result");
    QTest::newRow("normal opaque replaces exactly")
        << 0 << 255 << uint(Argb(255, 200, 10, 30)) << uint(Argb(255, 1, 2, 3))
        << uint(Argb(255, 1, 2, 3));
    // a = 255 * 255 >> 8 = 254; (200 << 8) + (78 - 200) * 254 >> 8 = 78.
    QTest::newRow("multiply mixes with 254")
        << 3 << 255 << uint(Argb(255, 200, 200, 200)) << uint(Argb(255, 100, 100, 100))
        << uint(Argb(255, 78, 78, 78));
    // a = 255 * 128 >> 8 = 127 onto a transparent destination.
    QTest::newRow("half opacity onto nothing")
        << 0 << 128 << uint(kNoColor) << uint(Argb(255, 10, 20, 30)) << uint(Argb(127, 10, 20, 30));
    QTest::newRow("multiply onto nothing takes the source")
        << 3 << 255 << uint(kNoColor) << uint(Argb(255, 10, 20, 30)) << uint(Argb(254, 10, 20, 30));
    // da = 128, a = 128: k = 32768 / (128 + 64) = 170; alpha 128 + 64 = 192;
    // red (0 + 255 * 170) >> 8 = 169.
    QTest::newRow("half over half") << 0 << 255 << uint(Argb(128, 0, 0, 0))
                                    << uint(Argb(128, 255, 0, 0)) << uint(Argb(192, 169, 0, 0));
    QTest::newRow("dissolve writes opaque")
        << 1 << 255 << uint(kNoColor) << uint(Argb(100, 9, 9, 9)) << uint(Argb(255, 9, 9, 9));
    // The hue family over (200, 100, 50), which is hue 20, saturation 153,
    // lightness 125, with the source (0, 128, 255): hue 210, saturation 254,
    // lightness 128. The result is mixed in with k = 254.
    const uint backdrop = Argb(255, 200, 100, 50), blue = Argb(255, 0, 128, 255);
    // (210, 153, 125): m2 = 125 + (125 * 153 >> 8) = 199, m1 = 51; red at
    // t = 330 is m1, green at t = 210 is 51 + 148 * 30 / 60 = 125, blue at
    // t = 90 is m2. Red (51200 - 149 * 254) >> 8 = 52.
    QTest::newRow("hue") << 19 << 255 << backdrop << blue << uint(Argb(255, 52, 124, 197));
    // (20, 254, 125): m2 = 125 + 124 = 249, m1 = 1; red at t = 140 is m2,
    // green at t = 20 is 1 + 248 * 20 / 60 = 83, blue at t = 260 is m1.
    QTest::newRow("saturation") << 20 << 255 << backdrop << blue << uint(Argb(255, 248, 83, 1));
    // (210, 254, 125): (1, 125, 249) mixed in.
    QTest::newRow("colour") << 21 << 255 << backdrop << blue << uint(Argb(255, 2, 124, 247));
    // (20, 153, 128): m2 = 128 + 153 - (128 * 153 >> 8) = 205, m1 = 51;
    // (205, 51 + 154 * 20 / 60, 51) = (205, 102, 51) mixed in.
    QTest::newRow("luminosity") << 22 << 255 << backdrop << blue << uint(Argb(255, 204, 101, 50));
  }

  void layerMixing() {
    QFETCH(int, mode);
    QFETCH(int, opacity);
    QFETCH(uint, destination);
    QFETCH(uint, source);
    QFETCH(uint, result);
    Doc d(1, 1, 2);
    d.layer(0, 0, 0, 1, 1, destination);
    PsdLayerRecord* top = d.layer(1, 0, 0, 1, 1, source);
    top->blendMode = mode;
    top->opacity = uint8_t(opacity);
    if (destination == kNoColor)
      d.doc->layers[0].visible = 0;
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 1, 1), 0);
    QCOMPARE(d.merged(0, 0), uint32_t(result));
  }

  void compositeRectangles() {
    Doc d(4, 3, 1);
    d.layer(0, 0, 0, 4, 3, Argb(255, 1, 1, 1));
    QCOMPARE(PsdCompositeLayers(d.doc, 10, 10, 2, 2), int(kPsdOutsideDocument));
    QVERIFY(!d.doc->mergedPixels);
    QCOMPARE(PsdCompositeLayers(d.doc, 1, 1, 1, 1), 0);
    QCOMPARE(d.merged(1, 1), Argb(255, 1, 1, 1));
    QCOMPARE(d.merged(0, 0), kNoColor);
    QCOMPARE(d.merged(3, 2), kNoColor);
    QCOMPARE(PsdCompositeLayers(d.doc, 20, 0, 1, 1), int(kPsdOutsideDocument));
    QCOMPARE(d.merged(1, 1), Argb(255, 1, 1, 1));
  }

  void groupsAndMasks() {
    Doc d(2, 1, 4);
    PsdLayerRecord* outer = d.layer(3, 0, 0, 0, 0, 0);
    outer->kind = kPsdLayerGroupStart;
    PsdLayerRecord* inner = d.layer(2, 0, 0, 0, 0, 0);
    inner->kind = kPsdLayerGroupStart;
    inner->group = outer;
    PsdLayerRecord* inside = d.layer(1, 0, 0, 1, 1, Argb(255, 5, 5, 5));
    inside->group = inner;
    PsdLayerRecord* masked = d.layer(0, 1, 0, 1, 1, Argb(255, 7, 7, 7));
    masked->maskDisabled = 0;
    masked->maskDefaultColor = 0;
    masked->maskLeft = 5;
    masked->maskRight = 6;
    masked->maskBottom = 1;
    masked->maskWidth = masked->maskHeight = 1;
    masked->maskPixels = static_cast<uint8_t*>(PsdMalloc(1));
    masked->maskPixels[0] = 255;
    outer->visible = 0;
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 2, 1), 0);
    // A hidden outer group hides a layer in a visible inner one; a mask of
    // default 0 that misses the layer hides it as well.
    QCOMPARE(d.merged(0, 0), kNoColor);
    QCOMPARE(d.merged(1, 0), kNoColor);
    QVERIFY(!PsdLayerShown(inside));
    outer->visible = 1;
    masked->maskLeft = 1;
    masked->maskRight = 2;
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 2, 1), 0);
    QCOMPARE(d.merged(0, 0), Argb(255, 5, 5, 5));
    QCOMPARE(d.merged(1, 0), Argb(255, 7, 7, 7));
    // A group blend mode other than pass-through is imposed on its layers.
    inside->group = outer;
    outer->sectionBlendMode = kPsdBlendMultiply;
    d.doc->layers[0].visible = 0;
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 2, 1), 0);
    QCOMPARE(d.merged(0, 0), Argb(254, 5, 5, 5));
  }

  // A layer in a group over the opaque backdrop (200, 100, 50); the layer
  // is (0, 128, 255). The group's own mode, unless it passes through,
  // replaces the layer's; its opacity scales the layer's.
  void groupBlendModes_data() {
    QTest::addColumn<int>("layerMode");
    QTest::addColumn<int>("groupMode");
    QTest::addColumn<int>("groupOpacity");
    QTest::addColumn<uint>("result");
    QTest::newRow("pass-through keeps normal") << 0 << 23 << 255 << uint(Argb(255, 0, 128, 255));
    // Multiply (0, 50, 49) mixed in with k = 254: (51200 - 200 * 254) >> 8 = 1.
    QTest::newRow("pass-through keeps the layer's multiply")
        << 3 << 23 << 255 << uint(Argb(255, 1, 50, 49));
    // Screen 255 - (55 * 255 >> 8) = 201, 255 - (155 * 127 >> 8) = 179, 255;
    // mixed in: (51200 + 254) >> 8 = 200, (25600 + 79 * 254) >> 8 = 178.
    QTest::newRow("group screen over a normal layer")
        << 0 << 7 << 255 << uint(Argb(255, 200, 178, 253));
    // Normal imposed on a multiply layer: the source mixed in with k = 254.
    QTest::newRow("group normal over a multiply layer")
        << 3 << 0 << 255 << uint(Argb(255, 1, 127, 253));
    QTest::newRow("group hue over a normal layer")
        << 0 << 19 << 255 << uint(Argb(255, 52, 124, 197));
    // Opacity 255 * 128 / 255 = 128, alpha 255 * 128 >> 8 = 127:
    // (51200 - 200 * 127) >> 8 = 100, (25600 + 28 * 127) >> 8 = 113.
    QTest::newRow("group opacity scales the layer")
        << 0 << 23 << 128 << uint(Argb(255, 100, 113, 151));
  }

  void groupBlendModes() {
    QFETCH(int, layerMode);
    QFETCH(int, groupMode);
    QFETCH(int, groupOpacity);
    QFETCH(uint, result);
    Doc d(1, 1, 3);
    d.layer(0, 0, 0, 1, 1, Argb(255, 200, 100, 50));
    PsdLayerRecord* group = d.layer(2, 0, 0, 0, 0, 0);
    group->kind = kPsdLayerGroupStart;
    group->sectionBlendMode = groupMode;
    group->opacity = uint8_t(groupOpacity);
    PsdLayerRecord* inside = d.layer(1, 0, 0, 1, 1, Argb(255, 0, 128, 255));
    inside->group = group;
    inside->blendMode = layerMode;
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 1, 1), 0);
    QCOMPARE(d.merged(0, 0), uint32_t(result));
  }

  void blendRanges() {
    Doc d(2, 1, 2);
    d.layer(0, 0, 0, 2, 1, Argb(255, 100, 100, 100));
    PsdLayerRecord* top = d.layer(1, 0, 0, 2, 1, Argb(255, 250, 250, 250));
    top->pixels[1] = Argb(255, 20, 20, 20);
    // Source blend-if 128..255: the dark source pixel stays out. The ranges
    // routine scales alpha by the opacity: 254, so 100 + 150 * 254 >> 8.
    top->grayBlendRange[0] = 0x8000;
    QVERIFY(PsdNeedsBlendRanges(d.doc, top));
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 2, 1), 0);
    QCOMPARE(d.merged(0, 0), Argb(255, 248, 248, 248));
    QCOMPARE(d.merged(1, 0), Argb(255, 100, 100, 100));
    // Equal source bounds keep the whole layer out; a restricted red keeps
    // the backdrop's red.
    top->grayBlendRange[0] = 0xFFFF;
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 2, 1), 0);
    QCOMPARE(d.merged(0, 0), Argb(255, 100, 100, 100));
    top->grayBlendRange[0] = 0;
    top->channelCount = 1;
    top->channels = static_cast<PsdChannelInfo*>(PsdMalloc(sizeof(PsdChannelInfo)));
    top->channels[0] = {0, 0, 1};
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 2, 1), 0);
    QCOMPARE(d.merged(0, 0), Argb(255, 100, 248, 248));
    d.doc->colorMode = 1;
    QVERIFY(!PsdNeedsBlendRanges(d.doc, top));
  }

  // The dissolve noise is the C runtime's sequence after srand(0), the same
  // on every call.
  void dissolveNoise() {
    Doc d(8, 4, 0);
    QCOMPARE(PsdCreateDissolveNoise(d.doc), 0);
    srand(0);
    for (int i = 0; i < 32; ++i)
      QCOMPARE(int(d.doc->dissolveNoise[i]), rand() & 0xFF);
  }

  void adjustments_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<uint>("source");
    QTest::addColumn<uint>("result");
    // I[i] = (i - 10) * 255 / 235: 10 -> 0, 245 -> 255, 128 -> 128.
    QTest::newRow("levels input 10..245")
        << 0 << uint(Argb(255, 10, 245, 128)) << uint(Argb(255, 0, 255, 128));
    QTest::newRow("levels output 0..100 of red")
        << 1 << uint(Argb(255, 255, 128, 0)) << uint(Argb(255, 100, 128, 0));
    QTest::newRow("posterize 2") << 2 << uint(Argb(255, 63, 64, 192))
                                 << uint(Argb(255, 0, 128, 255));
    // Grey (100 * 77 + 200 * 151 + 50 * 28) >> 8 = 153, at or above 128.
    QTest::newRow("threshold 128")
        << 3 << uint(Argb(255, 100, 200, 50)) << uint(Argb(255, 255, 255, 255));
    QTest::newRow("invert") << 4 << uint(Argb(255, 10, 20, 30)) << uint(Argb(255, 245, 235, 225));
    QTest::newRow("brightness alone")
        << 5 << uint(Argb(255, 10, 20, 30)) << uint(Argb(255, 10, 20, 30));
    QTest::newRow("identity curve")
        << 6 << uint(Argb(255, 10, 20, 30)) << uint(Argb(255, 10, 20, 30));
    QTest::newRow("mixer swaps red and green")
        << 7 << uint(Argb(255, 10, 20, 30)) << uint(Argb(255, 20, 10, 30));
    // Hue 350 lies outside the reds (0..44); only the CMYK round trip shows:
    // green (65535 - 255 * 255) >> 8 = 1, blue (65535 - 212 * 255) >> 8 = 44.
    QTest::newRow("reds plate passes hue 350")
        << 8 << uint(Argb(255, 255, 0, 43)) << uint(Argb(255, 255, 1, 44));
    // Hue 10: weight 255, cyan + 100 * 255 * 255 / 25500 = 255.
    QTest::newRow("reds plate takes hue 10")
        << 8 << uint(Argb(255, 255, 43, 0)) << uint(Argb(255, 1, 44, 1));
    QTest::newRow("gradient map of one stop")
        << 9 << uint(Argb(255, 200, 100, 0)) << uint(Argb(255, 9, 8, 7));
    // Black at 0 to white at 4096 (table positions 0 and 256), middle colour
    // 127. Grey 119: with the first stop's midpoint 50 the split lies at
    // 128, and entry 119 is 127 * 119 / 128 = 118; a midpoint beyond 100
    // counts as 100, the split at 256: 127 * 119 / 256 = 59.
    QTest::newRow("gradient map midpoint 50")
        << 10 << uint(Argb(255, 200, 100, 0)) << uint(Argb(255, 118, 118, 118));
    QTest::newRow("gradient map midpoint beyond 100")
        << 11 << uint(Argb(255, 200, 100, 0)) << uint(Argb(255, 59, 59, 59));
  }

  void adjustments() {
    QFETCH(int, which);
    QFETCH(uint, source);
    QFETCH(uint, result);
    Doc d(1, 1, 2);
    d.layer(0, 0, 0, 1, 1, source);
    switch (which) {
      case 0: {
        PsdLevels* r = Adjust<PsdLevels>(d, kPsdLayerLevels, kPsdInfoLevels);
        IdentityLevels(r);
        r->levels[0] = {10, 245, 0, 255, 1.0f};
        break;
      }
      case 1: {
        PsdLevels* r = Adjust<PsdLevels>(d, kPsdLayerLevels, kPsdInfoLevels);
        IdentityLevels(r);
        // (255 * 100 + 128) / 255 = 100.
        r->levels[1] = {0, 255, 0, 100, 1.0f};
        break;
      }
      case 2:
        Adjust<PsdPosterize>(d, kPsdLayerPosterize, kPsdInfoPosterize)->levels = 2;
        break;
      case 3:
        Adjust<PsdThreshold>(d, kPsdLayerThreshold, kPsdInfoThreshold)->level = 128;
        break;
      case 4: {
        PsdLayerRecord* l = &d.doc->layers[1];
        Adjust<PsdThreshold>(d, kPsdLayerInvert, kPsdInfoInvert);
        PsdFree(l->infoData[0]);
        l->infoData[0] = nullptr;
        break;
      }
      case 5: {
        PsdBrightnessContrast* r =
            Adjust<PsdBrightnessContrast>(d, kPsdLayerBrightness, kPsdInfoBrightness);
        r->brightness = 50;
        r->mean = 127;
        break;
      }
      case 6: {
        PsdCurves* r = Adjust<PsdCurves>(d, kPsdLayerCurves, kPsdInfoCurves);
        r->curveCount = 1;
        r->curves = static_cast<PsdCurve*>(PsdMalloc(sizeof(PsdCurve)));
        memset(r->curves, 0, sizeof(PsdCurve));
        r->curves[0].pointCount = 2;
        r->curves[0].inputs[1] = r->curves[0].outputs[1] = 255;
        break;
      }
      case 7: {
        PsdChannelMixer* r =
            Adjust<PsdChannelMixer>(d, kPsdLayerChannelMixer, kPsdInfoChannelMixer);
        r->green[0] = 100;
        r->red[1] = 100;
        r->blue[2] = 100;
        break;
      }
      case 8: {
        PsdSelectiveColor* r =
            Adjust<PsdSelectiveColor>(d, kPsdLayerSelectiveColor, kPsdInfoSelectiveColor);
        r->method = 1;
        r->cyan[1] = 100;
        break;
      }
      case 9: {
        PsdGradientMap* r = Adjust<PsdGradientMap>(d, kPsdLayerGradientMap, kPsdInfoGradientMap);
        r->colorStopCount = 1;
        r->colorStops = static_cast<PsdColorStop*>(PsdMalloc(sizeof(PsdColorStop)));
        r->colorStops[0] = {0, 50, Argb(255, 9, 8, 7), 2};
        break;
      }
      case 10:
      case 11: {
        PsdGradientMap* r = Adjust<PsdGradientMap>(d, kPsdLayerGradientMap, kPsdInfoGradientMap);
        r->colorStopCount = 2;
        r->colorStops = static_cast<PsdColorStop*>(PsdMalloc(2 * sizeof(PsdColorStop)));
        r->colorStops[0] = {0, which == 10 ? 50 : INT32_MAX, Argb(255, 0, 0, 0), 2};
        r->colorStops[1] = {4096, 50, Argb(255, 255, 255, 255), 2};
        break;
      }
    }
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 1, 1), 0);
    QCOMPARE(d.merged(0, 0), uint32_t(result));
    QCOMPARE(int(d.doc->layers[1].adjustmentChanged), 0);
  }

  void adjustmentRefusals() {
    Doc d(1, 1, 2);
    d.layer(0, 0, 0, 1, 1, Argb(255, 1, 2, 3));
    Adjust<PsdChannelMixer>(d, kPsdLayerChannelMixer, kPsdInfoChannelMixer);
    d.doc->colorMode = 1;
    PsdCompositeLayers(d.doc, 0, 0, 1, 1);
    const PsdRect all = {0, 0, 1, 1};
    QVERIFY(!PsdApplyChannelMixer(d.doc, &d.doc->layers[1], &all));
    QCOMPARE(d.merged(0, 0), Argb(255, 1, 2, 3));
    d.doc->layers[1].kind = kPsdLayerPhotoFilter;
    QVERIFY(!PsdApplyPhotoFilter(d.doc, &d.doc->layers[1], &all));
    QVERIFY(!PsdApplyLevels(d.doc, &d.doc->layers[1], &all));
  }

  // Hue ranges that wrap past 360: 345, 355, 5, 15.
  void hueWeights() {
    Doc d(1, 1, 2);
    d.layer(0, 0, 0, 1, 1, Argb(255, 1, 2, 3));
    PsdHueSaturation* r =
        Adjust<PsdHueSaturation>(d, kPsdLayerHueSaturation, kPsdInfoHueSaturation);
    const int16_t range[4] = {345, 355, 5, 15};
    memcpy(r->ranges[0], range, sizeof range);
    r->settings[0][0] = 10;
    QCOMPARE(PsdCompositeLayers(d.doc, 0, 0, 1, 1), 0);
    const uint8_t* w = r->weights[0];
    for (int h : {355, 359, 0, 5})
      QCOMPARE(int(w[h]), 255);
    QCOMPARE(int(w[6]), 229);
    QCOMPARE(int(w[14]), 25);
    QCOMPARE(int(w[15]), 0);
    QCOMPARE(int(w[345]), 0);
    QCOMPARE(int(w[350]), 127);
    QCOMPARE(int(r->weights[1][0]), 0);
  }

  void canvasAlpha() {
    Canvas c(3, 1);
    c.pixels = {Argb(23, 1, 2, 3), Argb(24, 1, 2, 3), Argb(0, 1, 2, 3)};
    QCOMPARE(PsdImageHardenAlpha(&c.image, 1), 0);
    QCOMPARE(QVector<int>({c.alpha(0, 0), c.alpha(1, 0), c.alpha(2, 0)}),
             QVector<int>({230, 255, 0}));
    QCOMPARE(c.at(0, 0) & 0xFFFFFFu, 0x010203u);
    PsdImageHardenAlpha(&c.image, 0);
    QCOMPARE(c.alpha(2, 0), 255);
    Canvas r(2, 1);
    r.pixels = {Argb(100, 0, 0, 0), Argb(200, 0, 0, 0)};
    QCOMPARE(PsdImageApplyRange(&r.image, 0), int(kPsdRangeOutside));
    QCOMPARE(PsdImageApplyRange(&r.image, 101), int(kPsdRangeOutside));
    QCOMPARE(r.alpha(0, 0), 100);
    QCOMPARE(PsdImageApplyRange(&r.image, 50), 0);
    QCOMPARE(QVector<int>({r.alpha(0, 0), r.alpha(1, 0)}), QVector<int>({200, 255}));
    uint8_t identity[256], steps[256];
    for (int i = 0; i < 256; ++i) {
      identity[i] = uint8_t(i);
      steps[i] = uint8_t(255 - i);
    }
    Canvas k(2, 1);
    k.pixels = {Argb(1, 0, 0, 0), Argb(77, 0, 0, 0)};
    PsdImageApplyContour(&k.image, identity, 1, 0);
    QCOMPARE(QVector<int>({k.alpha(0, 0), k.alpha(1, 0)}), QVector<int>({1, 77}));
    // Without anti-aliasing alpha 1 reads the contour at 0 (whole percents).
    PsdImageApplyContour(&k.image, steps, 0, 0);
    QCOMPARE(k.alpha(0, 0), 255);
    // Multiplied with the ramp: entry 3 is 33, times 255 - 3 >> 8 = 32.
    Canvas m(1, 1, Argb(3, 0, 0, 0));
    PsdImageApplyContour(&m.image, steps, 1, 1);
    QCOMPARE(m.alpha(0, 0), 32);
  }

  void canvasGeometry() {
    Canvas row(5, 1);
    for (int i = 0; i < 5; ++i)
      row.at(i, 0) = uint32_t(i + 1);
    const uint32_t f = 0xF0F0F0F0u;
    PsdImageShift(&row.image, -2, 0, f);
    QCOMPARE(QVector<uint32_t>::fromStdVector(row.pixels), QVector<uint32_t>({3, 4, 5, f, f}));
    for (int i = 0; i < 5; ++i)
      row.at(i, 0) = uint32_t(i + 1);
    PsdImageShift(&row.image, 2, 0, f);
    QCOMPARE(QVector<uint32_t>::fromStdVector(row.pixels), QVector<uint32_t>({f, f, 1, 2, 3}));
    Canvas col(1, 3);
    col.pixels = {1, 2, 3};
    PsdImageShift(&col.image, 0, 1, f);
    QCOMPARE(QVector<uint32_t>::fromStdVector(col.pixels), QVector<uint32_t>({f, 1, 2}));
    Canvas small(2, 2), wrong(5, 5);
    QCOMPARE(PsdImagePad(&wrong.image, &small.image, 1, 1), int(kPsdImageSizeMismatch));
    Canvas padded(4, 4, 7);
    small.pixels = {1, 2, 3, 4};
    QCOMPARE(PsdImagePad(&padded.image, &small.image, 1, 1), 0);
    QCOMPARE(padded.at(0, 0), kNoColor);
    QCOMPARE(padded.at(2, 2), 4u);
    Canvas grey(2, 1);
    grey.pixels = {Argb(255, 0, 0, 0), Argb(255, 255, 255, 255)};
    QCOMPARE(PsdImageSample(&grey.image, 0x8000, 0), Argb(255, 127, 127, 127));
    // Both fractions: weights are sums, (64 - 32) + (64 - 32) = 64 and so on.
    Canvas four(2, 2);
    four.pixels = {Argb(0, 0, 0, 0), Argb(0, 0, 0, 0), Argb(0, 0, 0, 0), Argb(0, 0, 0, 255)};
    QCOMPARE(PsdImageSample(&four.image, 0x8000, 0x8000), Argb(0, 0, 0, 63));
    Doc d(1, 1, 0);
    PsdImage scratch = {nullptr, 0, 0};
    QCOMPARE(PsdImageBindScratch(&scratch, 10, 10, d.doc), 0);
    QCOMPARE(d.doc->scratchPlanesCapacity, 12288);
    uint8_t* first = d.doc->scratchPlanes;
    QCOMPARE(PsdImageBindScratch(&scratch, 10, 10, d.doc), 0);
    QCOMPARE(d.doc->scratchPlanes, first);
  }

  void canvasMask() {
    Canvas c(4, 1, Argb(200, 1, 1, 1));
    uint8_t bytes[2] = {0, 128};
    PsdMask mask = {0, 1, 1, 3, 2, 1, 0, 0, 0, 0, bytes};
    QCOMPARE(PsdImageApplyMask(&c.image, &mask), 0);
    // Outside the rectangle default 0 clears; inside 0 clears, 128 halves.
    QCOMPARE(QVector<int>({c.alpha(0, 0), c.alpha(1, 0), c.alpha(2, 0), c.alpha(3, 0)}),
             QVector<int>({0, 0, 100, 0}));
    QCOMPARE(PsdImageApplyMask(&c.image, nullptr), int(kPsdMaskMissing));
  }

  void blur() {
    Canvas c(6, 5, Argb(255, 9, 8, 7));
    PsdBlurAlpha(&c.image, 0);
    PsdBlurAlpha(&c.image, -3);
    QCOMPARE(c.alpha(5, 4), 255);
    PsdBlurAlpha(&c.image, 1);
    // Top and left stay opaque; the last column and row and beyond count as
    // transparent, so the right and bottom edges fade.
    QCOMPARE(c.alpha(0, 0), 255);
    QVERIFY(c.alpha(5, 2) < 255);
    QVERIFY(c.alpha(2, 4) < 255);
    for (uint32_t p : c.pixels)
      QCOMPARE(p & 0xFFFFFFu, 0x090807u);
    Canvas line(1, 4, Argb(255, 1, 1, 1));
    PsdBlurAlpha(&line.image, 2);
    for (int y = 0; y < 4; ++y)
      QCOMPARE(line.alpha(0, y), 0);
    int half = 0;
    int* curve = PsdGaussCurve(1.0, &half);
    QVERIFY(curve);
    QCOMPARE(curve[0], 255);
    QCOMPARE(curve[1], int(std::exp(-0.5) * 255));
    QCOMPARE(curve[-1], curve[1]);
    PsdFree(curve - half);
    // Position 0 carries b[0], position j carries b[j - 1].
    const uint8_t b[4] = {5, 5, 9, 9};
    int pairs[8];
    PsdRunLengthEncode(b, pairs, 4);
    QCOMPARE(QVector<int>(pairs, pairs + 8), QVector<int>({3, 5, 2, 5, 1, 5, 1, 9}));
  }

  void opaqueBounds() {
    Canvas c(5, 4);
    int l, t, r, b;
    QVERIFY(!PsdOpaqueBounds(&c.image, &l, &t, &r, &b));
    // Bounds are inclusive; a shape one column wide has bounds too.
    c.at(2, 1) = c.at(2, 2) = Argb(9, 0, 0, 0);
    QVERIFY(PsdOpaqueBounds(&c.image, &l, &t, &r, &b));
    QCOMPARE(QVector<int>({l, t, r, b}), QVector<int>({2, 1, 2, 2}));
    c.at(3, 3) = Argb(9, 0, 0, 0);
    QVERIFY(PsdOpaqueBounds(&c.image, &l, &t, &r, &b));
    QCOMPARE(QVector<int>({l, t, r, b}), QVector<int>({2, 1, 3, 3}));
  }

  void fixedPoint() {
    QCOMPARE(PsdF16Div(0, 5), 0);
    QCOMPARE(PsdF16Div(5, 0), 0);
    QCOMPARE(PsdF16Div(3 << 16, 65536), 3 << 16);
    QCOMPARE(PsdF16Div(3 << 16, 2 << 16), 98304);
    QCOMPARE(PsdF24Ceil(1), 1);
    QCOMPARE(PsdF24Round(8388608), 0);
    QCOMPARE(PsdF24Round(8388609), 1);
    QCOMPARE(PsdF16Round(32768), 0);
    QCOMPARE(PsdF16Round(32769), 1);
    QCOMPARE(PsdF6FromFloat(1.5f), 96);
    QCOMPARE(PsdF6Ceil(65), 2);
    QCOMPARE(PsdF16Mul(3 << 16, -(2 << 16)), -(6 << 16));
    QCOMPARE(PsdF16Mul(100 << 16, 100 << 16), 10000 << 16);
    QCOMPARE(PsdF16ToFloat(98304), 1.5f);
    // The estimate stays within a few percent of the root.
    for (float x : {2.0f, 16.0f, 1000.0f, 65536.0f})
      QVERIFY2(qAbs(PsdFastSqrt(x) / std::sqrt(x) - 1.0f) < 0.03f, qPrintable(QString::number(x)));
  }

  void gradientTables() {
    PsdColorStop colours[2] = {{0, 50, Argb(255, 0, 0, 0), 2},
                               {4096, 50, Argb(255, 255, 0, 100), 2}};
    PsdTransparencyStop opacities[2] = {{0, 50, 100}, {4096, 50, 100}};
    PsdGradient g = {0, 0, nullptr, 2, colours, 2, opacities};
    uint32_t table[256];
    PsdGradientTable(&g, table, 256, 0);
    // Step ((255 - 0) << 16) / 256 = 65280 per entry; entry i = (i * 65280 + 32767) >> 16.
    QCOMPARE(table[0], Argb(255, 0, 0, 0));
    QCOMPARE(table[128], Argb(255, 127, 0, 50));
    QCOMPARE(table[255], Argb(255, 254, 0, 100));
    // The midpoint 25 of the second stop splits the span at 64 with the mean colour.
    colours[1].midpoint = 25;
    PsdGradientTable(&g, table, 256, 0);
    QCOMPARE(table[64], Argb(255, 127, 0, 50));
    colours[1].midpoint = 50;
    // A transparency stop of 0 % at the end fades the alpha alone.
    opacities[1].opacity = 0;
    PsdGradientTable(&g, table, 256, 1);
    QCOMPARE(table[255], Argb(255, 0, 0, 0));
    QCOMPARE(table[0] >> 24, 1u);
    // Stop locations beyond the format's range stay inside the table.
    colours[1].location = 100000;
    opacities[1].location = -100000;
    PsdGradientTable(&g, table, 16, 0);
  }

  // Black to white over a table of 4, the second stop's midpoint splitting
  // the span at p0 + (m * 4 + 50) / 100 with the middle colour 127.
  // Midpoints are percentages: beyond 0..100 they count as the nearer end.
  void gradientMidpoints_data() {
    QTest::addColumn<int>("midpoint");
    QTest::addColumn<bool>("opacity");
    QTest::addColumn<QVector<int>>("entries");
    // Steps (255 << 16) / 4: entries (i * 4177920 + 32767) >> 16.
    QTest::newRow("50 runs evenly") << 50 << false << QVector<int>({0, 64, 127, 191});
    // Split at 4: black to 127 in steps of (127 << 16) / 4.
    QTest::newRow("100 ends at the middle") << 100 << false << QVector<int>({0, 32, 63, 95});
    // Split at 0: 127 to white in steps of 32.
    QTest::newRow("0 starts at the middle") << 0 << false << QVector<int>({127, 159, 191, 223});
    // Split at 1: black alone, then 127 to white in steps of (128 << 16) / 3.
    QTest::newRow("25 splits at 1") << 25 << false << QVector<int>({0, 127, 170, 212});
    QTest::newRow("beyond 100") << INT32_MAX << false << QVector<int>({0, 32, 63, 95});
    QTest::newRow("below 0") << -40 << false << QVector<int>({127, 159, 191, 223});
    QTest::newRow("lowest") << INT32_MIN << false << QVector<int>({127, 159, 191, 223});
    // Opacity 100 to 0 split at 4: alpha 255 to 127 in steps of 32.
    QTest::newRow("opacity beyond 100") << INT32_MAX << true << QVector<int>({255, 223, 191, 159});
  }

  void gradientMidpoints() {
    QFETCH(int, midpoint);
    QFETCH(bool, opacity);
    QFETCH(QVector<int>, entries);
    PsdColorStop colours[2] = {{0, 50, Argb(255, 0, 0, 0), 2},
                               {4096, opacity ? 50 : midpoint, Argb(255, 255, 255, 255), 2}};
    PsdTransparencyStop opacities[2] = {{0, 50, 100}, {4096, opacity ? midpoint : 50, 100}};
    if (opacity) {
      colours[1].color = colours[0].color;
      opacities[1].opacity = 0;
    }
    PsdGradient g = {0, 0, nullptr, 2, colours, 2, opacities};
    uint32_t table[4];
    PsdGradientTable(&g, table, 4, 0);
    for (int i = 0; i < 4; ++i) {
      const int v = entries[i];
      QCOMPARE(table[i], opacity ? Argb(v, 0, 0, 0) : Argb(255, v, v, v));
    }
  }

  void gradientFills() {
    PsdColorStop colours[2] = {{0, 50, Argb(255, 0, 0, 0), 2}, {4096, 50, Argb(255, 200, 0, 0), 2}};
    PsdGradient g = {0, 0, nullptr, 2, colours, 0, nullptr};
    Canvas c(8, 2);
    // A horizontal gradient from x 6 to x 2 starts at its first point.
    QCOMPARE(PsdFillLinearGradient(&c.image, &g, 0, 6, 0, 2, 0), 0);
    QCOMPARE(c.at(7, 1), Argb(255, 0, 0, 0));
    QCOMPARE(c.at(6, 0), Argb(255, 0, 0, 0));
    QCOMPARE(c.at(0, 0), Argb(255, 150, 0, 0));
    QCOMPARE(c.at(3, 1), c.at(3, 0));
    // Diagonally from (3, 0) down to (0, 3): len = trunc(sqrt(18.5)) = 4, a
    // table of 16 entries 15 * i; sx = -3 * 65536 / 4 and sy = 3 * 65536 / 4,
    // so pixel (x, y) takes entry 3 * (3 - x + y).
    PsdColorStop steep[2] = {{0, 50, Argb(255, 0, 0, 0), 2}, {4096, 50, Argb(255, 240, 0, 0), 2}};
    const PsdGradient down = {0, 0, nullptr, 2, steep, 0, nullptr};
    Canvas diagonal(4, 2);
    QCOMPARE(PsdFillLinearGradient(&diagonal.image, &down, 0, 3, 0, 0, 3), 0);
    QVector<uint32_t> reds;
    for (int v : {135, 90, 45, 0, 180, 135, 90, 45})
      reds << Argb(255, v, 0, 0);
    QCOMPARE(QVector<uint32_t>::fromStdVector(diagonal.pixels), reds);
    Canvas r(6, 6, 0);
    QCOMPARE(PsdFillRadialGradient(&r.image, &g, 0, -20, -20, 3), 0);
    uint32_t twelve[12];
    PsdGradientTable(&g, twelve, 12, 0);
    for (uint32_t p : r.pixels)
      QCOMPARE(p, twelve[11]);
    Canvas a(7, 7, 0);
    QCOMPARE(PsdFillAngleGradient(&a.image, &g, 0, 3, 3, 0), 0);
    uint32_t table[360];
    PsdGradientTable(&g, table, 360, 1);
    QCOMPARE(a.at(6, 3), table[0]);
    QCOMPARE(a.at(3, 0), table[90]);
    Canvas dia(5, 5, 0);
    QCOMPARE(PsdFillDiamondGradient(&dia.image, &g, 0, 2, 2, 4, 0), 0);
    uint32_t four[4];
    PsdGradientTable(&g, four, 4, 0);
    QCOMPARE(dia.at(2, 2), four[0]);
    QCOMPARE(dia.at(3, 3), four[2]);
    QCOMPARE(dia.at(0, 0), four[3]);
  }

  // A span of hundreds of millions of pixels would take a table of that
  // many entries times four: the fill fails as out of memory and leaves
  // the canvas as it was.
  void gradientSpans_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QVector<int>>("ends");
    QTest::addColumn<int>("status");
    const int far = 600000000;
    QTest::newRow("diagonal") << 0 << QVector<int>({-far, -far, far, far}) << int(kPsdNoMemory);
    QTest::newRow("vertical") << 0 << QVector<int>({1, -far, 1, far}) << int(kPsdNoMemory);
    QTest::newRow("horizontal") << 0 << QVector<int>({far, 0, -far, 0}) << int(kPsdNoMemory);
    QTest::newRow("reflected") << 1 << QVector<int>({-far, 3, far, 9}) << int(kPsdNoMemory);
    QTest::newRow("widest ends") << 0 << QVector<int>({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX})
                                 << int(kPsdNoMemory);
    // Long spans that fit a table of 2^24 entries (one per pixel along an
    // axis, four diagonally) are drawn.
    QTest::newRow("long axis drawn") << 0 << QVector<int>({0, 0, 1 << 20, 0}) << 0;
    QTest::newRow("long diagonal drawn") << 0 << QVector<int>({0, 0, 100000, 100000}) << 0;
  }

  void gradientSpans() {
    QFETCH(int, style);
    QFETCH(QVector<int>, ends);
    QFETCH(int, status);
    PsdColorStop colours[2] = {{0, 50, Argb(255, 0, 0, 0), 2}, {4096, 50, Argb(255, 200, 0, 0), 2}};
    PsdGradient g = {0, 0, nullptr, 2, colours, 0, nullptr};
    Canvas c(2, 1, 0x12345678u);
    auto fill = style == 0 ? PsdFillLinearGradient : PsdFillReflectedGradient;
    QCOMPARE(int(fill(&c.image, &g, 0, ends[0], ends[1], ends[2], ends[3])), status);
    if (status != 0)
      QCOMPARE(c.at(0, 0), 0x12345678u);
    else
      QCOMPARE(c.at(0, 0), Argb(255, 0, 0, 0));
  }

  void strokeMask() {
    Canvas source(16, 16);
    // Opaque from (4, 4) to (9, 9) inclusive: the outline runs along the
    // pixel corners (4, 4) to (10, 10).
    for (int y = 4; y <= 9; ++y)
      for (int x = 4; x <= 9; ++x)
        source.at(x, y) = Argb(255, 1, 1, 1);
    PsdOutlineEdge* edges = nullptr;
    int count = 0, l, t, r, b;
    QVERIFY(PsdTraceOutline(&source.image, &edges, &count, &l, &t, &r, &b));
    int contours = 0;
    PsdOutlineEdge* chained = PsdChainOutline(edges, count, &contours);
    QCOMPARE(count, 4);
    QCOMPARE(contours, 1);
    QCOMPARE(chained[4].x0, -1);
    for (int i = 0; i < 4; ++i) {
      QVERIFY(chained[i].x0 == 4 || chained[i].x0 == 10);
      QVERIFY(chained[i].y0 == 4 || chained[i].y0 == 10);
      // Each edge starts where the one before it ended.
      if (i > 0)
        QVERIFY(chained[i].x0 == chained[i - 1].x1 && chained[i].y0 == chained[i - 1].y1);
    }
    PsdFree(edges);
    PsdFree(chained);
    Canvas target(16, 16, Argb(77, 1, 2, 3));
    QVERIFY(PsdStrokeMask(&target.image, &source.image, 4));
    // The line reaches 2 pixels to each side of the outline, on every side.
    QCOMPARE(target.alpha(6, 2), 255);
    QCOMPARE(target.alpha(6, 5), 255);
    QCOMPARE(target.alpha(6, 1), 0);
    QCOMPARE(target.alpha(6, 6), 0);
    QCOMPARE(target.at(6, 6), 0u);
    QCOMPARE(target.alpha(11, 6), 255);
    QCOMPARE(target.alpha(12, 6), 0);
    QCOMPARE(target.alpha(6, 11), 255);
    QCOMPARE(target.alpha(6, 12), 0);
    // Rounded outer corners: the far corner of the square around them is
    // covered by less than half.
    QVERIFY(target.alpha(2, 2) > 0 && target.alpha(2, 2) < 128);
    // Outside the outline's box widened by the line, nothing changes.
    QCOMPARE(target.at(15, 15), Argb(77, 1, 2, 3));
    // A line one pixel wide is stroked too.
    Canvas line(8, 8), ring(8, 8);
    for (int y = 2; y <= 5; ++y)
      line.at(3, y) = Argb(255, 0, 0, 0);
    QVERIFY(PsdStrokeMask(&ring.image, &line.image, 2));
    QCOMPARE(ring.alpha(1, 3), 0);
    QCOMPARE(ring.alpha(2, 3), 255);
    QCOMPARE(ring.alpha(4, 3), 255);
    QCOMPARE(ring.alpha(5, 3), 0);
    Canvas faint(8, 8);
    faint.at(2, 2) = faint.at(3, 3) = Argb(24, 0, 0, 0);
    QVERIFY(!PsdStrokeMask(&target.image, &faint.image, 2));
  }

  // Three canvas pixels at document x = docX of a 4 x 1 document whose noise
  // bytes move a pixel by (r >> 4) / 2 - 4 across and (r & 15) / 2 - 4 down:
  // 0x88 stays, 0xA8 moves one right, 0x68 one left.
  void effectNoise_data() {
    QTest::addColumn<int>("docX");
    QTest::addColumn<int>("noise");
    QTest::addColumn<QVector<uint>>("result");
    const uint none = kNoColor;
    // Noise 100 copies the scattered picture: pixel 0 stays, pixels 1 and 2
    // both land on 2 (alpha 100 + 80) in the colour of the last.
    QTest::newRow("full noise scatters")
        << 0 << 100 << QVector<uint>({Argb(200, 1, 1, 1), none, Argb(180, 3, 3, 3)});
    // All three land on 1: 200, then 300 (255 there, 45 spilled into 2),
    // then 335 (255 there, 80 spilled).
    QTest::newRow("full noise spills into the next pixel")
        << 1 << 100 << QVector<uint>({none, Argb(255, 3, 3, 3), Argb(80, 3, 3, 3)});
    // Pixel 2 lies off the document and is not scattered.
    QTest::newRow("off the document")
        << 2 << 100 << QVector<uint>({Argb(255, 2, 2, 2), Argb(45, 2, 2, 2), none});
    // k = 128: alpha ((a << 8) + (s - a) * 128) >> 8, colour kept:
    // (51200 - 25600) >> 8 = 100, (25600 + 155 * 128) >> 8 = 177.
    QTest::newRow("half noise mixes the alphas")
        << 1 << 50 << QVector<uint>({Argb(100, 1, 1, 1), Argb(177, 2, 2, 2), Argb(80, 3, 3, 3)});
    const QVector<uint> unchanged = {Argb(200, 1, 1, 1), Argb(100, 2, 2, 2), Argb(80, 3, 3, 3)};
    QTest::newRow("no noise") << 1 << 0 << unchanged;
    QTest::newRow("beyond 100 percent")
        << 1 << INT32_MAX << QVector<uint>({none, Argb(255, 3, 3, 3), Argb(80, 3, 3, 3)});
    QTest::newRow("below 0 percent") << 1 << -7 << unchanged;
  }

  void effectNoise() {
    QFETCH(int, docX);
    QFETCH(int, noise);
    QFETCH(QVector<uint>, result);
    Doc d(4, 1, 0);
    d.doc->dissolveNoise = static_cast<uint8_t*>(PsdMalloc(4));
    const uint8_t bytes[4] = {0x88, 0xA8, 0x88, 0x68};
    memcpy(d.doc->dissolveNoise, bytes, 4);
    Canvas c(3, 1);
    c.pixels = {Argb(200, 1, 1, 1), Argb(100, 2, 2, 2), Argb(80, 3, 3, 3)};
    PsdApplyEffectNoise(&c.image, noise, docX, 0, d.doc);
    QCOMPARE(QVector<uint>(c.pixels.begin(), c.pixels.end()), result);
  }

  // Alphas 200, 0, 20 and 10 coloured through table entry 255 - a, plus the
  // jitter's share of the noise byte (100, 255, 40; the fourth pixel lies off
  // the 3 x 1 document). Entry i is (i, 255 - i, 7), opaque except 245.
  void alphaToColours_data() {
    QTest::addColumn<int>("soft");
    QTest::addColumn<int>("jitter");
    QTest::addColumn<QVector<uint>>("result");
    const uint faint = Argb(128, 245, 10, 7);
    // Soft: below alpha 24 an opaque entry keeps the alpha, times 10 and
    // scaled: 20 * 2550 >> 8 = 199.
    QTest::newRow("soft") << 1 << 0
                          << QVector<uint>({Argb(255, 55, 200, 7), Argb(0, 255, 0, 7),
                                            Argb(199, 235, 20, 7), faint});
    QTest::newRow("hard") << 0 << 0
                          << QVector<uint>({Argb(255, 55, 200, 7), Argb(255, 255, 0, 7),
                                            Argb(255, 235, 20, 7), faint});
    // Jitter 50: 128 * r >> 8 added, wrapping: 55 + 50, 255 + 127, 235 + 20.
    QTest::newRow("jitter 50") << 1 << 50
                               << QVector<uint>({Argb(255, 105, 150, 7), Argb(0, 126, 129, 7),
                                                 Argb(199, 255, 0, 7), faint});
    // Jitter 100: r added: 55 + 100, 255 + 255, 235 + 40.
    const QVector<uint> full = {Argb(255, 155, 100, 7), Argb(0, 254, 1, 7), Argb(199, 19, 236, 7),
                                faint};
    QTest::newRow("jitter 100") << 1 << 100 << full;
    QTest::newRow("jitter beyond 100") << 1 << INT32_MAX << full;
  }

  void alphaToColours() {
    QFETCH(int, soft);
    QFETCH(int, jitter);
    QFETCH(QVector<uint>, result);
    Doc d(3, 1, 0);
    d.doc->dissolveNoise = static_cast<uint8_t*>(PsdMalloc(3));
    const uint8_t bytes[3] = {100, 255, 40};
    memcpy(d.doc->dissolveNoise, bytes, 3);
    uint32_t table[256];
    for (int i = 0; i < 256; ++i)
      table[i] = Argb(i == 245 ? 128 : 255, i, 255 - i, 7);
    Canvas c(4, 1);
    c.pixels = {Argb(200, 1, 1, 1), Argb(0, 1, 1, 1), Argb(20, 1, 1, 1), Argb(10, 1, 1, 1)};
    PsdMapAlphaToColors(&c.image, table, soft, jitter, 0, 0, d.doc);
    QCOMPARE(QVector<uint>(c.pixels.begin(), c.pixels.end()), result);
  }

  // Tiles from the corner shifted back by the phase modulo the tile; a
  // scaled tile is (w * s + 50) / 100 wide.
  void patternTiling_data() {
    QTest::addColumn<QVector<uint>>("pattern");
    QTest::addColumn<int>("patternWidth");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("phaseX");
    QTest::addColumn<int>("phaseY");
    QTest::addColumn<QVector<uint>>("result");
    const QVector<uint> square = {1, 2, 3, 4};
    QTest::newRow("from the corner")
        << square << 2 << 100 << 0 << 0
        << QVector<uint>({1, 2, 1, 2, 1, 3, 4, 3, 4, 3, 1, 2, 1, 2, 1});
    QTest::newRow("phase 1 starts a tile to the left")
        << square << 2 << 100 << 1 << 0
        << QVector<uint>({2, 1, 2, 1, 2, 4, 3, 4, 3, 4, 2, 1, 2, 1, 2});
    QTest::newRow("phase 3 as phase 1")
        << square << 2 << 100 << 3 << 0
        << QVector<uint>({2, 1, 2, 1, 2, 4, 3, 4, 3, 4, 2, 1, 2, 1, 2});
    QTest::newRow("negative phase") << square << 2 << 100 << -1 << -1
                                    << QVector<uint>({4, 3, 4, 3, 4, 2, 1, 2, 1, 2, 4, 3, 4, 3, 4});
    // 2 x 1 at 125 percent: (250 + 50) / 100 = 3 wide. Sampled at steps of
    // (2 << 16) / 3: black, then 42/64 of the way to blue 128 (84), then
    // the blue pixel itself.
    const uint black = Argb(255, 0, 0, 0), blue = Argb(255, 0, 0, 128), mid = Argb(255, 0, 0, 84);
    QTest::newRow("scaled to three")
        << QVector<uint>({black, blue}) << 2 << 125 << 0 << 0
        << QVector<uint>({black, mid, blue, black, mid, black, mid, blue, black, mid, black, mid,
                          blue, black, mid});
    // (2 * 10 + 50) / 100 = 0: nothing to tile.
    QTest::newRow("scaled to nothing") << square << 2 << 10 << 0 << 0 << QVector<uint>(15, 0u);
  }

  void patternTiling() {
    QFETCH(QVector<uint>, pattern);
    QFETCH(int, patternWidth);
    QFETCH(int, scale);
    QFETCH(int, phaseX);
    QFETCH(int, phaseY);
    QFETCH(QVector<uint>, result);
    PsdPattern p;
    memset(&p, 0, sizeof p);
    std::vector<uint32_t> pixels(pattern.begin(), pattern.end());
    p.pixels = pixels.data();
    p.width = uint16_t(patternWidth);
    p.height = uint16_t(pattern.size() / patternWidth);
    Canvas c(5, 3, 0);
    QCOMPARE(PsdTilePattern(&c.image, &p, scale, phaseX, phaseY), 0);
    QCOMPARE(QVector<uint>(c.pixels.begin(), c.pixels.end()), result);
  }
};

QTEST_GUILESS_MAIN(tst_PsdRender)
#include "tst_PsdRender.moc"
