// Layer-effect renderers: each paints its slot's canvas of PsdLayerEffects
// from the effect's record and the layer's shape.
#include "psd/PsdEffectShared.h"

#include <algorithm>
#include <cmath>

using namespace psdfx;

namespace {

// Turns the layer's alpha into effect canvases. A renderer reserves its slot through PrepareCanvas
// or ShapeCanvas, which also record position, blend mode and opacity in the parallel arrays of
// PsdLayerEffects. The glows and shadows then blur that silhouette, shape it by contour and noise,
// and cut it with a copy taken before the blur; the gradient and pattern overlays fill the canvas
// first and multiply the layer's alpha in afterwards. The slot's dirty flag is cleared as the last
// step, so a render that returns an error leaves it as it was.
constexpr float kPi = 3.1415927f;

// Blur, spread or choke as the glows and shadows share it: p pixels blurred
// and hardened, then the rest of the size blurred softly.
void SpreadAndBlur(PsdImage* canvas, int64_t size, int64_t percent) {
  // Rounds to the nearest pixel: size 10 at 25 percent gives (250 + 50) / 100 = 3 hardened pixels
  // and leaves 7 for the soft blur. At 0 percent only the soft blur runs, at 100 only the hardened
  // one, and a size of 0 leaves the canvas untouched.
  const int64_t p = (percent * size + 50) / 100;
  const int64_t rest = size - p;
  if (p != 0) {
    PsdBlurAlpha(canvas, double(p));
    PsdImageHardenAlpha(canvas, 1);
  }
  if (rest != 0)
    PsdBlurAlpha(canvas, double(rest));
}

// Only the value 1 selects the document's angle; any other flag value falls back to the effect's
// own.
int32_t GlobalOr(const PsdDocument* doc, uint8_t useGlobal, int32_t own) {
  return useGlobal == 1 ? doc->globalAngle : own;
}

// The two end points and the radius of a gradient inside a box w x h around
// (cx, cy), for an angle in degrees and a scale in percent.
struct GradientPlacement {
  // The signs hold the quadrant and rx, ry the unsigned half extents, so the slope arithmetic
  // below only deals with 0 to 90 degrees.
  int sx = 1, sy = 1;
  int rx = 0, ry = 0;
  int radius = 0;
};

// Folds the angle into the first quadrant, then lets the line from the centre run until it meets
// the side of the scaled box that it reaches first. A 200 x 100 box at 100 percent has half sides
// 100 and 50 and a diagonal of 27 degrees; at 45 degrees the line meets the top side, so ry is 50,
// rx is 50 and the radius is 71.
GradientPlacement PlaceGradient(int64_t w, int64_t h, int32_t angle, int64_t scale) {
  GradientPlacement p;
  // The divisor 200 combines the percentage with the halving, and adding 100 rounds to nearest: a
  // width of 200 at 50 percent gives 10100 / 200 = 50.
  const int64_t halfW = (w * scale + 100) / 200, halfH = (h * scale + 100) / 200;
  // The diagonal's angle in whole degrees, 45 for a square box. An empty width counts as vertical,
  // which avoids a division by zero.
  const int diagonal =
      w > 0 ? PsdClampToI32(std::atan(double(float(h) / float(w))) * 180 / kPi + 0.5) : 90;
  // Expects an angle within -360..360, which the reader's -180..180 satisfies. For example -90
  // becomes 270, then 90 with sy = -1, and 135 becomes 45 with sx = -1.
  int64_t a = angle;
  if (a < 0)
    a += 360;
  if (a >= 90 && a < 180) {
    a = 180 - a;
    p.sx = -1;
  } else if (a >= 180 && a < 270) {
    a -= 180;
    p.sx = p.sy = -1;
  } else if (a >= 270 && a <= 360) {
    a = 360 - a;
    p.sy = -1;
  }
  const double slope = a <= 45 ? a / 45.0 : 45.0 / double(90 - a);
  // Steeper than the diagonal, the line leaves through the top or bottom, so the half height is
  // fixed and the width follows; otherwise the half width is fixed.
  if (a > diagonal) {
    p.ry = int(std::min<int64_t>(halfH, INT32_MAX));
    p.rx = PsdClampToI32(p.ry / slope + 0.5);
  } else {
    p.rx = int(std::min<int64_t>(halfW, INT32_MAX));
    p.ry = PsdClampToI32(p.rx * slope + 0.5);
  }
  // Squared as doubles because the squares of large extents would overflow int.
  const double rx = p.rx, ry = p.ry;
  p.radius = PsdClampToI32(PsdFastSqrt(float(rx * rx + ry * ry)) + 0.5);
  return p;
}

}  // namespace

