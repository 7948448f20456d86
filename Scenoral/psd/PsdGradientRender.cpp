// Gradient lookup tables and the five fill styles that paint a canvas from
// them.
#include "psd/PsdRender.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Turns a gradient's stops into a table of pixels with alpha in the top byte, then paints canvases
// by working out a table index for a pixel. The public fills check the canvas and gradient, get a
// table from MakeTable, paint, and free the table before returning. PsdGradientTable starts from
// opaque black, lays down colours and then changes alpha, and that order matters because the
// colour writes also set the alpha byte. Sloped lines, radial fills and turned diamonds use four
// entries per pixel of distance, so their fixed-point or rounded distances are scaled by 4.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Gradient tables are held to this many entries; a longer span cannot have
// its table.
constexpr int64_t kMaxTableEntries = 1 << 24;

// Stop locations run 0..4096; a location from the file outside that range
// is held to the table's ends.
int Position(int64_t location, int n) {
  // Adding 2048 rounds to the nearest entry: location 1024 with n = 10 gives 12288 / 4096 = 3. The
  // result may be n itself, which serves as an exclusive end and never as an index.
  const int64_t p = (location * n + 2048) / 4096;
  return int(std::min<int64_t>(std::max<int64_t>(p, 0), n));
}

// Percent to alpha, rounded: 50 gives 12800 / 100 = 128.
int AlphaOfOpacity(int opacity) {
  return std::min(255, std::max(0, (opacity * 255 + 50) / 100));
}

// Writes k entries running from s towards e, one channel at a time.
template <typename Write>
void Interpolate(int start, int k, int s, int e, Write write) {
  // Empty spans are legal, and leaving here also keeps the division by k below from dividing by
  // zero.
  if (k < 1)
    return;
  int64_t value = int64_t(s) * 65536;
  // The step divides by k, not k - 1, so the last entry stops one step short of e, where the next
  // span begins. From 0 to 255 over 5 entries this writes 0, 51, 102, 153 and 204.
  const int64_t step = int64_t(e - s) * 65536 / k;
  for (int i = 0; i < k; ++i, value += step)
    write(start + i, int((value + 32767) >> 16));
}

uint32_t Channel(uint32_t colour, int shift) {
  return (colour >> shift) & 0xFF;
}

uint32_t MeanColour(uint32_t a, uint32_t b) {
  uint32_t out = kOpaqueBlack;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((Channel(a, shift) + Channel(b, shift)) / 2) << shift;
  return out;
}

void InterpolateColour(uint32_t* table, int start, int k, uint32_t from, uint32_t to) {
  // The channels are ORed in one after another, so the old entries have to be cleared first.
  for (int i = start; i < start + k; ++i)
    table[i] = kOpaqueBlack;
  for (int shift = 0; shift < 24; shift += 8)
    Interpolate(start, k, int(Channel(from, shift)), int(Channel(to, shift)),
                [table, shift](int i, int v) { table[i] |= uint32_t(v & 0xFF) << shift; });
}

// Leaves the colour bits alone, which lets the opacity pass run over finished colours.
void SetAlpha(uint32_t* table, int i, int alpha) {
  table[i] = (table[i] & 0x00FFFFFFu) | uint32_t(alpha & 0xFF) << 24;
}

void InterpolateAlpha(uint32_t* table, int start, int k, int from, int to) {
  Interpolate(start, k, from, to, [table](int i, int v) { SetAlpha(table, i, v); });
}

// Midpoint split of the span p0..p1: the middle entry index. The midpoint
// is a percentage of the span; the file's value is held to 0..100.
int MidpointSplit(int p0, int p1, int midpoint) {
  // With p0 = 10, p1 = 50 and a midpoint of 25 the split is 10 + 1050 / 100 = 20. A midpoint of 0
  // or 100 makes one half empty, which Interpolate accepts.
  const int percent = std::min(100, std::max(0, midpoint));
  return p0 + int((int64_t(percent) * (p1 - p0) + 50) / 100);
}

