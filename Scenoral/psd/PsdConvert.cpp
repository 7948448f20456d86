// Channel planes and colour records to 32-bit ARGB.
#include "psd/PsdReader.h"

#include <cmath>

namespace {

// Turns decoded channel planes into ARGB pixels, and single colour records into ARGB words. The
// entry points for composite, pattern and layer work out where each channel's samples lie in
// doc->scratchPlanes, then meet in ConvertPixels, which runs a packed-bit loop or one of the
// ConvertSamples loops. Composite and pattern find their planes by position through
// ConvertCounted, while a layer finds them by channel id. The scratch planes must be filled, and
// the output buffer allocated, before an entry point is called.
enum ColorMode : uint32_t {
  kBitmap = 0,
  kGrayscale = 1,
  kIndexed = 2,
  kRgb = 3,
  kCmyk = 4,
  kMultichannel = 7,
  kDuotone = 8,
  kLab = 9
};

// Truncates rather than rounds, so 254.9 gives 254. Both range tests come before the cast because
// converting an out-of-range double to int is undefined.
int Clamp255(double v) {
  if (!(v > 0.0))
    return 0;  // NaN included
  if (v > 255.0)
    return 255;
  return int(v);
}

// Gate for the mode and depth pairs that have a loop; both routes to ConvertPixels pass it first.
// A 16-bit indexed image, for example, is refused.
bool HasMember(uint32_t mode, int depth) {
  switch (mode) {
    case kBitmap:
      return depth == 1;
    case kGrayscale:
    case kDuotone:
    case kRgb:
    case kCmyk:
    case kLab:
      return depth == 8 || depth == 16;
    case kIndexed:
    case kMultichannel:
      return depth == 8;
    default:
      return false;
  }
}

// Multichannel counts three because its fourth plane is optional and travels as Planes::ink. The
// default covers the single-plane modes.
int ColorChannels(uint32_t mode) {
  switch (mode) {
    case kRgb:
    case kMultichannel:
    case kLab:
      return 3;
    case kCmyk:
      return 4;
    default:
      return 1;
  }
}

// Where one item's samples are. 'ink' is the multichannel black plane.
struct Planes {
  // Entries past the mode's colour count stay null, so a loop may dereference only the planes its
  // own mode has.
  const uint8_t* color[4] = {nullptr, nullptr, nullptr, nullptr};
  // Null means opaque: the loops then use 255.
  const uint8_t* alpha = nullptr;
  const uint8_t* ink = nullptr;
};

struct Palette {
  // May be null only while count is 0, since the index test then fails before the table is read.
  const uint32_t* colors = nullptr;
  int count = 0;
  // A sample is 0 to 255, so -1 matches none and no entry is transparent.
  int transparent = -1;
};

// One loop per mode, the sample step fixed at compile time: the converters
// run over every pixel of every layer.
template <int Step>
void ConvertSamples(uint32_t mode, const Planes& p, const Palette& palette, int64_t total,
                    uint32_t* out) {
  const uint8_t* c0 = p.color[0];
  const uint8_t* c1 = p.color[1];
  const uint8_t* c2 = p.color[2];
  const uint8_t* c3 = p.color[3];
  const uint8_t* a = p.alpha;
  const uint8_t* k = p.ink;
  switch (mode) {
    case kGrayscale:
    case kDuotone:
      // With g = 0x40 and no alpha plane the pixel is 0xFF404040. Duotone takes the same path and
      // comes out as plain gray.
      for (int64_t i = 0, s = 0; i < total; ++i, s += Step) {
        const uint32_t g = c0[s];
        out[i] = uint32_t(a ? a[s] : 255) << 24 | g << 16 | g << 8 | g;
      }
      break;
    case kIndexed:
      for (int64_t i = 0, s = 0; i < total; ++i, s += Step) {
        const int index = c0[s];
        // The count test stands first, so an index past the palette never reaches the table; it
        // gives kPsdNoColor, as the transparent index does.
        out[i] = index < palette.count && index != palette.transparent ? palette.colors[index]
                                                                       : kPsdNoColor;
      }
      break;
    case kRgb:
      // The alpha test sits outside the loops, so it is made once and not for each pixel.
      if (a) {
        for (int64_t i = 0, s = 0; i < total; ++i, s += Step)
          out[i] = uint32_t(a[s]) << 24 | uint32_t(c0[s]) << 16 | uint32_t(c1[s]) << 8 | c2[s];
      } else {
        for (int64_t i = 0, s = 0; i < total; ++i, s += Step)
          out[i] = 0xFF000000u | uint32_t(c0[s]) << 16 | uint32_t(c1[s]) << 8 | c2[s];
      }
      break;
    case kCmyk:
      // Samples are stored inverted, 255 meaning no ink, while PsdInkToArgb expects 255 as full
      // ink; hence the subtractions.
      for (int64_t i = 0, s = 0; i < total; ++i, s += Step)
        out[i] = PsdInkToArgb(255 - c0[s], 255 - c1[s], 255 - c2[s], 255 - c3[s], a ? a[s] : 255);
      break;
    case kMultichannel:
      // A missing black plane counts as no black ink, and the result is opaque whatever the planes
      // hold.
      for (int64_t i = 0, s = 0; i < total; ++i, s += Step)
        out[i] = PsdInkToOpaqueArgb(255 - c0[s], 255 - c1[s], 255 - c2[s], k ? 255 - k[s] : 0);
      break;
    case kLab:
      // Lightness is scaled from a byte towards 0..100: 128 gives 50 and 255 gives 99. The two
      // colour axes are stored with an offset of 128, so sample 128 is neutral.
      for (int64_t i = 0, s = 0; i < total; ++i, s += Step)
        out[i] = PsdLabToArgb(a ? a[s] : 255, c0[s] * 100 >> 8, c1[s] - 128, c2[s] - 128);
      break;
    default:
      PsdFillU32(out, kPsdNoColor, total);
      break;
  }
}

// Converts width x height pixels; at depth 16 each sample's high byte counts.
void ConvertPixels(uint32_t mode, int depth, const Planes& p, const Palette& palette, int64_t width,
                   int64_t height, uint32_t* out) {
  // Bitmap samples are packed eight to a byte, which the byte-stepping loops cannot address.
  if (mode == kBitmap) {
    // Rows are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2.
    const int64_t rowBytes = (width + 7) / 8;
    for (int64_t y = 0; y < height; ++y) {
      const uint8_t* row = p.color[0] + y * rowBytes;
      // The leftmost pixel is the highest bit, and a set bit is black. Pixel 9 is tested in row[1]
      // with mask 0x40.
      for (int64_t x = 0; x < width; ++x)
        *out++ = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFF000000u : 0xFFFFFFFFu;
    }
    return;
  }
  if (depth == 16)
    ConvertSamples<2>(mode, p, palette, width * height, out);
  else
    ConvertSamples<1>(mode, p, palette, width * height, out);
}

// Planes laid one after another; k counts the channels in front of the
// first extra alpha channel and decides where the transparency is.
PsdStatus ConvertCounted(uint32_t mode, int depth, const uint8_t* planes, int64_t stride,
                         int planeCount, int k, const Palette& palette, int64_t width,
                         int64_t height, uint32_t* out) {
  if (!HasMember(mode, depth))
    return kPsdInvalid;
  const int colorCount = ColorChannels(mode);
  // Missing colour planes are an error, because the loops read them without a test; a missing
  // alpha or ink plane is not.
  if (planeCount < colorCount)
    return kPsdInvalid;
  Planes p;
  for (int i = 0; i < colorCount; ++i)
    p.color[i] = planes + i * stride;
  // Alpha or ink is taken only when k is exactly one more than the colour count. For RGB, k = 4
  // makes plane 3 the alpha; k = 3 or 5 leaves the image opaque.
  switch (mode) {
    case kGrayscale:
    case kDuotone:
      if (k == 2)
        p.alpha = planes + stride;
      break;
    case kRgb:
    case kLab:
      if (k == 4)
        p.alpha = planes + 3 * stride;
      break;
    case kCmyk:
      if (k == 5)
        p.alpha = planes + 4 * stride;
      break;
    case kMultichannel:
      if (k == 4)
        p.ink = planes + 3 * stride;
      break;
    default:
      break;
  }
  // For the composite, k and planeCount come from separate document fields. With k = 4 but only
  // three planes, the pointer would lie past the last plane, so it is dropped.
  if (p.alpha && k > planeCount)
    p.alpha = nullptr;
  if (p.ink && k > planeCount)
    p.ink = nullptr;
  ConvertPixels(mode, depth, p, palette, width, height, out);
  return kPsdOk;
}

// One id outside this set makes PsdConvertLayer refuse the whole layer. Ids -2 and -3 can be
// accepted here but supply no samples to the conversion.
bool LayerAcceptsId(uint32_t mode, int depth, int id) {
  if (id == -2 || id == -1 || id == 0)
    return true;
  switch (mode) {
    case kRgb:
      return id == 1 || id == 2 || (id == -3 && depth == 8);
    case kCmyk:
      return id >= 1 && id <= 3;
    case kLab:
    case kMultichannel:
      return id == 1 || id == 2;
    default:
      return false;
  }
}

}  // namespace