// Fills a canvas with a gradient of the given type placed around (cx, cy).
// The centre and the end points are worked out wide: a centre far off the
// canvas and a long span may together pass the range of int, and the fills
// take them held to it.
PsdStatus PsdFillPlacedGradient(PsdImage* canvas, const PsdGradient* gradient, uint8_t reverse,
                                int32_t type, int64_t cx, int64_t cy, int64_t boxW, int64_t boxH,
                                int32_t angle, int64_t scale) {
  const GradientPlacement p = PlaceGradient(boxW, boxH, angle, scale);
  const int64_t dx = int64_t(p.sx) * p.rx, dy = int64_t(p.sy) * p.ry;
  // Canvas rows grow downwards while angles turn anticlockwise, so dy is added at the start and
  // subtracted at the end: 90 degrees runs from bottom to top.
  const int x0 = PsdClampToI32(double(cx - dx)), y0 = PsdClampToI32(double(cy + dy));
  const int x1 = PsdClampToI32(double(cx + dx)), y1 = PsdClampToI32(double(cy - dy));
  const int x = PsdClampToI32(double(cx)), y = PsdClampToI32(double(cy));
  // Linear and reflected fills use the end points, radial and diamond the radius. The angle fill
  // takes neither, so the scale has no effect on it, and an unknown type is refused before the
  // canvas is painted.
  switch (type) {
    case kPsdGradientLinear:
      return PsdFillLinearGradient(canvas, gradient, reverse, x0, y0, x1, y1);
    case kPsdGradientRadial:
      return PsdFillRadialGradient(canvas, gradient, reverse, x, y, p.radius);
    case kPsdGradientAngle:
      return PsdFillAngleGradient(canvas, gradient, reverse, x, y, angle);
    case kPsdGradientReflected:
      return PsdFillReflectedGradient(canvas, gradient, reverse, x0, y0, x1, y1);
    case kPsdGradientDiamond:
      return PsdFillDiamondGradient(canvas, gradient, reverse, x, y, p.radius, angle);
    default:
      return kPsdInvalid;
  }
}

// Blurs the layer's masked silhouette on a canvas that is s pixels larger on each side, then cuts
// the silhouette out again so that the glow remains only around it.
PsdStatus PsdRenderOuterGlow(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdOuterGlow& e = fx->outerGlow;
  const int64_t s = EffectSize(e.blur);
  const int i = kPsdSlotOuterGlow;
  PsdStatus status = ShapeCanvas(fx, i, layer, -s, -s, s, s, e.blendMode, e.opacity, e.color);
  if (status != kPsdOk)
    return status;
  PsdImage* g = &fx->effectImages[i];
  // The copy must be taken before the hardening and blurring, since it is the sharp shape that the
  // last step knocks out.
  PsdImage shape = {nullptr, 0, 0};
  if ((status = CopyCanvas(&shape, g)) != kPsdOk)
    return status;
  if (e.technique == 1)
    PsdImageHardenAlpha(g, 1);
  SpreadAndBlur(g, s, e.intensity);
  PsdImageApplyRange(g, e.range);
  PsdImageApplyContour(g, e.contour, e.antiAliased, 1);
  // Noise gets the canvas's place on the document, not a canvas coordinate, so its position does
  // not depend on the border that the glow's size adds.
  if (e.noise > 0)
    PsdApplyEffectNoise(g, e.noise, CanvasDocX(fx, layer, i), CanvasDocY(fx, layer, i), doc);
  if (e.useGradient == 1) {
    // One colour for each of the 256 alpha values. The mapping comes after range, contour and
    // noise, so those steps decide which gradient colour a pixel takes.
    uint32_t table[256];
    PsdGradientTable(&e.gradient, table, 256, 0);
    PsdMapAlphaToColors(g, table, 1, e.jitter, CanvasDocX(fx, layer, i), CanvasDocY(fx, layer, i),
                        doc);
  }
  PsdImageKnockOut(g, &shape);
  PsdImageFree(&shape);
  fx->effectDirty[i] = 0;
  return kPsdOk;
}