// Covers the table in three parts: flat before the first stop, blended between neighbouring stops,
// flat after the last. Without stops the table stays as it was.
void ColourPass(const PsdGradient* g, uint32_t* table, int n) {
  const int count = g->colorStops ? g->colorStopCount : 0;
  if (count < 1)
    return;
  const PsdColorStop* stops = g->colorStops;
  if (stops[0].location > 0)
    std::fill(table, table + Position(stops[0].location, n), stops[0].color);
  for (int i = 0; i + 1 < count; ++i) {
    const int p0 = Position(stops[i].location, n), p1 = Position(stops[i + 1].location, n);
    const uint32_t c0 = stops[i].color, c1 = stops[i + 1].color;
    // Two stops at one place leave no span between them, which gives a hard edge. Stops that run
    // backwards are passed over in the same way.
    if (p1 <= p0)
      continue;
    if (c0 == c1) {
      std::fill(table + p0, table + p1, c0);
    } else if (stops[i + 1].midpoint == 50) {
      // The midpoint of a span is stored on its right-hand stop. At 50 a single run is enough.
      InterpolateColour(table, p0, p1 - p0, c0, c1);
    } else {
      const int pm = MidpointSplit(p0, p1, stops[i + 1].midpoint);
      // The mean colour falls on the split. For 0 to 255 over 100 entries with a midpoint of 25,
      // the first 25 entries run from 0 to 127 and the other 75 from 127 to 255.
      const uint32_t middle = MeanColour(c0, c1);
      InterpolateColour(table, p0, pm - p0, c0, middle);
      InterpolateColour(table, pm, p1 - pm, middle, c1);
    }
  }
  const PsdColorStop& last = stops[count - 1];
  if (last.location < 4096)
    std::fill(table + Position(last.location, n), table + n, last.color);
}

// Mirrors ColourPass but writes alpha only. Parts at 100 percent are skipped and keep the alpha
// that the colour pass left there.
void OpacityPass(const PsdGradient* g, uint32_t* table, int n) {
  const int count = g->transparencyStops ? g->transparencyStopCount : 0;
  if (count < 1)
    return;
  const PsdTransparencyStop* stops = g->transparencyStops;
  if (stops[0].location > 0 && stops[0].opacity != 100)
    for (int i = 0; i < Position(stops[0].location, n); ++i)
      SetAlpha(table, i, AlphaOfOpacity(stops[0].opacity));
  for (int j = 0; j + 1 < count; ++j) {
    const int o0 = stops[j].opacity, o1 = stops[j + 1].opacity;
    const int p0 = Position(stops[j].location, n), p1 = Position(stops[j + 1].location, n);
    if ((o0 == 100 && o1 == 100) || p1 <= p0)
      continue;
    const int a0 = AlphaOfOpacity(o0), a1 = AlphaOfOpacity(o1);
    if (o0 == o1) {
      for (int i = p0; i < p1; ++i)
        SetAlpha(table, i, a0);
    } else if (stops[j + 1].midpoint == 50) {
      InterpolateAlpha(table, p0, p1 - p0, a0, a1);
    } else {
      const int pm = MidpointSplit(p0, p1, stops[j + 1].midpoint);
      // The mean is taken of the alphas, not the percentages: 255 and 128 give 191.
      const int middle = (a0 + a1) / 2;
      InterpolateAlpha(table, p0, pm - p0, a0, middle);
      InterpolateAlpha(table, pm, p1 - pm, middle, a1);
    }
  }
  const PsdTransparencyStop& last = stops[count - 1];
  if (last.location < 4096 && last.opacity != 100)
    for (int i = Position(last.location, n); i < n; ++i)
      SetAlpha(table, i, AlphaOfOpacity(last.opacity));
}

enum Style { kLinear, kReflected };

