// Integer colour models, rectangles and the pixel loops of adjustment layers.
#include "psd/PsdRender.h"

#include <algorithm>

namespace {

int Clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Piecewise ramp over hue degrees 0 to 359: up from m1 to m2 until 60, level until 180, down until
// 240, then m1. With m1 0 and m2 255, t = 30 and t = 210 both give 127. PsdHslToRgb reads it three
// times, 120 degrees apart.
int HslChannel(int t, int m1, int m2) {
  if (t < 60)
    return m1 + (m2 - m1) * t / 60;
  if (t < 180)
    return m2;
  if (t < 240)
    return m1 + (m2 - m1) * (240 - t) / 60;
  return m1;
}

// The part of rect that lies on the document and on the layer's own buffer.
// Adjustment layers normally own a document-sized buffer at the origin; one
// that came with pixels of its own is written only inside them.
bool AdjustmentArea(const PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect,
                    PsdRect* out) {
  if (!doc || !layer || !rect || !doc->mergedPixels || !layer->pixels || layer->width < 1 ||
      layer->height < 1)
    return false;
  const PsdRect document = {0, 0, doc->width, doc->height};
  const PsdRect own = {layer->left, layer->top, int32_t(int64_t(layer->left) + layer->width),
                       int32_t(int64_t(layer->top) + layer->height)};
  // The second call uses out as input and output, which works because PsdRectIntersect builds its
  // result before storing it. On false, out may still have been overwritten.
  return PsdRectIntersect(rect, &document, out) && PsdRectIntersect(out, &own, out);
}

// Calls f(source, &destination) for every pixel of the area.
template <typename F>
void ForEachAdjusted(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect, F f) {
  PsdRect area;
  if (!AdjustmentArea(doc, layer, rect, &area))
    return;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    // The source is the merged picture, indexed by document coordinates. The destination is
    // indexed relative to the layer's corner, so with layer->left 10 and area.left 12 writing
    // starts in column 2.
    const uint32_t* src = doc->mergedPixels + int64_t(y) * doc->width + area.left;
    uint32_t* dst =
        layer->pixels + int64_t(y - layer->top) * layer->width + (area.left - layer->left);
    for (int32_t x = area.left; x < area.right; ++x)
      f(*src++, dst++);
  }
}

}  // namespace

// Hue comes out as 0 to 359, saturation and lightness as 0 to 255. Integer rounding shows at the
// edges: pure red gives hue 0, lightness 128 and saturation 255 * 255 / 256 = 254.
void PsdRgbToHsl(int r, int g, int b, int* hue, int* saturation, int* lightness) {
  const int max = std::max(r, std::max(g, b));
  const int min = std::min(r, std::min(g, b));
  const int l = (max + min + 1) >> 1;
  *lightness = l;
  // Greys have no hue, and leaving here keeps delta, the divisor below, from being zero.
  if (max == min) {
    *hue = 0;
    *saturation = 0;
    return;
  }
  const int delta = max - min;
  *saturation = l < 128 ? delta * 255 / (max + min) : delta * 255 / (511 - max - min);
  // The largest channel picks the sector around 0, 120 or 240 degrees, with red winning ties. The
  // red sector can go negative, which the final wrap repairs: (255, 0, 128) gives -30 and so 330.
  int h;
  if (r == max)
    h = (g - b) * 60 / delta;
  else if (g != max)
    h = (r - g) * 60 / delta + 240;
  else
    h = (b - r) * 60 / delta + 120;
  *hue = (h + 360) % 360;
}

// Lightness 255 with some saturation reaches 256 in the formulas; the
// channels are held to a byte.
void PsdHslToRgb(int hue, int saturation, int lightness, int* r, int* g, int* b) {
  if (saturation == 0) {
    *r = *g = *b = lightness;
    return;
  }
  // Brings any hue, negative ones included, into 0 to 359, so -30 becomes 330.
  hue = (hue % 360 + 360) % 360;
  // m2 and m1 are the highest and lowest channel values, placed evenly around lightness. Hue 0,
  // saturation 254, lightness 128 gives ls 127, m2 255 and m1 1, so pure red comes back from
  // PsdRgbToHsl as (255, 1, 1). The offsets 480, 360 and 240 mean +120, 0 and -120 degrees, kept
  // positive for the remainder.
  const int ls = (lightness * saturation) >> 8;
  const int m2 = lightness < 128 ? lightness + ls : lightness + saturation - ls;
  const int m1 = 2 * lightness - m2;
  *r = Clamp255(HslChannel((hue + 480) % 360, m1, m2));
  *g = Clamp255(HslChannel((hue + 360) % 360, m1, m2));
  *b = Clamp255(HslChannel((hue + 240) % 360, m1, m2));
}

