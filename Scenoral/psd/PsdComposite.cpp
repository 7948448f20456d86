// Layer compositing: stacks a document's layers into its merged picture with
// their visibility, opacities, masks, blend modes, blend-if ranges,
// adjustment layers and effects.
#include "psd/PsdRender.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// PsdNeedsBlendRanges compares the document's colour mode with this; in other modes blend-if
// ranges and channel restrictions are not applied.
constexpr int kRgbMode = 3;

// The C runtime's rand() after srand(0) on the systems the editor runs on,
// carried here so the dissolve pattern neither depends on nor disturbs the
// process-wide generator.
class NoiseGenerator {
 public:
  NoiseGenerator() {
    int32_t word = 1;
    m_state[0] = uint32_t(word);
    for (int i = 1; i < 31; ++i) {
      // Multiplies by 16807 modulo 2147483647 without leaving 32 bits: splitting word keeps both
      // products small, and a negative difference is lifted by the modulus. Starting from 1 the
      // next word is 16807.
      const int32_t hi = word / 127773, lo = word % 127773;
      word = 16807 * lo - 2836 * hi;
      if (word < 0)
        word += 2147483647;
      m_state[i] = uint32_t(word);
    }
    // Discards ten rounds of the 31-word state so that the simple seeding sequence is mixed before
    // the first value is used.
    for (int i = 0; i < 310; ++i)
      Next();
  }
  // Additive feedback: the word at m_front gains the word at m_rear, with unsigned wraparound as
  // part of the method. Dropping the lowest bit leaves a 31-bit result.
  uint32_t Next() {
    m_state[m_front] += m_state[m_rear];
    const uint32_t result = m_state[m_front] >> 1;
    m_front = (m_front + 1) % 31;
    m_rear = (m_rear + 1) % 31;
    return result;
  }

 private:
  uint32_t m_state[31];
  // Both positions advance together modulo 31, so they stay three words apart. Changing either
  // start value changes the whole dissolve pattern.
  int m_front = 3;
  int m_rear = 0;
};

// Layer values that hold for a whole blend pass, worked out once by MakeSetup instead of per
// pixel.
struct Setup {
  const PsdLayerRecord* layer;
  int opacity;
  int mode;
  int maskDefault;
  bool maskOn;
};

Setup MakeSetup(const PsdLayerRecord* layer) {
  Setup s;
  s.layer = layer;
  // Opacities multiply as fractions of 255. Opacity 200 with fill 128 gives 100, and a group
  // opacity of 128 then brings it to 50.
  s.opacity = layer->opacity * layer->fillOpacity / 255;
  const PsdLayerRecord* group = layer->group;
  if (group)
    s.opacity = s.opacity * group->opacity / 255;
  // A group that does not pass through imposes its section mode in place of the layer's own.
  // PsdBlendLayer applies the same rule when it chooses a routine, so the two must change
  // together.
  s.mode = group && group->sectionBlendMode != kPsdBlendPassThrough ? group->sectionBlendMode
                                                                    : layer->blendMode;
  // The default applies wherever the mask has no pixel. A disabled mask counts as 255 there, which
  // leaves the alpha untouched.
  s.maskDefault = layer->maskDisabled ? 255 : layer->maskDefaultColor;
  s.maskOn = !layer->maskDisabled && layer->maskPixels && layer->maskWidth > 0;
  return s;
}

// The source alpha after mask and opacity; 0 means the pixel is skipped.
int SourceAlpha(const Setup& s, uint32_t src, int32_t x, int32_t y, bool withOpacity) {
  const PsdLayerRecord* l = s.layer;
  int a = int(src >> 24);
  // The position must lie inside both the mask's rectangle and its stored width and height, since
  // the index below relies on the latter. Otherwise the default colour decides.
  if (s.maskOn && y >= l->maskTop && y < l->maskBottom && x >= l->maskLeft && x < l->maskRight &&
      int64_t(y) - l->maskTop < l->maskHeight && int64_t(x) - l->maskLeft < l->maskWidth) {
    const int m =
        l->maskPixels[(int64_t(y) - l->maskTop) * l->maskWidth + (int64_t(x) - l->maskLeft)];
    if (m == 0)
      return 0;
    // A mask value of 255 skips the multiplication because 255 * 255 >> 8 would turn an opaque
    // pixel into 254.
    if (m < 255)
      a = (a * m) >> 8;
  } else if (s.maskDefault < 255) {
    if (s.maskDefault == 0)
      return 0;
    a = (a * s.maskDefault) >> 8;
  }
  if (a == 0)
    return 0;
  // The shift loses one step even at opacity 255. PsdBlendLayerNormal therefore passes false at
  // full opacity, while the other blend routines accept 254.
  if (withOpacity)
    a = (a * s.opacity) >> 8;
  return a;
}

int Clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The blend result of a whole pixel's colour: r, g, b in out.
void BlendColour(int mode, uint32_t d, uint32_t s, int* out) {
  const int db[3] = {PsdRedOf(d), PsdGreenOf(d), PsdBlueOf(d)};
  const int sb[3] = {PsdRedOf(s), PsdGreenOf(s), PsdBlueOf(s)};
  // The range test relies on the four hue-family modes being consecutive in the enumeration. These
  // modes need all three channels at once, so they cannot go through PsdBlendChannel.
  if (mode >= kPsdBlendHue && mode <= kPsdBlendLuminosity) {
    int dh, ds, dl, sh, ss, sl;
    PsdRgbToHsl(db[0], db[1], db[2], &dh, &ds, &dl);
    PsdRgbToHsl(sb[0], sb[1], sb[2], &sh, &ss, &sl);
    // Starts from the destination's hue, saturation and lightness and replaces the parts the mode
    // names; Color takes both hue and saturation from the source.
    if (mode == kPsdBlendHue || mode == kPsdBlendColor)
      dh = sh;
    if (mode == kPsdBlendSaturation || mode == kPsdBlendColor)
      ds = ss;
    if (mode == kPsdBlendLuminosity)
      dl = sl;
    PsdHslToRgb(dh, ds, dl, &out[0], &out[1], &out[2]);
    return;
  }
  for (int c = 0; c < 3; ++c)
    out[c] = PsdBlendChannel(mode, db[c], sb[c]);
}

// Mixes a blend result into the destination with source alpha a; channels
// flagged in 'keep' stay as they are.
uint32_t Mix(uint32_t d, const int* r, int a, const bool* keep) {
  // The source alpha a must not be zero, or an empty destination would divide by zero; callers
  // return before that.
  const int da = int(d >> 24);
  int k, alpha;
  if (da == 255) {
    k = a;
    alpha = 255;
  } else {
    // k is the source's share of the resulting colour in 256ths. With a and da both 128 it is
    // 32768 / 192 = 170 and the new alpha is 192. Over an empty destination k is 256, so the blend
    // result is taken whole.
    k = (a << 8) / (a + (((256 - a) * da) >> 8));
    alpha = da + (((256 - da) * a) >> 8);
  }
  const int dc[3] = {PsdRedOf(d), PsdGreenOf(d), PsdBlueOf(d)};
  int out[3];
  for (int c = 0; c < 3; ++c)
    out[c] = keep && keep[c] ? dc[c] : Clamp255(((dc[c] << 8) + (r[c] - dc[c]) * k) >> 8);
  return uint32_t(alpha) << 24 | uint32_t(out[0]) << 16 | uint32_t(out[1]) << 8 | uint32_t(out[2]);
}

uint32_t WithAlpha(uint32_t colour, int alpha) {
  return (colour & 0x00FFFFFFu) | uint32_t(alpha) << 24;
}

// Runs f(destination, source, x, y) over the rectangle; rect is already
// inside the document and the layer.
template <typename F>
void ForLayerPixels(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect, F f) {
  for (int32_t y = rect->top; y < rect->bottom; ++y) {
    // Destination rows are a document width apart, source rows a layer width apart and offset by
    // the layer's corner. f gets the destination by reference and changes the merged picture in
    // place.
    uint32_t* dst = doc->mergedPixels + int64_t(y) * doc->width + rect->left;
    const uint32_t* src = layer->pixels + (int64_t(y) - layer->top) * layer->width +
                          (int64_t(rect->left) - layer->left);
    for (int32_t x = rect->left; x < rect->right; ++x, ++dst, ++src)
      f(*dst, *src, x, y);
  }
}

