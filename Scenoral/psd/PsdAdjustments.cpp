// The adjustment layers: each turns its record into tables or a pixel
// function and applies it to the merged picture below the layer.
#include "psd/PsdRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Applies adjustment layers in two stages. A PsdApply function finds the layer's record, rebuilds
// any tables kept in it if adjustmentChanged is 1, and passes a lookup table or a per-pixel
// callback to the shared drawing helpers with the given rectangle. Done then clears the flag, so
// later calls reuse the tables until the flag is raised again; rebuilding must therefore come
// before Done. A false result means nothing was applied, for example because the record is absent
// or the colour mode is not handled.
constexpr int kGrayscale = 1;
constexpr int kRgb = 3;
constexpr int kSegmentSteps = 512;

// The first entry of a kind; invert keeps an entry without a record.
bool FindInfo(const PsdLayerRecord* layer, uint32_t kind, void** data) {
  // The second bound keeps the scan inside the fixed arrays whatever infoCount says.
  for (int i = 0; i < layer->infoCount && i < kPsdMaxInfoEntries; ++i)
    if (layer->infoKinds[i] == kind) {
      *data = layer->infoData[i];
      return true;
    }
  return false;
}

// The cast is unchecked, so Record must be the type stored for kind. A missing entry and an entry
// with a null record both give null.
template <typename Record>
Record* InfoOf(const PsdLayerRecord* layer, uint32_t kind) {
  void* data = nullptr;
  return FindInfo(layer, kind, &data) ? static_cast<Record*>(data) : nullptr;
}