// A table of n entries (at least one, so that a span or radius of 0 still
// draws the gradient's start), owned by the caller.
uint32_t* MakeTable(const PsdGradient* g, int n, uint8_t reverse, Style style = kLinear) {
  n = std::max(n, 1);
  uint32_t* table = static_cast<uint32_t*>(PsdMalloc(4 * int64_t(n)));
  if (!table)
    return nullptr;
  // The linear table is the gradient once. The reflected one holds it twice, mirrored about the
  // middle.
  if (style == kLinear) {
    PsdGradientTable(g, table, n, reverse);
    return table;
  }
  // The first half is flipped so that both halves begin the gradient at the middle. An odd n gives
  // the extra entry to the second half, so 5 splits into 2 and 3. The flip by 1 - reverse expects
  // reverse to be 0 or 1.
  const int first = n / 2;
  if (first > 0)
    PsdGradientTable(g, table, first, uint8_t(1 - reverse));
  PsdGradientTable(g, table + first, n - first, reverse);
  return table;
}

uint32_t* Row(PsdImage* image, int y) {
  return image->pixels + int64_t(y) * image->width;
}

// Drops points outside the canvas. The coordinates are 64-bit so that a mirrored point such as 2 *
// cx - x cannot wrap back onto it.
void Put(PsdImage* image, int64_t x, int64_t y, uint32_t value) {
  if (x >= 0 && y >= 0 && x < image->width && y < image->height)
    Row(image, int(y))[x] = value;
}

// The % operator keeps the sign of a negative value, hence the second step: -30 becomes 330.
int Wrap360(int64_t v) {
  return int(((v % 360) + 360) % 360);
}

// Calls f(i) for every i in [lo, hi] that lies on [0, size) or whose mirror
// 2c - i does, so that a centre far off the canvas costs nothing.
template <typename F>
void ForMirrored(int64_t lo, int64_t hi, int64_t c, int64_t size, F f) {
  // The first range holds the i on the canvas, the second those whose mirror is on it. With c =
  // 10, size = 100 and i from -79 to 9, the first is 0..9 and the second -79..9; the second loop
  // leaves out the overlap, so f sees each i once.
  const int64_t aLo = std::max<int64_t>(lo, 0), aHi = std::min<int64_t>(hi, size - 1);
  const int64_t bLo = std::max<int64_t>(lo, 2 * c - (size - 1)), bHi = std::min<int64_t>(hi, 2 * c);
  for (int64_t i = aLo; i <= aHi; ++i)
    f(i);
  for (int64_t i = bLo; i <= bHi; ++i)
    if (i < aLo || i > aHi)
      f(i);
}

PsdStatus FillAlongAxis(PsdImage* image, const PsdGradient* gradient, uint8_t reverse, Style style,
                        int first, int second, bool vertical) {
  // Widened first, because the difference of two ints can overflow an int.
  const int64_t span = std::abs(int64_t(second) - first);
  if (span > kMaxTableEntries)
    return kPsdNoMemory;
  const int n = int(span);
  if (second < first) {
    // The lookup below needs first <= second. A linear gradient is flipped to make up for the
    // swap, while a reflected one is symmetric about its middle and is left as it is.
    std::swap(first, second);
    if (style == kLinear)
      reverse = uint8_t(1 - reverse);
  }
  uint32_t* table = MakeTable(gradient, n, reverse, style);
  if (!table)
    return kPsdNoMemory;
  const int last = std::max(n, 1) - 1;
  // Positions before the span take the first entry and those from second on the last. A span of 10
  // to 14 maps 10..13 to entries 0..3.
  auto entry = [&](int v) {
    return v < first ? table[0] : (v < second ? table[std::min(v - first, last)] : table[last]);
  };
  if (vertical) {
    for (int y = 0; y < image->height; ++y)
      std::fill(Row(image, y), Row(image, y) + image->width, entry(y));
  } else {
    // The colour depends on x alone, so the first row is worked out once and copied to the others.
    for (int x = 0; x < image->width; ++x)
      Row(image, 0)[x] = entry(x);
    for (int y = 1; y < image->height; ++y)
      std::copy(Row(image, 0), Row(image, 0) + image->width, Row(image, y));
  }
  PsdFree(table);
  return kPsdOk;
}