// A blend rectangle must lie on the merge buffer and on the layer's pixels.
bool Blendable(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect, PsdRect* out) {
  if (!doc || !doc->mergedPixels || !layer || !layer->pixels || !rect)
    return false;
  const PsdRect document = {0, 0, doc->width, doc->height};
  const PsdRect own = {layer->left, layer->top, int32_t(int64_t(layer->left) + layer->width),
                       int32_t(int64_t(layer->top) + layer->height)};
  return PsdRectIntersect(rect, &document, out) && PsdRectIntersect(out, &own, out);
}

// Blend-if limits of one layer in 8 bits: srcLow to dstHigh bound the grey mean, the arrays bound
// single channels.
struct Ranges {
  // Channels the layer may not change; Mix keeps their destination values.
  bool keep[3];
  int srcLow, srcHigh, dstLow, dstHigh;
  int cSrcLow[3], cSrcHigh[3], cDstLow[3], cDstHigh[3];
  // Set when the layer cannot contribute at all, so the range routines return before touching
  // pixels.
  bool none;
};

Ranges MakeRanges(const PsdLayerRecord* l) {
  Ranges r;
  for (int c = 0; c < 3; ++c) {
    r.keep[c] = false;
    // Channels are matched by id rather than by position in the array.
    for (int i = 0; i < l->channelCount; ++i)
      if (l->channels && l->channels[i].id == c && l->channels[i].blendingRestricted)
        r.keep[c] = true;
    // A channel without stored limits gets 0 to 255, which lets every value through.
    const bool has = c < l->blendRangeCount && l->blendSourceBlack && l->blendSourceWhite &&
                     l->blendDestBlack && l->blendDestWhite;
    // Stored limits are 16 bits wide and the high byte is used, so 0xFFFF becomes 255.
    r.cSrcLow[c] = has ? l->blendSourceBlack[c] >> 8 : 0;
    r.cSrcHigh[c] = has ? l->blendSourceWhite[c] >> 8 : 255;
    r.cDstLow[c] = has ? l->blendDestBlack[c] >> 8 : 0;
    r.cDstHigh[c] = has ? l->blendDestWhite[c] >> 8 : 255;
  }
  r.srcLow = l->grayBlendRange[0] >> 8;
  r.srcHigh = l->grayBlendRange[1] >> 8;
  r.dstLow = l->grayBlendRange[2] >> 8;
  r.dstHigh = l->grayBlendRange[3] >> 8;
  // Nothing can show when all three colour channels are restricted, or when the grey source limits
  // coincide. That comparison uses the full 16 bits, before shifting.
  r.none = (r.keep[0] && r.keep[1] && r.keep[2]) || l->grayBlendRange[0] == l->grayBlendRange[1];
  return r;
}

bool InRanges(const Ranges& r, uint32_t d, uint32_t s) {
  const int dc[3] = {PsdRedOf(d), PsdGreenOf(d), PsdBlueOf(d)};
  const int sc[3] = {PsdRedOf(s), PsdGreenOf(s), PsdBlueOf(s)};
  // A span of 255 accepts every mean, so the test is skipped. Otherwise the plain average must lie
  // within inclusive limits: (30, 60, 30) averages 40 and fails a low limit of 50.
  if (r.dstHigh - r.dstLow != 255) {
    const int mean = (dc[0] + dc[1] + dc[2]) / 3;
    if (mean < r.dstLow || mean > r.dstHigh)
      return false;
  }
  if (r.srcHigh - r.srcLow != 255) {
    const int mean = (sc[0] + sc[1] + sc[2]) / 3;
    if (mean < r.srcLow || mean > r.srcHigh)
      return false;
  }
  for (int c = 0; c < 3; ++c)
    if (dc[c] < r.cDstLow[c] || dc[c] > r.cDstHigh[c] || sc[c] < r.cSrcLow[c] ||
        sc[c] > r.cSrcHigh[c])
      return false;
  return true;
}

// The same share of the source as k in Mix, used as the dissolve threshold. As there, a must not
// be zero over an empty destination.
int MixFactor(int a, int da) {
  return da == 255 ? a : (a << 8) / (a + (((256 - a) * da) >> 8));
}