// The knock-out copy is moved against the light so that it covers the
// layer's own pixels on a canvas that sits at the light's offset.
PsdStatus PsdRenderInnerShadow(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdShadowEffect& e = fx->innerShadow;
  const int64_t s = EffectSize(e.blur);
  const int i = kPsdSlotInnerShadow;
  int dx = 0, dy = 0;
  LightOffset(e.distance, GlobalOr(doc, e.useGlobalAngle, e.angle), &dx, &dy);
  // The border grows by the offset on both sides so that the canvas covers the layer whichever way
  // the shadow falls. With s = 5 and dx = -10 the left edge is at -25 and the border is 15, which
  // puts the shape at -10 and the right edge 5 pixels past the layer.
  const int64_t ax = std::abs(int64_t(dx)), ay = std::abs(int64_t(dy));
  PsdStatus status = ShapeCanvas(fx, i, layer, dx - s - ax, dy - s - ay, s + ax, s + ay,
                                 e.blendMode, e.opacity, e.color);
  if (status != kPsdOk)
    return status;
  PsdImage* g = &fx->effectImages[i];
  // The shadow is cast by what lies outside the shape, so the alpha is inverted before the blur;
  // the copy taken from it later removes everything outside the layer.
  PsdImageInvertAlpha(g);
  PsdImage moved = {nullptr, 0, 0};
  if ((status = CopyCanvas(&moved, g)) != kPsdOk)
    return status;
  PsdImageShift(&moved, -dx, -dy, e.color);
  SpreadAndBlur(g, s, e.intensity);
  PsdImageApplyContour(g, e.contour, e.antiAliased, 0);
  if (e.noise > 0)
    PsdApplyEffectNoise(g, e.noise, CanvasDocX(fx, layer, i), CanvasDocY(fx, layer, i), doc);
  PsdImageKnockOut(g, &moved);
  PsdImageFree(&moved);
  fx->effectDirty[i] = 0;
  return kPsdOk;
}

// The canvas has exactly the layer's size; only the box in which the gradient is placed changes
// between layer and document.
PsdStatus PsdRenderGradientOverlay(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdGradientOverlay& e = fx->gradientOverlay;
  const int i = kPsdSlotGradientOverlay;
  PsdStatus status =
      PrepareCanvas(fx, i, 0, 0, layer->width, layer->height, e.blendMode, e.opacity);
  if (status != kPsdOk)
    return status;
  PsdImage* c = &fx->effectImages[i];
  const bool onLayer = e.alignWithLayer != 0;
  const int64_t w = onLayer ? layer->width : doc->width, h = onLayer ? layer->height : doc->height;
  // Offsets are percentages of the box: a width of 400 with an offset of 25 puts the centre at 200
  // + 100 = 300. The 64-bit w and h keep the products from overflowing.
  int64_t cx = w / 2 + e.offsetX * w / 100, cy = h / 2 + e.offsetY * h / 100;
  // A centre worked out on the document must be moved into the layer's coordinates: 500 on the
  // document is 200 on a layer whose left edge is at 300.
  if (!onLayer) {
    cx -= layer->left;
    cy -= layer->top;
  }
  status = PsdFillPlacedGradient(c, &e.gradient, e.reverse, e.gradientType, cx, cy, w, h, e.angle,
                                 e.scale);
  if (status != kPsdOk)
    return status;
  // The shape and the mask come after the fill, because the fill covers the whole rectangle. The
  // mask's rectangle is in document coordinates, hence the shift by the layer's corner.
  const PsdImage shape = LayerImage(layer);
  PsdImageMultiplyAlpha(c, &shape);
  ApplyLayerMask(c, layer, -int64_t(layer->left), -int64_t(layer->top));
  fx->effectDirty[i] = 0;
  return kPsdOk;
}