// Lines along an axis need only one index per row or column. Others project each pixel onto the
// line from (x0, y0) to (x1, y1). Two equal points take the first branch and give a table of one
// entry.
PsdStatus FillLinearStyle(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                          Style style, int x0, int y0, int x1, int y1) {
  if (!image || !image->pixels || !gradient)
    return kPsdImageMissing;
  if (x0 == x1)
    return FillAlongAxis(image, gradient, reverse, style, y0, y1, true);
  if (y0 == y1)
    return FillAlongAxis(image, gradient, reverse, style, x0, x1, false);
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const float root = PsdFastSqrt(float(double(dx) * dx + double(dy) * dy) + 0.5f);
  // The table has four entries per unit of length, hence the quarter limit. The negated test also
  // refuses a root that is not a number.
  if (!(root < kMaxTableEntries / 4))
    return kPsdNoMemory;
  const int len = std::max(1, int(root));
  const int n = 4 * len;
  uint32_t* table = MakeTable(gradient, n, reverse, style);
  if (!table)
    return kPsdNoMemory;
  // The line's direction as 16.16 fractions of its length. For dx = 30, dy = 40 and len = 50 they
  // are about 0.6 and 0.8.
  const uint32_t sx = uint32_t(int32_t(dx * 65536 / len)), sy = uint32_t(int32_t(dy * 65536 / len));
  // Index of pixel (0, 0), measured from (x0, y0). In the same example, (x1, y1) comes out near 4
  // * (18 + 32) = 200, one past the end, and is clamped to 199. The sums are unsigned because
  // signed overflow would be undefined.
  uint32_t rowStart = 0u - 4u * (sy * uint32_t(y0) + sx * uint32_t(x0));
  for (int y = 0; y < image->height; ++y, rowStart += 4u * sy) {
    uint32_t value = rowStart;
    uint32_t* row = Row(image, y);
    for (int x = 0; x < image->width; ++x, value += 4u * sx) {
      // Read as signed, so pixels before the start go negative and are clamped to entry 0.
      const int index = (int32_t(value) + int64_t(32767)) >> 16;
      row[x] = table[std::min(std::max(index, 0), n - 1)];
    }
  }
  PsdFree(table);
  return kPsdOk;
}

}  // namespace

void PsdGradientTable(const PsdGradient* gradient, uint32_t* table, int n, uint8_t reverse) {
  if (!table || n < 1)
    return;
  std::fill(table, table + n, kOpaqueBlack);
  if (!gradient)
    return;
  ColourPass(gradient, table, n);
  OpacityPass(gradient, table, n);
  // Flipping the finished table turns colours, alphas and midpoints round together.
  if (reverse == 1)
    std::reverse(table, table + n);
}

PsdStatus PsdFillLinearGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                                int x0, int y0, int x1, int y1) {
  return FillLinearStyle(image, gradient, reverse, kLinear, x0, y0, x1, y1);
}

// With reverse at 0 the gradient starts in the middle of the line and ends at both of its end
// points.
PsdStatus PsdFillReflectedGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                                   int x0, int y0, int x1, int y1) {
  return FillLinearStyle(image, gradient, reverse, kReflected, x0, y0, x1, y1);
}