int Clamp255(int64_t v) {
  return int(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Truncates, so callers that want rounding add 0.5 first. The negated test also sends NaN to 0
// instead of letting it reach the cast.
int Clamp255(double v) {
  if (!(v > 0))
    return 0;
  return v > 255 ? 255 : int(v);
}

void Identity(uint8_t* table) {
  for (int i = 0; i < 256; ++i)
    table[i] = uint8_t(i);
}

bool Changed(const PsdLayerRecord* layer) {
  return layer->adjustmentChanged == 1;
}

bool IsIdentity(const PsdLevelRecord& r) {
  return r.inputFloor == 0 && r.inputCeiling == 255 && r.outputFloor == 0 &&
         r.outputCeiling == 255 && r.gamma == 1.0f;
}

// Stretches the input range to 0..255, then bends it by gamma. With floor 50 and ceiling 200,
// input 125 lies halfway: gamma 1 gives 75 * 255 / 150 = 127, and gamma 2 gives the square root of
// 0.5 times 255, rounded to 180. Inputs above the ceiling exceed 255 and are clamped.
void InputMap(const PsdLevelRecord& r, uint8_t* map) {
  if (r.inputFloor == 0 && r.inputCeiling == 255 && r.gamma == 1.0f) {
    Identity(map);
    return;
  }
  const int f = r.inputFloor, w = int(r.inputCeiling) - f;
  for (int i = 0; i < 256; ++i) {
    // An input range of no width is a step at the floor.
    if (w <= 0)
      map[i] = i < f ? 0 : 255;
    else if (i < f)
      map[i] = 0;
    else if (r.gamma != 1.0f)
      map[i] = uint8_t(Clamp255(std::pow(double(i - f) / w, 1.0 / r.gamma) * 255.0 + 0.5));
    else
      map[i] = uint8_t(Clamp255(int64_t(i - f) * 255 / w));
  }
}

// Squeezes 0..255 into the output range. With floor 20 and ceiling 220, input 128 gives (128 * 200
// + 128) / 255 + 20 = 120. A ceiling below the floor makes the span negative and the table fall.
void OutputMap(const PsdLevelRecord& r, uint8_t* map) {
  if (r.outputFloor == 0 && r.outputCeiling == 255) {
    Identity(map);
    return;
  }
  const int span = int(r.outputCeiling) - int(r.outputFloor);
  for (int i = 0; i < 256; ++i)
    map[i] = uint8_t(Clamp255(int64_t(i * span + 128) / 255 + r.outputFloor));
}

// Record 0 is the master and records 1 to 3 belong to single channels. Grey documents use record 0
// alone, hence the breaks.
void BuildLevels(const PsdDocument* doc, PsdLevels* levels) {
  uint8_t(*t)[256] = levels->tables;
  for (int c = 0; c < 3; ++c)
    Identity(t[c]);
  const bool gray = doc->colorMode == kGrayscale;
  for (int r = 0; r < 4; ++r) {
    const PsdLevelRecord& rec = levels->levels[r];
    if (IsIdentity(rec)) {
      if (gray)
        break;
      continue;
    }
    uint8_t in[256], out[256];
    InputMap(rec, in);
    OutputMap(rec, out);
    // The master must come first because it overwrites all three tables, while later records look
    // up through what is already there. If the master sends 100 to 120 and record 1 sends 120 to
    // 140, t[0][100] ends as 140.
    if (r == 0) {
      for (int i = 0; i < 256; ++i)
        t[2][i] = out[in[i]];
      memcpy(t[1], t[2], 256);
      memcpy(t[0], t[1], 256);
    } else {
      for (int i = 0; i < 256; ++i)
        t[r - 1][i] = out[in[t[r - 1][i]]];
    }
    if (gray)
      break;
  }
}

// A curve table from its points, joined by Catmull-Rom segments.
void BuildCurve(uint8_t* table, const PsdCurve& curve) {
  const int n = std::min<int>(curve.pointCount, 19);
  if (n < 2)
    return;
  // Inputs before the first point and from the last point on are held flat at the end points'
  // outputs.
  for (int i = 0; i < curve.inputs[0] && i < 256; ++i)
    table[i] = uint8_t(std::min<int>(curve.outputs[0], 255));
  for (int i = std::min<int>(curve.inputs[n - 1], 255); i < 256; ++i)
    table[i] = uint8_t(std::min<int>(curve.outputs[n - 1], 255));
  for (int i = 0; i + 1 < n; ++i) {
    // A segment needs a neighbour on each side; at the ends the end point is doubled. With three
    // points the index sets are 0,0,1,2 and 0,1,2,2.
    const int idx[4] = {std::max(i - 1, 0), i, i + 1, std::min(i + 2, n - 1)};
    double x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      x[k] = curve.inputs[idx[k]];
      y[k] = curve.outputs[idx[k]];
    }
    PsdCurveSegment(table, x, y);
  }
  // Written last so that the table passes exactly through the points, whatever a neighbouring
  // segment rounded to. Of two points with the same input, the later one wins.
  for (int i = 0; i < n; ++i)
    table[std::min<int>(curve.inputs[i], 255)] = uint8_t(std::min<int>(curve.outputs[i], 255));
}

// Starts from identity on each rebuild, so channels without a curve pass values through. Grey
// documents use channel 0 alone, copied to all three tables; otherwise channels 0 to 3 count and
// higher ones are ignored.
void BuildCurves(const PsdDocument* doc, PsdCurves* curves) {
  uint8_t local[4][256];
  for (auto& t : local)
    Identity(t);
  for (auto& t : curves->tables)
    Identity(t);
  const bool gray = doc->colorMode == kGrayscale;
  for (int i = 0; curves->curves && i < curves->curveCount; ++i) {
    const PsdCurve& c = curves->curves[i];
    if (c.pointCount < 2)
      continue;
    if (gray && c.channel == 0)
      BuildCurve(curves->tables[0], c);
    else if (!gray && c.channel < 4)
      BuildCurve(local[c.channel], c);
  }
  if (gray) {
    memcpy(curves->tables[1], curves->tables[0], 256);
    memcpy(curves->tables[2], curves->tables[0], 256);
    return;
  }
  // The channel 0 curve acts first: if it sends 100 to 120 and channel 1 sends 120 to 90,
  // tables[0][100] is 90.
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i)
      curves->tables[c][i] = local[c + 1][local[0][i]];
}