// Uses the same rounding as PsdRgbToHsl, so both report the same lightness for a colour.
int PsdLightness(int r, int g, int b) {
  const int max = std::max(r, std::max(g, b));
  const int min = std::min(r, std::min(g, b));
  return (max + min + 1) >> 1;
}

// Black is the smallest ink complement, and the other inks are rescaled to what remains. (100, 50,
// 0) has complements 155, 205 and 255, giving k 155, c 0, m 127 and y 255.
void PsdRgbToCmyk(int r, int g, int b, int* c, int* m, int* y, int* k) {
  const int c0 = 255 - r, m0 = 255 - g, y0 = 255 - b;
  *k = std::min(c0, std::min(m0, y0));
  // Pure black would make the divisor 255 - k zero.
  if (*k >= 255) {
    *c = *m = *y = 0;
    return;
  }
  *c = (c0 - *k) * 255 / (255 - *k);
  *m = (m0 - *k) * 255 / (255 - *k);
  *y = (y0 - *k) * 255 / (255 - *k);
}

// Fixed point with 8 fraction bits. No ink gives 65535 >> 8 = 255, full black gives 0, and a full
// colour ink without black leaves 1.
void PsdCmykToRgb(int c, int m, int y, int k, int* r, int* g, int* b) {
  *r = (65535 - (c * (255 - k) + (k << 8))) >> 8;
  *g = (65535 - (m * (255 - k) + (k << 8))) >> 8;
  *b = (65535 - (y * (255 - k) + (k << 8))) >> 8;
}

// Inks are fractions from 0 to 1. The conversion truncates, so half an ink without black gives
// 127; the clamp catches inks outside that range.
uint32_t PsdCmykToArgb(int alpha, double c, double m, double y, double k) {
  const int r = int((1.0 - (c * (1.0 - k) + k)) * 255.0);
  const int g = int((1.0 - (m * (1.0 - k) + k)) * 255.0);
  const int b = int((1.0 - (y * (1.0 - k) + k)) * 255.0);
  return PsdPackArgb(alpha, Clamp255(r), Clamp255(g), Clamp255(b));
}

uint32_t PsdXyzToOpaqueArgb(double x, double y, double z) {
  return PsdXyzToArgb(255, x, y, z);
}

void PsdRectSet(PsdRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}

void PsdRectCopy(PsdRect* dst, const PsdRect* src) {
  *dst = *src;
}

int32_t PsdRectWidth(const PsdRect* r) {
  return r->right - r->left;
}

int32_t PsdRectHeight(const PsdRect* r) {
  return r->bottom - r->top;
}