// Works out distances for the quarter above and to the left of the centre and mirrors them into
// the other three. The centre row and column are painted apart, and what lies outside the circle's
// box takes the last entry.
PsdStatus PsdFillRadialGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                                int cx, int cy, int radius) {
  if (!image || !image->pixels || !gradient)
    return kPsdImageMissing;
  const int64_t r = std::max(radius, 0);
  const int n = int(std::min<int64_t>(std::max<int64_t>(4 * r, 1), kMaxTableEntries));
  uint32_t* table = MakeTable(gradient, n, reverse);
  if (!table)
    return kPsdNoMemory;
  const uint32_t last = table[n - 1];
  const int64_t w = image->width, h = image->height;
  int64_t left = cx > r ? cx - r : 0, top = cy > r ? cy - r : 0;
  int64_t right = std::min<int64_t>(cx + r, w), bottom = std::min<int64_t>(cy + r, h);
  // The box is made symmetric about the centre, following the side with more canvas, so the
  // mirrored loops reach that far edge. With w = 100, cx = 30 and r = 50, right is 80 and left
  // becomes -20.
  if (cx >= w / 2)
    right = 2 * int64_t(cx) - left;
  else
    left = 2 * int64_t(cx) - right;
  if (cy >= h / 2)
    bottom = 2 * int64_t(cy) - top;
  else
    top = 2 * int64_t(cy) - bottom;
  for (int64_t y = 0; y < h; ++y) {
    uint32_t* row = Row(image, int(y));
    if (y <= top || y >= bottom) {
      std::fill(row, row + w, last);
      continue;
    }
    std::fill(row, row + std::min(std::max<int64_t>(left + 1, 0), w), last);
    if (right < w)
      std::fill(row + std::max<int64_t>(right, 0), row + w, last);
  }
  auto index = [n](int64_t distance) { return std::min<int64_t>(4 * distance, n - 1); };
  // On the axes the distance is a plain difference and needs no root. The quarter loops stop at cx
  // - 1 and cy - 1, so without these two passes the cross would stay unpainted.
  if (cx >= 0 && cx < w)
    for (int64_t y = std::max<int64_t>(top + 1, 0); y < std::min(bottom, h); ++y)
      Row(image, int(y))[cx] = table[index(std::abs(y - cy))];
  if (cy >= 0 && cy < h)
    for (int64_t x = std::max<int64_t>(left + 1, 0); x < std::min(right, w); ++x)
      Row(image, cy)[x] = table[index(std::abs(x - cx))];
  ForMirrored(top + 1, int64_t(cy) - 1, cy, h, [&](int64_t y) {
    ForMirrored(left + 1, int64_t(cx) - 1, cx, w, [&](int64_t x) {
      const float ex = float(cx - x), ey = float(cy - y);
      // Offsets 3 and 4 give 5 * 4 = 20. The box corners lie beyond the radius and are held to the
      // last entry.
      const int64_t i =
          std::min<int64_t>(int64_t(PsdFastSqrt(ex * ex + ey * ey) * 4 + 0.5f), n - 1);
      const uint32_t v = table[i];
      Put(image, x, y, v);
      Put(image, 2 * int64_t(cx) - x, y, v);
      Put(image, x, 2 * int64_t(cy) - y, v);
      Put(image, 2 * int64_t(cx) - x, 2 * int64_t(cy) - y, v);
    });
  });
  PsdFree(table);
  return kPsdOk;
}