void BuildBrightness(PsdBrightnessContrast* r) {
  Identity(r->table);
  // Both settings must be non-zero; a mean of 0 gives no scale to use.
  if (r->brightness == 0 || r->contrast == 0 || r->mean == 0)
    return;
  // Settings become fractions of mean. Brightness moves a value towards white or black by its
  // fraction, then contrast scales it about 0.5 by the tangent, which is 1 for c = 0 and 0 for c =
  // -1. With brightness 64 and mean 128, entry 0 moves to 0.5, the pivot, and becomes 128 at any
  // contrast.
  const double b = double(r->brightness) / r->mean, c = double(r->contrast) / r->mean;
  const double t = std::tan((c + 1) * 0.7853982);
  for (int i = 0; i < 256; ++i) {
    double v = i / 255.0;
    if (b < 0)
      v = v * (1 + b);
    else if (b > 0)
      v = v + (1 - v) * b;
    v = (v - 0.5) * t + 0.5;
    r->table[i] = uint8_t(Clamp255(255 * v + 0.5));
  }
}

// Strength curves for colour balance, indexed by pixel value. low climbs from 0.075 at 0 to about
// 1.016 at 255; mid is a parabola that peaks at 0.667 at 127 and is 0 at 0 and 254.
struct TransferTables {
  float low[256];
  float mid[256];
  TransferTables() {
    for (int i = 0; i < 256; ++i) {
      low[i] = float(1.075 - 1.0 / (i / 16.0 + 1.0));
      const double d = (i - 127) / 127.0;
      mid[i] = float(0.667 * (1.0 - d * d));
    }
  }
};

const TransferTables& Transfer() {
  static const TransferTables tables;
  return tables;
}

// The three ranges act in turn on the running value, so their order matters, and the clamp keeps
// it a valid index for the next lookup. With settings 0, 50, 0, entry 127 gains 50 * 0.667 = 33
// and becomes 160.
void BuildColorBalance(PsdColorBalance* r) {
  const TransferTables& t = Transfer();
  const int16_t* pairs[3] = {r->cyanRed, r->magentaGreen, r->yellowBlue};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) {
      int v = i;
      for (int range = 0; range < 3; ++range) {
        const int s = pairs[c][range];
        float transfer;
        if (range == 0)
          transfer = s < 1 ? t.low[255 - v] : t.mid[v];
        else if (range == 1)
          transfer = t.mid[v];
        else
          transfer = s < 1 ? t.mid[v] : t.low[v];
        v = Clamp255(int64_t(v) + int64_t(s * double(transfer)));
      }
      r->tables[c][i] = uint8_t(v);
    }
}

// Trapezoid weight: rises from a to b, stays at 255 up to c, falls to d. With bounds 315, 345,
// 375, 405, hue 330 gives 15 * 255 / 30 = 127. Outside the bounds it returns -1 rather than 0,
// which tells the caller to try the same hue one turn later.
int RampWeight(int h, int a, int b, int c, int d) {
  if (h < a || h >= d)
    return -1;
  if (h >= b && h < c)
    return 255;
  if (h < b && a < b)
    return (h - a) * 255 / (b - a);
  if (h >= c && c < d)
    return (d - h) * 255 / (d - c);
  return 0;
}

void BuildHueWeights(PsdHueSaturation* r) {
  for (int range = 0; range < 6; ++range) {
    uint8_t* w = r->weights[range];
    const int16_t* s = r->settings[range];
    memset(w, 0, 360);
    // A range without shifts keeps zero weights, so the pixel function passes over it.
    if (s[0] == 0 && s[1] == 0 && s[2] == 0)
      continue;
    int a = r->ranges[range][0], b = r->ranges[range][1], c = r->ranges[range][2],
        d = r->ranges[range][3];
    // Bounds that cross 0 degrees are unrolled into ascending order by adding 360 from the first
    // drop on: 315, 345, 15, 45 becomes 315, 345, 375, 405. Hue 10 then matches as 370.
    if (!(a <= b && b <= c && c <= d)) {
      if (b < a) {
        b += 360;
        c += 360;
        d += 360;
      } else if (c < b) {
        c += 360;
        d += 360;
      } else {
        d += 360;
      }
    }
    for (int h = 0; h < 360; ++h) {
      int weight = RampWeight(h, a, b, c, d);
      if (weight < 0)
        weight = RampWeight(h + 360, a, b, c, d);
      w[h] = uint8_t(std::max(weight, 0));
    }
  }
}