// Unlike PsdLayerShown, this also treats an enclosing group with opacity 0 as hidden, at any
// nesting depth.
bool AncestorHidden(const PsdLayerRecord* layer) {
  for (const PsdLayerRecord* g = layer->group; g; g = g->group)
    if (!g->visible || g->opacity == 0)
      return true;
  return false;
}

}  // namespace

// Blends one channel, where b is the destination and s the source, both 0 to 255. Products are
// divided by 256 through shifts, so Multiply of 255 by 255 gives 254.
int PsdBlendChannel(int mode, int b, int s) {
  switch (mode) {
    case kPsdBlendNormal:
    case kPsdBlendDissolve:
      return s;
    case kPsdBlendDarken:
      return s <= b ? s : b;
    case kPsdBlendMultiply:
      return (s * b) >> 8;
    case kPsdBlendColorBurn: {
      // Keeps the division below from a zero divisor. For b = 200 and s = 128, t is 110 and the
      // result 145.
      if (s == 0)
        return 0;
      const int t = ((255 - b) << 8) / s;
      return t < 256 ? 255 - t : 0;
    }
    case kPsdBlendLinearBurn:
      return s >= 255 - b ? s - (255 - b) : 0;
    case kPsdBlendLighten:
      return s >= b ? s : b;
    case kPsdBlendScreen:
      return 255 - (((255 - b) * (255 - s)) >> 8);
    case kPsdBlendColorDodge:
      // A source of 255 would divide by zero. With b = 100 and s = 128 the result is 25600 / 127 =
      // 201.
      return s == 255 ? 255 : std::min(255, (b << 8) / (255 - s));
    case kPsdBlendLinearDodge:
      return std::min(255, b + s);
    case kPsdBlendOverlay:
      // The destination decides between doubled multiply and doubled screen: b = 64, s = 200 gives
      // 100, while b = 200, s = 100 gives 189. Hard Light uses the same formulas but lets the
      // source decide.
      return b < 128 ? (b * s) >> 7 : 255 - (((255 - b) * (255 - s)) >> 7);
    case kPsdBlendSoftLight: {
      // Weights the multiply result m against the screen result c by the destination, so dark
      // destinations lean to m and bright ones to c.
      const int m = (b * s) >> 8;
      const int c = 255 - (((255 - b) * (255 - s)) >> 8);
      return (((255 - b) * m) >> 8) + ((b * c) >> 8);
    }
    case kPsdBlendHardLight:
      return s < 128 ? (b * s) >> 7 : 255 - (((255 - s) * (255 - b)) >> 7);
    case kPsdBlendVividLight:
      if (s == 255 || b == 255)
        return 255;
      return std::min(255, ((b * b) / (255 - s) + (s * s) / (255 - b)) >> 1);
    case kPsdBlendLinearLight:
      return b == 255 ? 255 : std::min(255, (s * s) / (255 - b));
    case kPsdBlendPinLight:
      // Dark sources can only lower the destination and bright ones only raise it. A source of 200
      // sets a floor of 144.
      return s < 128 ? std::min(b, 2 * s) : std::max(b, 2 * s - 256);
    case kPsdBlendHardMix:
      return b + s < 256 ? 0 : 255;
    case kPsdBlendDifference:
      return std::abs(b - s);
    case kPsdBlendExclusion:
      return Clamp255(b + s - ((b * s) >> 7));
    default:
      // Unknown modes, the hue family (which works on whole pixels) and
      // pass-through leave the colour and only accumulate alpha.
      return b;
  }
}

bool PsdLayerShown(const PsdLayerRecord* layer) {
  if (!layer || !layer->visible)
    return false;
  for (const PsdLayerRecord* g = layer->group; g; g = g->group)
    if (!g->visible)
      return false;
  return true;
}

PsdStatus PsdCreateDissolveNoise(PsdDocument* doc) {
  if (!doc)
    return kPsdNoResultPlace;
  // Negative sizes count as zero, and at least one byte is requested so that an empty document
  // does not ask for a zero-sized block.
  const int64_t n = int64_t(std::max(doc->width, 0)) * std::max(doc->height, 0);
  uint8_t* noise = static_cast<uint8_t*>(PsdMalloc(std::max<int64_t>(n, 1)));
  if (!noise)
    return kPsdNoMemory;
  // A fresh generator on each call gives documents of equal size the same pattern. Only the low
  // eight bits of each number are kept.
  NoiseGenerator generator;
  for (int64_t i = 0; i < n; ++i)
    noise[i] = uint8_t(generator.Next());
  // The old noise is released after the new buffer is filled, so a failed allocation leaves it in
  // place.
  PsdFree(doc->dissolveNoise);
  doc->dissolveNoise = noise;
  return kPsdOk;
}