// Components are masked, not clamped: 256 becomes 0 and -1 becomes 255. Callers that can overshoot
// must clamp first.
uint32_t PsdPackArgb(int a, int r, int g, int b) {
  return uint32_t(a & 0xFF) << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 |
         uint32_t(b & 0xFF);
}

uint32_t PsdRgbToOpaqueArgb(int r, int g, int b) {
  return PsdPackArgb(255, r, g, b);
}

// Integer form of 1 - (c(1 - k) + k), with inks from 0 to 255. No ink gives 65535 >> 8 = 255; k =
// 255 gives (65535 - 65280) >> 8 = 0. The subtracted sum never exceeds 65280, so the shift never
// sees a negative value.
uint32_t PsdInkToArgb(int c, int m, int y, int k, int alpha) {
  const int r = (65535 - (c * (255 - k) + k * 256)) >> 8;
  const int g = (65535 - (m * (255 - k) + k * 256)) >> 8;
  const int b = (65535 - (y * (255 - k) + k * 256)) >> 8;
  return PsdPackArgb(alpha, r, g, b);
}

uint32_t PsdInkToOpaqueArgb(int c, int m, int y, int k) {
  return PsdInkToArgb(c, m, y, k, 255);
}

// Inks are fractions from 0 to 1. With c = k = 0.5 the red value is 255 * 0.25 = 63.75, cut to 63.
uint32_t PsdCmykToOpaqueArgb(double c, double m, double y, double k) {
  return PsdRgbToOpaqueArgb(Clamp255(255.0 * (1.0 - (c * (1.0 - k) + k))),
                            Clamp255(255.0 * (1.0 - (m * (1.0 - k) + k))),
                            Clamp255(255.0 * (1.0 - (y * (1.0 - k) + k))));
}