// Adds the weighted shifts of every range covering the hue to the master shifts. Saturation and
// lightness change in proportion to their own value: 200 with a shift of 10 becomes 220, and 0
// stays 0.
void HuePixel(const void* param, int* r, int* g, int* b) {
  const PsdHueSaturation* hs = static_cast<const PsdHueSaturation*>(param);
  int h, s, l;
  PsdRgbToHsl(*r, *g, *b, &h, &s, &l);
  int dh = hs->masterHue, ds = hs->masterSaturation, dl = hs->masterLightness;
  for (int range = 0; range < 6; ++range) {
    const int w = hs->weights[range][h];
    if (w <= 0)
      continue;
    dh += hs->settings[range][0] * w / 255;
    ds += hs->settings[range][1] * w / 255;
    dl += hs->settings[range][2] * w / 255;
  }
  // Skips the trip through HSL and back, so an unshifted pixel keeps its exact value.
  if (dh == 0 && ds == 0 && dl == 0)
    return;
  // The added full turns keep negative sums in range: hue 10 shifted by -30 gives 340.
  const int hue = ((h + dh + 2160) % 360 + 360) % 360;
  ds = std::min(100, std::max(-100, ds));
  dl = std::min(100, std::max(-100, dl));
  PsdHslToRgb(hue, Clamp255(int64_t(s) + s * ds / 100), Clamp255(int64_t(l) + l * dl / 100), r, g,
              b);
}

// Trapezoid over 90 degrees. Plate 2 starts at 15, has full weight from 45 to 75 and ends at 105,
// so hue 30 gives 15 * 255 / 30 = 127.
int PlateWeight(int hue, int plate) {
  const int first = 60 * plate - 105, inner1 = 60 * plate - 75, inner2 = 60 * plate - 45,
            last = 60 * plate - 15;
  if (hue <= first || hue >= last)
    return 0;
  if (hue < inner1)
    return (hue - first) * 255 / 30;
  if (hue > inner2)
    return (last - hue) * 255 / 30;
  return 255;
}

void SelectivePixel(const void* param, int* r, int* g, int* b) {
  const PsdSelectiveColor* sc = static_cast<const PsdSelectiveColor*>(param);
  int ink[4];
  PsdRgbToCmyk(*r, *g, *b, &ink[0], &ink[1], &ink[2], &ink[3]);
  int hue, saturation, lightness;
  PsdRgbToHsl(*r, *g, *b, &hue, &saturation, &lightness);
  // Saved before the inks are adjusted, because the neutral plate is chosen by the pixel's
  // original black.
  const int k = ink[3];
  const bool absolute = sc->method != 0;
  // scale cancels the percentage and the weight: 25500 is 100 * 255. At full weight a setting of
  // 10 adds 25 in absolute mode, but in relative mode 10 percent of the current ink, so 100 gains
  // 10. Sums may leave 0..255 until the clamp after the last plate.
  auto adjust = [&](int plate, int64_t weight, int64_t scale) {
    const int16_t v[4] = {sc->cyan[plate], sc->magenta[plate], sc->yellow[plate], sc->black[plate]};
    for (int i = 0; i < 4; ++i)
      ink[i] += int(absolute ? v[i] * 255 * weight / scale : ink[i] * v[i] * weight / scale);
  };
  for (int plate = 1; plate <= 6; ++plate) {
    if (!sc->cyan[plate] && !sc->magenta[plate] && !sc->yellow[plate] && !sc->black[plate])
      continue;
    const int w = PlateWeight(hue, plate);
    if (w > 0)
      adjust(plate, w, 25500);
  }
  const int neutral = k == 0 ? 7 : (k == 255 ? 9 : 8);
  adjust(neutral, 1, 100);
  for (int& v : ink)
    v = Clamp255(int64_t(v));
  PsdCmykToRgb(ink[0], ink[1], ink[2], ink[3], r, g, b);
}