bool PsdRectEqual(const PsdRect* a, const PsdRect* b) {
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Inverted rectangles count as empty too, which is how PsdRectIntersect recognises inputs that do
// not overlap.
bool PsdRectIsEmpty(const PsdRect* r) {
  return r->right <= r->left || r->bottom <= r->top;
}

// Right and bottom are exclusive: a rectangle from 0 to 10 contains 9 but not 10.
bool PsdRectContains(const PsdRect* r, int32_t x, int32_t y) {
  return r->left <= x && x < r->right && r->top <= y && y < r->bottom;
}

// The result is built in a local first, so out may be the same object as a or b. Without overlap
// out still receives the empty or inverted rectangle.
bool PsdRectIntersect(const PsdRect* a, const PsdRect* b, PsdRect* out) {
  const PsdRect r = {std::max(a->left, b->left), std::max(a->top, b->top),
                     std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  *out = r;
  return !PsdRectIsEmpty(out);
}

void PsdRectOffset(PsdRect* r, int32_t dx, int32_t dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

void PsdRectInflate(PsdRect* r, int32_t dx, int32_t dy) {
  if (r->left - dx > r->right + dx)
    dx = PsdRectWidth(r) / 2;
  if (r->top - dy > r->bottom + dy)
    dy = PsdRectHeight(r) / 2;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
}

// Finds the strip between two rectangles that differ in one edge. Bottoms of 10 and 14 with the
// other edges equal give the strip from 10 to 14. Equal rectangles return true with an empty
// strip; when more than one edge differs the result is false and out is left alone.
bool PsdRectDifference(const PsdRect* a, const PsdRect* b, PsdRect* out) {
  if (a->left == b->left && a->right == b->right) {
    if (a->top == b->top) {
      PsdRectSet(out, a->left, std::min(a->bottom, b->bottom), a->right,
                 std::max(a->bottom, b->bottom));
      return true;
    }
    if (a->bottom == b->bottom) {
      PsdRectSet(out, a->left, std::min(a->top, b->top), a->right, std::max(a->top, b->top));
      return true;
    }
    return false;
  }
  if (a->top != b->top || a->bottom != b->bottom)
    return false;
  if (a->left != b->left) {
    if (a->right != b->right)
      return false;
    PsdRectSet(out, std::min(a->left, b->left), a->top, std::max(a->left, b->left), a->bottom);
    return true;
  }
  PsdRectSet(out, std::min(a->right, b->right), a->top, std::max(a->right, b->right), a->bottom);
  return true;
}

// The table is indexed by channel values, so it needs 256 entries. Alpha is taken from the merged
// picture.
void PsdApplyLut(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect,
                 const uint8_t* table) {
  ForEachAdjusted(doc, layer, rect, [table](uint32_t s, uint32_t* d) {
    *d = (s & 0xFF000000u) | uint32_t(table[PsdRedOf(s)]) << 16 |
         uint32_t(table[PsdGreenOf(s)]) << 8 | table[PsdBlueOf(s)];
  });
}

void PsdApplyChannelLuts(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect,
                         const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                         int preserveLuminosity) {
  ForEachAdjusted(doc, layer, rect, [=](uint32_t s, uint32_t* d) {
    int r = red[PsdRedOf(s)], g = green[PsdGreenOf(s)], b = blue[PsdBlueOf(s)];
    if (preserveLuminosity == 1) {
      // Scales the mapped colour back to the source lightness. A mapped (200, 100, 0) has
      // lightness 100; with source lightness 50 it becomes (100, 50, 0). With 200, red would reach
      // 400, hence the clamp.
      const int l0 = PsdLightness(PsdRedOf(s), PsdGreenOf(s), PsdBlueOf(s));
      const int l1 = PsdLightness(r, g, b);
      // A table colour of lightness 0 is black, and stays black.
      r = l1 ? Clamp255(r * l0 / l1) : 0;
      g = l1 ? Clamp255(g * l0 / l1) : 0;
      b = l1 ? Clamp255(b * l0 / l1) : 0;
    }
    *d = (s & 0xFF000000u) | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
  });
}

void PsdApplyGrayLut(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect,
                     const uint8_t* table) {
  ForEachAdjusted(doc, layer, rect, [table](uint32_t s, uint32_t* d) {
    // The weights add up to 256, so white gives exactly index 255 and the index stays inside a
    // 256-entry table.
    const uint32_t g = table[(PsdRedOf(s) * 77 + PsdGreenOf(s) * 151 + PsdBlueOf(s) * 28) >> 8];
    *d = (s & 0xFF000000u) | g << 16 | g << 8 | g;
  });
}

void PsdApplyPixelFunction(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect,
                           PsdPixelFunction function, const void* param) {
  ForEachAdjusted(doc, layer, rect, [=](uint32_t s, uint32_t* d) {
    int r = PsdRedOf(s), g = PsdGreenOf(s), b = PsdBlueOf(s);
    // The callback edits the three values in place and may leave them outside a byte, since they
    // are clamped before packing.
    function(param, &r, &g, &b);
    *d = (s & 0xFF000000u) | uint32_t(Clamp255(r)) << 16 | uint32_t(Clamp255(g)) << 8 |
         uint32_t(Clamp255(b));
  });
}

// Sets the flag without recomputing any pixels. A missing layer and a normal layer are told apart
// by their return codes.
int PsdMarkAdjustmentChanged(PsdLayerRecord* layer) {
  if (!layer)
    return kPsdNoLayer;
  if (layer->kind == kPsdLayerNormal)
    return kPsdNotAdjustment;
  layer->adjustmentChanged = 1;
  return kPsdOk;
}