uint32_t PsdLabToArgb(int alpha, double l, double a, double b) {
  const double fy = (l + 16.0) / 116.0;
  const double fx = fy + a / 500.0;
  const double fz = fy - b / 200.0;
  auto expand = [](double f) {
    // Below the threshold the cube curve gives way to a straight line, which brings l = 0 to
    // exactly zero: f is then 16/116.
    const double cube = f * f * f;
    return cube > 0.008856 ? cube : (f - 16.0 / 116.0) / 7.787;
  };
  // The factors are the D65 white point, so l = 100 with a = b = 0 comes out white.
  return PsdXyzToArgb(alpha, 95.047 * expand(fx), 100.0 * expand(fy), 108.883 * expand(fz));
}

uint32_t PsdLabToOpaqueArgb(double l, double a, double b) {
  return PsdLabToArgb(255, l, a, b);
}

uint32_t PsdXyzToArgb(int alpha, double x, double y, double z) {
  x /= 100.0;
  y /= 100.0;
  z /= 100.0;
  // Linear sRGB from XYZ on a 0..1 scale; colours outside the sRGB range give values below 0 or
  // above 1.
  double rgb[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                   0.0557 * x - 0.2040 * y + 1.0570 * z};
  int out[3];
  for (int i = 0; i < 3; ++i) {
    const double v = rgb[i];
    // Negative values take the linear branch, so pow never gets a negative base, which would yield
    // NaN.
    const double encoded = v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v;
    // Scaling by 256 and truncating spreads the range evenly over the bytes: 0.5 gives 128, and
    // 1.0 gives 256, clamped to 255.
    out[i] = Clamp255(encoded * 256.0);
  }
  return PsdPackArgb(alpha, out[0], out[1], out[2]);
}

int PsdHslChannel(double hue, double m1, double m2) {
  // fmod keeps the sign of its argument, so a hue of -120 needs the added turn to become 240.
  double h = std::fmod(hue, 360.0);
  if (h < 0)
    h += 360.0;
  if (!(h >= 0))
    h = 0;  // NaN
  double v;
  // The value climbs from m1 to m2 over 0..60, holds to 180, falls back by 240 and then stays at
  // m1.
  if (h < 60.0)
    v = m1 + (m2 - m1) * h / 60.0;
  else if (h < 180.0)
    v = m2;
  else if (h < 240.0)
    v = m1 + (m2 - m1) * (240.0 - h) / 60.0;
  else
    v = m1;
  return int(255.0 * v);
}

uint32_t PsdHslToArgb(int alpha, double hue, double saturation, double lightness) {
  if (saturation == 0.0) {
    const int v = int(255.0 * lightness);
    return PsdPackArgb(alpha, v, v, v);
  }
  // For hue 0, saturation 1 and lightness 0.5, m2 is 1 and m1 is 0; the channels at hues 120, 0
  // and 240 give 255, 0 and 0, pure red.
  const double m2 = lightness <= 0.5 ? lightness * (1.0 + saturation)
                                     : lightness + saturation - lightness * saturation;
  const double m1 = 2.0 * lightness - m2;
  return PsdPackArgb(alpha, PsdHslChannel(hue + 120.0, m1, m2), PsdHslChannel(hue, m1, m2),
                     PsdHslChannel(hue - 120.0, m1, m2));
}