void PsdClearCompositeRect(PsdDocument* doc, const PsdRect* rect) {
  if (!doc || !doc->mergedPixels || !rect)
    return;
  const PsdRect document = {0, 0, doc->width, doc->height};
  PsdRect r;
  if (!PsdRectIntersect(rect, &document, &r))
    return;
  for (int32_t y = r.top; y < r.bottom; ++y)
    PsdFillU32(doc->mergedPixels + int64_t(y) * doc->width + r.left, kPsdNoColor, PsdRectWidth(&r));
}

// Decides whether PsdBlendLayer must take the slower range routines. Knockout, a restricted
// channel or any limit short of the full 0 to 0xFFFF is enough.
bool PsdNeedsBlendRanges(const PsdDocument* doc, const PsdLayerRecord* layer) {
  if (!doc || !layer || doc->colorMode != kRgbMode)
    return false;
  if (layer->knockout)
    return true;
  for (int i = 0; layer->channels && i < layer->channelCount; ++i)
    if (layer->channels[i].blendingRestricted)
      return true;
  const uint16_t* g = layer->grayBlendRange;
  if (g[0] != 0 || g[1] != 0xFFFF || g[2] != 0 || g[3] != 0xFFFF)
    return true;
  for (int c = 0; c < layer->blendRangeCount; ++c)
    if (layer->blendSourceBlack[c] != 0 || layer->blendSourceWhite[c] != 0xFFFF ||
        layer->blendDestBlack[c] != 0 || layer->blendDestWhite[c] != 0xFFFF)
      return true;
  return false;
}

void PsdBlendLayerNormal(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect) {
  PsdRect c;
  if (!Blendable(doc, layer, rect, &c))
    return;
  const Setup s = MakeSetup(layer);
  // At full opacity the multiplication is skipped, so an opaque pixel keeps alpha 255 and reaches
  // the exact replacement below.
  const bool withOpacity = s.opacity != 255;
  ForLayerPixels(doc, layer, &c, [&](uint32_t& d, uint32_t src, int32_t x, int32_t y) {
    const int a = SourceAlpha(s, src, x, y, withOpacity);
    if (a == 0)
      return;
    // Full coverage replaces the destination exactly.
    if (a == 255 || (d >> 24) == 0) {
      d = WithAlpha(src, a);
      return;
    }
    const int r[3] = {PsdRedOf(src), PsdGreenOf(src), PsdBlueOf(src)};
    d = Mix(d, r, a, nullptr);
  });
}

void PsdBlendLayerMode(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect) {
  PsdRect c;
  if (!Blendable(doc, layer, rect, &c))
    return;
  const Setup s = MakeSetup(layer);
  ForLayerPixels(doc, layer, &c, [&](uint32_t& d, uint32_t src, int32_t x, int32_t y) {
    const int a = SourceAlpha(s, src, x, y, true);
    if (a == 0)
      return;
    const int da = int(d >> 24);
    if (s.mode == kPsdBlendDissolve) {
      // Without a noise buffer the value is 0, so each pixel with some coverage is drawn.
      const int noise = doc->dissolveNoise ? doc->dissolveNoise[int64_t(y) * doc->width + x] : 0;
      // Dissolve draws a pixel fully opaque or not at all. Over an opaque destination an alpha of
      // 127 passes for noise 0 to 127, half of the byte values.
      if (a == 255 || noise <= MixFactor(a, da))
        d = WithAlpha(src, 255);
      return;
    }
    // An empty destination has no colour to blend with, so the source colour is stored with its
    // own alpha.
    if (da == 0) {
      d = WithAlpha(src, a);
      return;
    }
    int r[3];
    BlendColour(s.mode, d, src, r);
    d = Mix(d, r, a, nullptr);
  });
}