void MixerPixel(const void* param, int* r, int* g, int* b) {
  const PsdChannelMixer* m = static_cast<const PsdChannelMixer*>(param);
  // Copied first because r, g and b are also the outputs, and each channel needs all three
  // original values.
  const int in[3] = {*r, *g, *b};
  // Coefficients and the constant are percentages. Inputs 200 and 100 at 50 each with constant 10
  // give 100 + 50 + 25 = 175.
  auto channel = [&](int c) {
    return Clamp255(int64_t(in[0]) * m->red[c] / 100 + int64_t(in[1]) * m->green[c] / 100 +
                    int64_t(in[2]) * m->blue[c] / 100 + int64_t(m->constant[c]) * 255 / 100);
  };
  // Monochrome uses the coefficients of output 0 for all three channels.
  if (m->monochrome) {
    *r = *g = *b = channel(0);
    return;
  }
  int* out[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) {
    const int16_t coefficients[3] = {m->red[c], m->green[c], m->blue[c]};
    bool unchanged = coefficients[c] == 100 && m->constant[c] == 0;
    for (int o = 0; o < 3; ++o)
      if (o != c && coefficients[o] != 0)
        unchanged = false;
    if (!unchanged)
      *out[c] = channel(c);
  }
}

// Stop locations beyond the table's end are held to it.
int MapPosition(int32_t location) {
  // Location 2048 maps to entry 128. The result can be 256, one past the table, so it serves as a
  // range end and not as an index.
  return std::min(256, std::max(0, location / 16));
}

// Fills from up to but not including to, so c2 itself is left to the next ramp or final fill. From
// 0 to 200 over four entries gives 0, 50, 100, 150. An empty range skips the loop and its
// division.
void Ramp(uint32_t* table, int from, int to, uint32_t c1, uint32_t c2) {
  const int span = to - from;
  for (int i = from; i < to; ++i) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = int((c1 >> shift) & 0xFF), b = int((c2 >> shift) & 0xFF);
      out |= uint32_t(a + (b - a) * (i - from) / span) << shift;
    }
    table[i] = out;
  }
}

void BuildGradientMap(PsdGradientMap* r) {
  uint32_t* table = r->table;
  std::fill(table, table + 256, 0xFF000000u);
  const int count = r->colorStops ? r->colorStopCount : 0;
  if (count < 1)
    return;
  const PsdColorStop* s = r->colorStops;
  std::fill(table, table + std::min(MapPosition(s[0].location), 256), s[0].color | 0xFF000000u);
  for (int i = 0; i + 1 < count; ++i) {
    // Each span is two ramps that meet at the average colour. Locations 0 and 4096 with midpoint
    // 25 give p = 0, q = 256 and m = 64, so the average sits at entry 64. Stops that coincide or
    // run backwards add no ramp.
    const int p = MapPosition(s[i].location), q = MapPosition(s[i + 1].location);
    if (q <= p)
      continue;
    // The midpoint is a percentage of the span; the file's value is held to 0..100.
    const int m = p + (q - p) * std::min(100, std::max(0, int(s[i].midpoint))) / 100;
    uint32_t middle = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
      middle |= ((((s[i].color >> shift) & 0xFF) + ((s[i + 1].color >> shift) & 0xFF)) >> 1)
                << shift;
    Ramp(table, p, m, s[i].color, middle);
    Ramp(table, m, q, middle, s[i + 1].color);
  }
  std::fill(table + MapPosition(s[count - 1].location), table + 256,
            s[count - 1].color | 0xFF000000u);
}