// Draws the outer bevel from two blurred silhouettes, the shadow moved away from the light and the
// highlight towards it, both with the layer's own shape cut out. Slots 9 to 13 are handled
// together here.
PsdStatus PsdRenderBevelEmboss(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdBevelEmboss& e = fx->bevelEmboss;
  if (e.style < 0 || e.style > 4)
    return kPsdInvalid;
  const int64_t s = EffectSize(e.size);
  const int32_t angle = GlobalOr(doc, e.useGlobalAngle, e.angle);
  const int32_t altitude = e.useGlobalAngle == 1 ? doc->globalAltitude : e.altitude;
  const double a = double(float(angle) * kPi / 180.0f), el = double(float(altitude) * kPi / 180.0f);
  // The altitude shortens the shift: size 10 at angle 90 and altitude 30 moves by 10 * 0.87,
  // rounded to 9 rows, and a light straight overhead gives none.
  const int dx = -PsdClampToI32(s * std::cos(a) * std::cos(el) + 0.5);
  const int dy = PsdClampToI32(s * std::sin(a) * std::cos(el) + 0.5);
  bool used[14] = {false};
  if (e.style == 0)
    used[9] = used[10] = true;
  else if (e.style == 1)
    used[11] = used[12] = true;
  else
    used[9] = used[10] = used[11] = used[12] = true;
  used[13] = e.useTexture != 0;
  // Indexed by slot number like used and opacities; the loop reads entries 9 to 13 only. Odd slots
  // 9 and 11 are shadows, 10 and 12 highlights, 13 the texture.
  const int32_t modes[14] = {0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             e.shadowBlendMode,
                             e.highlightBlendMode,
                             e.shadowBlendMode,
                             e.highlightBlendMode,
                             kPsdBlendOverlay};
  // The texture depth is a percentage from the file, its opacity a byte.
  const uint8_t textureOpacity =
      uint8_t(std::min<int64_t>(255, std::max<int64_t>(0, int64_t(e.textureDepth) * 255 / 100)));
  // Must stay in step with the slot order of modes.
  const uint8_t opacities[14] = {0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 e.shadowOpacity,
                                 e.highlightOpacity,
                                 e.shadowOpacity,
                                 e.highlightOpacity,
                                 textureOpacity};
  for (int i = 9; i <= 13; ++i) {
    if (!used[i]) {
      fx->effectOpacities[i] = 0;
      continue;
    }
    // The border is 2 * s on each side: room for the blur by s and for the shift, which is at most
    // s.
    const PsdStatus status = PrepareCanvas(fx, i, -2 * s, -2 * s, layer->width + 4 * s,
                                           layer->height + 4 * s, modes[i], opacities[i]);
    if (status != kPsdOk)
      return status;
  }
  const PsdImage shape = LayerImage(layer);
  // Every accepted style prepares at least two canvases of this same size above, so PrepareCanvas
  // has already refused sizes that the int32 casts could not hold.
  PsdImage p = {nullptr, 0, 0};
  PsdStatus status =
      PsdImageCreate(&p, int32_t(layer->width + 4 * s), int32_t(layer->height + 4 * s));
  if (status != kPsdOk)
    return status;
  PsdImagePad(&p, &shape, int32_t(2 * s), int32_t(2 * s));
  PsdImageSetColour(&p, e.shadowColor);
  PsdBlurAlpha(&p, double(s));
  // Only the outer bevel is drawn; the canvases of the other styles are
  // kept transparent to the compositing.
  for (int i = 9; i <= 13; ++i)
    if (!(e.style == 0 && (i == 9 || i == 10)))
      fx->effectOpacities[i] = 0;
  if (e.style == 0) {
    PsdImage* shadow = &fx->effectImages[9];
    PsdImage* highlight = &fx->effectImages[10];
    PsdImageCopy(shadow, &p);
    PsdImageShift(shadow, dx, dy, kPsdNoColor);
    PsdImageCopy(highlight, &p);
    PsdImageSetColour(highlight, e.highlightColor);
    PsdImageShift(highlight, -dx, -dy, kPsdNoColor);
    // Both canvases have their copies of the blurred shape by now, so p is reused for the sharp
    // one that the knock-out needs.
    PsdImagePad(&p, &shape, int32_t(2 * s), int32_t(2 * s));
    PsdImageKnockOut(shadow, &p);
    PsdImageKnockOut(highlight, &p);
    // effectLeft and effectTop are -2 * s here, so the mask moves by 2 * s less the layer's
    // corner, matching the padding of the shape.
    for (int i = 9; i <= 10; ++i)
      ApplyLayerMask(&fx->effectImages[i], layer, -int64_t(fx->effectLeft[i]) - layer->left,
                     -int64_t(fx->effectTop[i]) - layer->top);
    PsdImageApplyContour(highlight, e.contour, 1, 1);
  }
  PsdImageFree(&p);
  fx->effectDirty[kPsdSlotBevel] = 0;
  return kPsdOk;
}