void PsdBlendLayerNormalRanges(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect) {
  PsdRect c;
  if (!Blendable(doc, layer, rect, &c))
    return;
  const Setup s = MakeSetup(layer);
  const Ranges ranges = MakeRanges(layer);
  if (ranges.none)
    return;
  ForLayerPixels(doc, layer, &c, [&](uint32_t& d, uint32_t src, int32_t x, int32_t y) {
    const int a = SourceAlpha(s, src, x, y, true);
    // The limits are tested against the destination as the layers below left it, before this layer
    // changes the pixel.
    if (a == 0 || !InRanges(ranges, d, src))
      return;
    const int r[3] = {PsdRedOf(src), PsdGreenOf(src), PsdBlueOf(src)};
    // There is no shortcut for opaque pixels here, because a plain replacement would overwrite the
    // channels marked in keep.
    d = Mix(d, r, a, ranges.keep);
  });
}

void PsdBlendLayerModeRanges(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect) {
  PsdRect c;
  if (!Blendable(doc, layer, rect, &c))
    return;
  const Setup s = MakeSetup(layer);
  const Ranges ranges = MakeRanges(layer);
  if (ranges.none)
    return;
  ForLayerPixels(doc, layer, &c, [&](uint32_t& d, uint32_t src, int32_t x, int32_t y) {
    const int a = SourceAlpha(s, src, x, y, true);
    if (a == 0)
      return;
    const int da = int(d >> 24);
    // An empty destination takes the source ahead of the range test and without regard to keep.
    if (da == 0) {
      d = WithAlpha(src, a);
      return;
    }
    if (!InRanges(ranges, d, src))
      return;
    if (s.mode == kPsdBlendDissolve) {
      const int k = MixFactor(a, da);
      const int noise = doc->dissolveNoise ? doc->dissolveNoise[int64_t(y) * doc->width + x] : 0;
      if (k != 0 && (k == 255 || noise <= k))
        d = WithAlpha(src, 255);
      return;
    }
    int r[3];
    BlendColour(s.mode, d, src, r);
    d = Mix(d, r, a, ranges.keep);
  });
}

void PsdBlendLayer(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect) {
  // Plain means the layer's own mode is Normal and its direct group, if any, passes through. Any
  // other group mode goes to the mode routines, where MakeSetup substitutes it.
  const bool plainNormal =
      layer->blendMode == kPsdBlendNormal &&
      (!layer->group || layer->group->sectionBlendMode == kPsdBlendPassThrough);
  if (PsdNeedsBlendRanges(doc, layer)) {
    if (plainNormal)
      PsdBlendLayerNormalRanges(doc, layer, rect);
    else
      PsdBlendLayerModeRanges(doc, layer, rect);
  } else if (plainNormal) {
    PsdBlendLayerNormal(doc, layer, rect);
  } else {
    PsdBlendLayerMode(doc, layer, rect);
  }
}

bool PsdApplyAdjustmentLayer(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  // The comparison relies on the adjustment kinds lying together in the enumeration between Levels
  // and Photo Filter. Other layers return false with nothing changed.
  if (!doc || !layer || layer->kind < kPsdLayerLevels || layer->kind > kPsdLayerPhotoFilter)
    return false;
  // The buffer is created on first use and stays with the layer, so later calls reuse it. An
  // adjustment layer that already has pixels keeps its own size and position.
  if (!layer->pixels) {
    layer->pixels = static_cast<uint32_t*>(PsdMalloc(4 * int64_t(doc->width) * doc->height));
    if (!layer->pixels)
      return false;
    // The buffer covers the document from its origin.
    layer->left = layer->top = 0;
    layer->width = layer->right = doc->width;
    layer->height = layer->bottom = doc->height;
    PsdFillU32(layer->pixels, kPsdNoColor, int64_t(doc->width) * doc->height);
  }
  // The filter result goes into the layer rather than straight into the merged picture, so
  // PsdBlendLayer can then apply opacity, mask and blend mode as for an ordinary layer.
  switch (layer->kind) {
    case kPsdLayerLevels:
      return PsdApplyLevels(doc, layer, rect);
    case kPsdLayerCurves:
      return PsdApplyCurves(doc, layer, rect);
    case kPsdLayerBrightness:
      return PsdApplyBrightnessContrast(doc, layer, rect);
    case kPsdLayerColorBalance:
      return PsdApplyColorBalance(doc, layer, rect);
    case kPsdLayerHueSaturation:
      return PsdApplyHueSaturation(doc, layer, rect);
    case kPsdLayerSelectiveColor:
      return PsdApplySelectiveColor(doc, layer, rect);
    case kPsdLayerThreshold:
      return PsdApplyThreshold(doc, layer, rect);
    case kPsdLayerInvert:
      return PsdApplyInvert(doc, layer, rect);
    case kPsdLayerPosterize:
      return PsdApplyPosterize(doc, layer, rect);
    case kPsdLayerChannelMixer:
      return PsdApplyChannelMixer(doc, layer, rect);
    case kPsdLayerGradientMap:
      return PsdApplyGradientMap(doc, layer, rect);
    case kPsdLayerPhotoFilter:
      return PsdApplyPhotoFilter(doc, layer, rect);
    default:
      return false;
  }
}