void GradientMapPixel(const void* param, int* r, int* g, int* b) {
  const PsdGradientMap* m = static_cast<const PsdGradientMap*>(param);
  // The weights sum to 256, so white stays 255 and the index stays inside the table. Pure red
  // gives 255 * 77 >> 8 = 76, or 179 when reversed.
  int grey = (*r * 77 + *g * 151 + *b * 28) >> 8;
  if (m->reverse == 1)
    grey = 255 - grey;
  const uint32_t c = m->table[grey];
  *r = PsdRedOf(c);
  *g = PsdGreenOf(c);
  *b = PsdBlueOf(c);
}

void Done(PsdLayerRecord* layer) {
  layer->adjustmentChanged = 0;
}

}  // namespace

// Row-major product. It is built in a local array, so out may be the same array as a or b.
void PsdMatrix4Multiply(const double* a, const double* b, double* out) {
  double r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = sum;
    }
  memcpy(out, r, sizeof r);
}

// Draws the Catmull-Rom piece from point 1 to point 2; points 0 and 3 shape its slopes. The basis
// product yields cubic coefficients, and e turns them into a start position and first, second and
// third differences, so each step needs additions alone. Entries that no step lands on keep their
// old value.
void PsdCurveSegment(uint8_t* table, const double* x, const double* y) {
  static const double kBasis[16] = {-0.5, 1.5, -1.5, 0.5, 1, -2.5, 2, -0.5,
                                    -0.5, 0,   0.5,  0,   0, 1,    0, 0};
  const double d = 1.0 / kSegmentSteps, d2 = d * d, d3 = d2 * d;
  const double e[16] = {0, 0, 0, 1, d3, d2, d, 0, 6 * d3, 2 * d2, 0, 0, 6 * d3, 0, 0, 0};
  double g[16] = {0};
  for (int i = 0; i < 4; ++i) {
    g[4 * i] = x[i];
    g[4 * i + 1] = y[i];
  }
  double mg[16], dm[16];
  PsdMatrix4Multiply(kBasis, g, mg);
  PsdMatrix4Multiply(e, mg, dm);
  double px = dm[0], py = dm[1];
  double dx = dm[4], dy = dm[5], ddx = dm[8], ddy = dm[9];
  const double dddx = dm[12], dddy = dm[13];
  int lastX = Clamp255(px), lastY = Clamp255(py);
  table[lastX] = uint8_t(lastY);
  for (int step = 0; step < kSegmentSteps; ++step) {
    // Each difference is used before it is advanced; swapping these lines would bend the curve.
    px += dx;
    dx += ddx;
    ddx += dddx;
    py += dy;
    dy += ddy;
    ddy += dddy;
    const int ix = Clamp255(px + 0.5), iy = Clamp255(py + 0.5);
    if (ix != lastX || iy != lastY)
      table[ix] = uint8_t(iy);
    lastX = ix;
    lastY = iy;
  }
}

bool PsdApplyLevels(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdLevels* r = InfoOf<PsdLevels>(layer, kPsdInfoLevels);
  if (!r || (doc->colorMode != kRgb && doc->colorMode != kGrayscale))
    return false;
  if (Changed(layer))
    BuildLevels(doc, r);
  // The final 0 is the argument through which colour balance passes preserveLuminosity.
  PsdApplyChannelLuts(doc, layer, rect, r->tables[0], r->tables[1], r->tables[2], 0);
  Done(layer);
  return true;
}

bool PsdApplyCurves(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdCurves* r = InfoOf<PsdCurves>(layer, kPsdInfoCurves);
  if (!r || (doc->colorMode != kRgb && doc->colorMode != kGrayscale))
    return false;
  if (Changed(layer))
    BuildCurves(doc, r);
  PsdApplyChannelLuts(doc, layer, rect, r->tables[0], r->tables[1], r->tables[2], 0);
  Done(layer);
  return true;
}