// The knock-out copy is moved against the light, onto the layer's own
// pixels, since the canvas itself sits at the light's offset.
PsdStatus PsdRenderDropShadow(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdShadowEffect& e = fx->dropShadow;
  const int64_t s = EffectSize(e.blur);
  const int i = kPsdSlotDropShadow;
  int dx = 0, dy = 0;
  LightOffset(e.distance, GlobalOr(doc, e.useGlobalAngle, e.angle), &dx, &dy);
  // The shape lies s pixels inside a canvas placed at dx - s, so it sits at dx from the layer.
  // Distance 10 at angle 90 gives dx = 0 and dy = 10, a shadow straight below.
  PsdStatus status =
      ShapeCanvas(fx, i, layer, dx - s, dy - s, s, s, e.blendMode, e.opacity, e.color);
  if (status != kPsdOk)
    return status;
  PsdImage* g = &fx->effectImages[i];
  PsdImage knock = {nullptr, 0, 0};
  // Without the knock-out the shadow stays whole beneath the layer and no copy is made. When it is
  // made, it must precede the blur.
  if (e.knocksOut == 1) {
    if ((status = CopyCanvas(&knock, g)) != kPsdOk)
      return status;
    PsdImageShift(&knock, -dx, -dy, kPsdNoColor);
  }
  SpreadAndBlur(g, s, e.intensity);
  PsdImageApplyContour(g, e.contour, e.antiAliased, 1);
  if (e.noise > 0)
    PsdApplyEffectNoise(g, e.noise, CanvasDocX(fx, layer, i), CanvasDocY(fx, layer, i), doc);
  if (e.knocksOut == 1) {
    PsdImageKnockOut(g, &knock);
    PsdImageFree(&knock);
  }
  fx->effectDirty[i] = 0;
  return kPsdOk;
}

// Works like the outer glow on the inverted silhouette: the surroundings are blurred into the
// shape, and the sharp surroundings are then knocked out so that only the part inside remains.
PsdStatus PsdRenderInnerGlow(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdInnerGlow& e = fx->innerGlow;
  const int64_t s = EffectSize(e.blur);
  const int i = kPsdSlotInnerGlow;
  PsdStatus status = ShapeCanvas(fx, i, layer, -s, -s, s, s, e.blendMode, e.opacity, e.color);
  if (status != kPsdOk)
    return status;
  PsdImage* g = &fx->effectImages[i];
  PsdImageInvertAlpha(g);
  PsdImage outside = {nullptr, 0, 0};
  if ((status = CopyCanvas(&outside, g)) != kPsdOk)
    return status;
  if (e.technique == 1)
    PsdImageHardenAlpha(g, 1);
  SpreadAndBlur(g, s, e.intensity);
  PsdImageApplyRange(g, e.range);
  // Up to here the glow is strongest at the edge; source 0 turns it round so that it is strongest
  // in the middle. This has to precede the contour, which then acts on the final direction.
  if (e.source == 0)
    PsdImageInvertAlpha(g);
  PsdImageApplyContour(g, e.contour, e.antiAliased, 0);
  if (e.noise > 0)
    PsdApplyEffectNoise(g, e.noise, CanvasDocX(fx, layer, i), CanvasDocY(fx, layer, i), doc);
  if (e.useGradient == 1) {
    uint32_t table[256];
    PsdGradientTable(&e.gradient, table, 256, 0);
    PsdMapAlphaToColors(g, table, 0, e.jitter, CanvasDocX(fx, layer, i), CanvasDocY(fx, layer, i),
                        doc);
  }
  PsdImageKnockOut(g, &outside);
  PsdImageFree(&outside);
  fx->effectDirty[i] = 0;
  return kPsdOk;
}

// Scales each alpha in out by the difference between two samples of source taken at opposite
// offsets. source must be a different image from out, as pixels already written would otherwise be
// read back as samples.
void PsdSatinCombine(PsdImage* out, const PsdImage* source, uint8_t invert, int dx, int dy) {
  if (!out || !out->pixels || !source || !source->pixels)
    return;
  // An offset as large as the canvas leaves out as it was.
  if (std::abs(int64_t(dx)) >= out->width || std::abs(int64_t(dy)) >= out->height)
    return;
  auto alphaAt = [source](int64_t x, int64_t y) -> int {
    if (x < 0 || y < 0 || x >= source->width || y >= source->height)
      return 0;
    return int(source->pixels[y * source->width + x] >> 24);
  };
  for (int32_t y = 0; y < out->height; ++y)
    for (int32_t x = 0; x < out->width; ++x) {
      uint32_t& p = out->pixels[int64_t(y) * out->width + x];
      const int d = std::abs(alphaAt(int64_t(x) - dx, int64_t(y) - dy) -
                             alphaAt(int64_t(x) + dx, int64_t(y) + dy));
      const uint32_t alpha = p >> 24;
      // For alpha 255 and a difference of 55 this gives 54, or 199 when inverted. The shift
      // divides by 256, so full alpha with a full difference ends at 254.
      const uint32_t result = invert == 1 ? ((255 - d) * alpha) >> 8 : (alpha * uint32_t(d)) >> 8;
      p = (p & 0x00FFFFFFu) | result << 24;
    }
}