uint32_t PsdHslToOpaqueArgb(double hue, double saturation, double lightness) {
  return PsdHslToArgb(255, hue, saturation, lightness);
}

// Units depend on the space: RGB parts are cut to integers and masked, so 300 becomes 44, while
// HSL and CMYK take percentages. An unknown space still writes a result, kPsdNoColor, along with
// its error status.
PsdStatus PsdColorToArgb(uint32_t* result, int space, double c0, double c1, double c2, double c3) {
  switch (space) {
    case 0:
      *result = PsdRgbToOpaqueArgb(int(c0) & 0xFF, int(c1) & 0xFF, int(c2) & 0xFF);
      return kPsdOk;
    case 1:
      *result = PsdHslToOpaqueArgb(c0, c1 / 100.0, c2 / 100.0);
      return kPsdOk;
    case 2:
      *result = PsdCmykToOpaqueArgb(c0 / 100.0, c1 / 100.0, c2 / 100.0, c3 / 100.0);
      return kPsdOk;
    case 7:
      *result = PsdLabToOpaqueArgb(c0, c1, c2);
      return kPsdOk;
    default:
      *result = kPsdNoColor;
      return kPsdUnknownColorSpace;
  }
}

void PsdFillU32(uint32_t* words, uint32_t value, int64_t count) {
  for (int64_t i = 0; i < count; ++i)
    words[i] = value;
}

PsdStatus PsdConvertComposite(PsdDocument* doc) {
  Palette palette;
  // The smaller of the two counts bounds the index, so neither the declared colours nor the loaded
  // table is overrun.
  palette.colors = doc->palette;
  palette.count =
      doc->indexedColorCount < doc->paletteCount ? doc->indexedColorCount : doc->paletteCount;
  palette.transparent = doc->transparentIndex;
  return ConvertCounted(doc->colorMode, doc->depth, doc->scratchPlanes, doc->planeSize,
                        doc->channels, doc->firstAlphaIndex, palette, doc->width, doc->height,
                        doc->compositePixels);
}

PsdStatus PsdConvertPattern(PsdDocument* doc, PsdPattern* pattern, const uint32_t* colorTable) {
  Palette palette;
  palette.colors = colorTable;
  // Without a table the count is 0, so each indexed pixel becomes kPsdNoColor.
  palette.count = colorTable ? 256 : 0;
  // The decoded count serves as both planeCount and k, so a fourth RGB plane or second gray plane
  // is taken as alpha. The mode is the pattern's own, but the depth is the document's.
  return ConvertCounted(pattern->imageMode, doc->depth, doc->scratchPlanes, doc->planeSize,
                        pattern->channelsDecoded, pattern->channelsDecoded, palette, pattern->width,
                        pattern->height, pattern->pixels);
}

PsdStatus PsdConvertLayer(PsdDocument* doc, PsdLayerRecord* layer) {
  const uint32_t mode = doc->colorMode;
  const int depth = doc->depth;
  if (!HasMember(mode, depth))
    return kPsdInvalid;
  // Slot of the first channel with each id from -1 to 3.
  int slotOf[5] = {-1, -1, -1, -1, -1};
  for (int i = 0; i < layer->channelCount; ++i) {
    const int id = layer->channels[i].id;
    if (!LayerAcceptsId(mode, depth, id))
      return kPsdInvalid;
    // The index is id + 1, so id -1 lands in entry 0. When an id occurs twice the first channel
    // wins.
    if (id >= -1 && id <= 3 && slotOf[id + 1] < 0)
      slotOf[id + 1] = i;
  }
  const int colorCount = ColorChannels(mode);
  Planes p;
  // Channel i of the layer must have been decoded into slot i, with slots slotSize bytes apart.
  auto plane = [&](int slot) { return doc->scratchPlanes + int64_t(slot) * doc->slotSize; };
  for (int c = 0; c < colorCount; ++c) {
    if (slotOf[c + 1] < 0)
      return kPsdInvalid;
    p.color[c] = plane(slotOf[c + 1]);
  }
  // Id -1 is the black ink plane in multichannel mode and alpha elsewhere; bitmap and indexed
  // layers accept it but leave it unused.
  if (slotOf[0] >= 0) {
    if (mode == kMultichannel)
      p.ink = plane(slotOf[0]);
    else if (mode != kBitmap && mode != kIndexed)
      p.alpha = plane(slotOf[0]);
  }
  Palette palette;
  palette.colors = doc->palette;
  palette.count =
      doc->indexedColorCount < doc->paletteCount ? doc->indexedColorCount : doc->paletteCount;
  palette.transparent = doc->transparentIndex;
  ConvertPixels(mode, depth, p, palette, layer->width, layer->height, layer->pixels);
  return kPsdOk;
}