// Rebuilds one rectangle of the merged picture from the lowest layer index upwards. It creates the
// noise and the merge buffer when they are missing and keeps both on the document for later calls.
PsdStatus PsdCompositeLayers(PsdDocument* doc, int x, int y, int w, int h) {
  if (!doc)
    return kPsdNoResultPlace;
  if (!doc->dissolveNoise) {
    const PsdStatus status = PsdCreateDissolveNoise(doc);
    if (status != kPsdOk)
      return status;
  }
  // The far edges are added in 64 bits and capped, so a very large width or height means up to the
  // document's edge instead of overflowing.
  const PsdRect asked = {x, y, int32_t(std::min<int64_t>(int64_t(x) + w, INT32_MAX)),
                         int32_t(std::min<int64_t>(int64_t(y) + h, INT32_MAX))};
  const PsdRect document = {0, 0, doc->width, doc->height};
  PsdRect r;
  if (!PsdRectIntersect(&asked, &document, &r))
    return kPsdOutsideDocument;
  if (!doc->mergedPixels) {
    const int64_t n = int64_t(doc->width) * doc->height;
    doc->mergedPixels = static_cast<uint32_t*>(PsdMalloc(4 * n));
    if (!doc->mergedPixels)
      return kPsdNoMemory;
    // New memory has undefined content, and the clear below covers just the requested part. The
    // fill is skipped when that part is the whole document.
    if (!PsdRectEqual(&r, &document))
      PsdFillU32(doc->mergedPixels, kPsdNoColor, n);
  }
  // Old results must go first, since layers are blended onto whatever the buffer holds.
  PsdClearCompositeRect(doc, &r);
  for (int i = 0; i < doc->layerCount; ++i) {
    PsdLayerRecord* layer = &doc->layers[i];
    if (!layer->visible || layer->opacity == 0 || AncestorHidden(layer))
      continue;
    // Must run after the lower layers are merged and before this one is blended, because its input
    // is the picture so far. The result is ignored: for ordinary layers false simply means there
    // was nothing to adjust.
    PsdApplyAdjustmentLayer(doc, layer, &r);
    PsdDrawEffectsBelow(doc, layer, &r);
    // Fill opacity 0 suppresses the layer's own pixels, while the effect calls around this block
    // still run.
    if (layer->pixels && layer->fillOpacity >= 1 && layer->width > 0 && layer->height > 0) {
      const PsdRect own = {layer->left, layer->top, int32_t(int64_t(layer->left) + layer->width),
                           int32_t(int64_t(layer->top) + layer->height)};
      PsdRect c;
      if (PsdRectIntersect(&r, &own, &c)) {
        // With a default of 0 nothing outside the mask can show, so the area shrinks to the mask's
        // rectangle. Any other default needs the full area, as SourceAlpha still lets pixels
        // through there.
        if (!layer->maskDisabled && layer->maskPixels && layer->maskDefaultColor == 0) {
          const PsdRect mask = {layer->maskLeft, layer->maskTop, layer->maskRight,
                                layer->maskBottom};
          if (!PsdRectIntersect(&c, &mask, &c))
            continue;
        }
        PsdBlendLayer(doc, layer, &c);
      }
    }
    // Runs after the blend so that these effects land on top of the layer's own pixels and beneath
    // the next layer.
    PsdDrawEffectsAbove(doc, layer, &r);
  }
  return kPsdOk;
}