PsdStatus PsdRenderSatin(PsdDocument*, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdSatin& e = fx->satin;
  const int64_t s = EffectSize(e.size);
  const int i = kPsdSlotSatin;
  PsdStatus status = PrepareCanvas(fx, i, -s, -s, layer->width + 2 * s, layer->height + 2 * s,
                                   e.blendMode, e.opacity);
  if (status != kPsdOk)
    return status;
  PsdImage* out = &fx->effectImages[i];
  PsdImageFill(out, e.color);
  PsdImage a = {nullptr, 0, 0}, b = {nullptr, 0, 0};
  if ((status = PsdImageCreate(&a, out->width, out->height)) != kPsdOk)
    return status;
  // a becomes the masked shape, later blurred as the source of the samples; b is the inverse of
  // the shape before masking and trims the result at the layer's edge.
  Silhouette(&a, layer, int32_t(s), int32_t(s), e.color);
  if ((status = CopyCanvas(&b, &a)) != kPsdOk) {
    PsdImageFree(&a);
    return status;
  }
  PsdImageInvertAlpha(&b);
  ApplyLayerMask(&a, layer, s - layer->left, s - layer->top);
  // out needs the sharp, masked alpha, so it is copied before a is blurred.
  PsdImageCopy(out, &a);
  PsdBlurAlpha(&a, double(s));
  PsdImageApplyContour(&a, e.contour, e.antiAliased, 0);
  int dx = 0, dy = 0;
  // Satin uses its own angle; there is no switch to the document's angle here.
  LightOffset(e.distance, e.angle, &dx, &dy);
  PsdSatinCombine(out, &a, e.invert, dx, dy);
  PsdImageKnockOut(out, &b);
  PsdImageFree(&b);
  PsdImageFree(&a);
  fx->effectDirty[i] = 0;
  return kPsdOk;
}

// ShapeCanvas does all the painting; with no border, Silhouette takes the alpha directly instead
// of padding.
PsdStatus PsdRenderColorOverlay(PsdDocument*, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdColorOverlay& e = fx->colorOverlay;
  const int i = kPsdSlotColorOverlay;
  const PsdStatus status = ShapeCanvas(fx, i, layer, 0, 0, 0, 0, e.blendMode, e.opacity, e.color);
  if (status != kPsdOk)
    return status;
  fx->effectDirty[i] = 0;
  return kPsdOk;
}

// Returns the first pattern whose id matches, or null when none does or the document has no
// patterns. The result points into the document's own array, so the caller must not free it.
const PsdPattern* PsdFindPattern(const PsdDocument* doc, const char* id) {
  for (int i = 0; doc->patterns && i < doc->patternCount; ++i)
    if (strncmp(doc->patterns[i].id, id, sizeof doc->patterns[i].id) == 0)
      return &doc->patterns[i];
  return nullptr;
}

PsdStatus PsdRenderPatternOverlay(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdPatternOverlay& e = fx->patternOverlay;
  const int i = kPsdSlotPatternOverlay;
  const PsdStatus status =
      PrepareCanvas(fx, i, 0, 0, layer->width, layer->height, e.blendMode, e.opacity);
  if (status != kPsdOk)
    return status;
  PsdImage* c = &fx->effectImages[i];
  // Without a matching pattern the canvas shows nothing.
  PsdImageFill(c, kPsdNoColor);
  // A missing pattern is not an error: the render still succeeds and clears the dirty flag. The
  // fill above is needed because PrepareCanvas may hand back a buffer with earlier pixels.
  if (const PsdPattern* pattern = PsdFindPattern(doc, e.pattern.id))
    PsdTilePattern(c, pattern, e.scale, e.phaseX, e.phaseY);
  const PsdImage shape = LayerImage(layer);
  PsdImageMultiplyAlpha(c, &shape);
  ApplyLayerMask(c, layer, -int64_t(layer->left), -int64_t(layer->top));
  fx->effectDirty[i] = 0;
  return kPsdOk;
}