PsdStatus PsdFillAngleGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                               int cx, int cy, int angle) {
  if (!image || !image->pixels || !gradient)
    return kPsdImageMissing;
  // One entry per degree. The indices below grow counterclockwise from the right, so the table is
  // built flipped to make an unreversed gradient run clockwise.
  uint32_t* table = MakeTable(gradient, 360, uint8_t(1 - reverse));
  if (!table)
    return kPsdNoMemory;
  const int64_t w = image->width, h = image->height;
  // Pixels no step below reaches (a centre off the canvas) take entry 0.
  PsdImageFill(image, table[0]);
  // The four axis directions are exact: up is 90, left 180, down 270 and right 0, each less angle.
  // A full turn is added before wrapping.
  if (cx >= 0 && cx < w) {
    for (int64_t y = 0; y < std::min<int64_t>(cy, h); ++y)
      Row(image, int(y))[cx] = table[Wrap360(450 - int64_t(angle))];
    for (int64_t y = std::max<int64_t>(int64_t(cy) + 1, 0); y < h; ++y)
      Row(image, int(y))[cx] = table[Wrap360(630 - int64_t(angle))];
  }
  if (cy >= 0 && cy < h) {
    for (int64_t x = 0; x < std::min<int64_t>(cx, w); ++x)
      Row(image, cy)[x] = table[Wrap360(540 - int64_t(angle))];
    for (int64_t x = std::max<int64_t>(int64_t(cx) + 1, 0); x < w; ++x)
      Row(image, cy)[x] = table[Wrap360(360 - int64_t(angle))];
  }
  Put(image, cx, cy, table[0]);
  // When the centre is in the first half, the loop starts at negative rows whose mirrors reach the
  // bottom edge.
  const int64_t y0 = cy < h / 2 ? 2 * int64_t(cy) - h : 0;
  const int64_t x0 = cx < w / 2 ? 2 * int64_t(cx) - w : 0;
  ForMirrored(y0, int64_t(cy) - 1, cy, h, [&](int64_t y) {
    ForMirrored(x0, int64_t(cx) - 1, cx, w, [&](int64_t x) {
      const int64_t ex = cx - x, ey = cy - y;
      // Approximates the arctangent by a straight line in each 45-degree half. For ex = 10 and ey
      // = 5, a is 230 / 10 = 23. Both offsets are at least 1 here, so neither division is by zero.
      int64_t a = ex < ey ? 90 - (ex * 45 + ey / 2) / ey : (ey * 45 + ex / 2) / ex;
      a = std::min<int64_t>(std::max<int64_t>(a, 1), 89);
      // The pixel lies at 180 - a and its mirrors at 180 + a, 360 - a and a. With a = 23 and angle
      // 0 the entries are 157, 203, 337 and 23.
      const int t = Wrap360(180 - a - angle);
      Put(image, x, y, table[t]);
      Put(image, x, 2 * int64_t(cy) - y, table[Wrap360(t + 2 * a)]);
      Put(image, 2 * int64_t(cx) - x, 2 * int64_t(cy) - y, table[Wrap360(t + 180)]);
      Put(image, 2 * int64_t(cx) - x, y, table[Wrap360(t + 180 + 2 * a)]);
    });
  });
  PsdFree(table);
  return kPsdOk;
}

PsdStatus PsdFillDiamondGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                                 int cx, int cy, int radius, int angle) {
  if (!image || !image->pixels || !gradient)
    return kPsdImageMissing;
  const int64_t r = std::min<int64_t>(std::max(radius, 1), 1 << 22);
  // A diamond looks the same after a quarter turn, so only the remainder by 90 matters.
  const int a = Wrap360(int64_t(angle) + 360) % 90;
  const int n = int(a == 0 ? r : 4 * r);
  uint32_t* table = MakeTable(gradient, n, reverse);
  if (!table)
    return kPsdNoMemory;
  int64_t c = 0, s = 0;
  if (a != 0) {
    // Stands in for cosine and sine: the pair is taken along a square's edge and then scaled to
    // length 1. At 30 degrees it gives about 0.83 and 0.55.
    const float u = a < 46 ? 1.0f : (90 - a) / 45.0f;
    const float v = a < 46 ? a / 45.0f : 1.0f;
    const float l = PsdFastSqrt(u * u + v * v);
    c = PsdF16FromFloat(u / l);
    s = PsdF16FromFloat(v / l);
  }
  for (int y = 0; y < image->height; ++y) {
    uint32_t* row = Row(image, y);
    const int64_t Y = int64_t(y) - cy;
    for (int x = 0; x < image->width; ++x) {
      const int64_t X = int64_t(x) - cx;
      int64_t index;
      if (a == 0) {
        index = std::abs(X) + std::abs(Y);
      } else {
        // Sum of the absolute offsets along the turned axes, in quarter pixels. The max of a value
        // and its negative is its absolute value.
        const int64_t d = 4 * (std::abs(X * s + Y * c) + std::max(-X * c + Y * s, X * c - Y * s));
        index = (d + 32767) >> 16;
      }
      row[x] = table[std::min<int64_t>(index, n - 1)];
    }
  }
  PsdFree(table);
  return kPsdOk;
}