bool PsdApplyBrightnessContrast(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdBrightnessContrast* r = InfoOf<PsdBrightnessContrast>(layer, kPsdInfoBrightness);
  if (!r)
    return false;
  if (Changed(layer))
    BuildBrightness(r);
  PsdApplyLut(doc, layer, rect, r->table);
  Done(layer);
  return true;
}

bool PsdApplyColorBalance(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdColorBalance* r = InfoOf<PsdColorBalance>(layer, kPsdInfoColorBalance);
  if (!r)
    return false;
  if (Changed(layer))
    BuildColorBalance(r);
  PsdApplyChannelLuts(doc, layer, rect, r->tables[0], r->tables[1], r->tables[2],
                      r->preserveLuminosity);
  Done(layer);
  return true;
}

bool PsdApplyHueSaturation(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdHueSaturation* r = InfoOf<PsdHueSaturation>(layer, kPsdInfoHueSaturation);
  if (!r)
    return false;
  if (Changed(layer))
    BuildHueWeights(r);
  // HuePixel reads the weights through the record pointer, so they must be built before this call.
  PsdApplyPixelFunction(doc, layer, rect, HuePixel, r);
  Done(layer);
  return true;
}

bool PsdApplySelectiveColor(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdSelectiveColor* r = InfoOf<PsdSelectiveColor>(layer, kPsdInfoSelectiveColor);
  if (!r)
    return false;
  // No table is kept for this kind; the callback reads the settings directly, and the flag is
  // merely cleared.
  PsdApplyPixelFunction(doc, layer, rect, SelectivePixel, r);
  Done(layer);
  return true;
}

bool PsdApplyThreshold(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdThreshold* r = InfoOf<PsdThreshold>(layer, kPsdInfoThreshold);
  if (!r)
    return false;
  uint8_t table[256];
  // The level itself counts as white: with 128, input 127 gives 0 and 128 gives 255.
  for (int i = 0; i < 256; ++i)
    table[i] = i < r->level ? 0 : 255;
  PsdApplyGrayLut(doc, layer, rect, table);
  Done(layer);
  return true;
}

bool PsdApplyInvert(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  void* unused = nullptr;
  // Tests for the entry rather than the record, because invert stores a null pointer that InfoOf
  // could not tell from a missing entry.
  if (!FindInfo(layer, kPsdInfoInvert, &unused))
    return false;
  uint8_t table[256];
  for (int i = 0; i < 256; ++i)
    table[i] = uint8_t(255 - i);
  PsdApplyLut(doc, layer, rect, table);
  Done(layer);
  return true;
}

bool PsdApplyPosterize(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdPosterize* r = InfoOf<PsdPosterize>(layer, kPsdInfoPosterize);
  if (!r)
    return false;
  if (Changed(layer)) {
    Identity(r->table);
    // Fewer than two levels give no step to posterize by.
    if (r->levels >= 2) {
      const double step = 255.0 / r->levels;
      for (int i = 0; i < 256; ++i)
        r->table[i] = uint8_t(Clamp255(int(i / step + 0.5) * step + 0.5));
    }
  }
  PsdApplyLut(doc, layer, rect, r->table);
  Done(layer);
  return true;
}

bool PsdApplyChannelMixer(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdChannelMixer* r = InfoOf<PsdChannelMixer>(layer, kPsdInfoChannelMixer);
  // The mixer's three inputs are red, green and blue, so other colour modes are declined before
  // any pixel is touched.
  if (!r || doc->colorMode != kRgb)
    return false;
  PsdApplyPixelFunction(doc, layer, rect, MixerPixel, r);
  Done(layer);
  return true;
}

bool PsdApplyGradientMap(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect) {
  PsdGradientMap* r = InfoOf<PsdGradientMap>(layer, kPsdInfoGradientMap);
  if (!r)
    return false;
  if (Changed(layer))
    BuildGradientMap(r);
  PsdApplyPixelFunction(doc, layer, rect, GradientMapPixel, r);
  Done(layer);
  return true;
}

bool PsdApplyPhotoFilter(PsdDocument*, PsdLayerRecord*, const PsdRect*) {
  return false;
}
