// The stroke layer effect: a line along the outline of the layer's pixels,
// outside, inside or centred, in a colour, a gradient or a pattern.
#include "psd/PsdEffectShared.h"

using namespace psdfx;

namespace {

// Renders the stroke effect of one layer into the effect image of its slot. PsdRenderStroke
// prepares a canvas with room for the line, DrawLine sets its coverage, and only then does the
// chosen fill supply colour. One scratch image, work, serves in turn as the padded layer shape,
// the seam filler and the source of gradient or pattern colour, so the order of these steps
// matters.
enum Position { kOutside = 0, kInsideLine = 1, kCentre = 2 };
enum Fill { kColourFill = 0, kGradientFill = 1, kPatternFill = 2 };

// Outside and inside lines are drawn at twice the size because the knock-out then removes the half
// on the wrong side of the outline: a size of 3 draws 6 and keeps 3. A centred line keeps both
// halves, so it is drawn at s itself. The first two cases alter shape, so the caller has to pad it
// again before reusing it.
PsdStatus DrawLine(PsdImage* out, PsdImage* shape, int32_t position, int64_t s) {
  switch (position) {
    case kOutside:
      PsdStrokeMask(out, shape, int(2 * s));
      PsdImageHardenAlpha(shape, 1);
      PsdImageKnockOut(out, shape);
      return kPsdOk;
    case kInsideLine:
      PsdStrokeMask(out, shape, int(2 * s));
      PsdImageHardenAlpha(shape, 1);
      PsdImageInvertAlpha(shape);
      PsdImageKnockOut(out, shape);
      return kPsdOk;
    case kCentre:
      PsdStrokeMask(out, shape, int(s));
      return kPsdOk;
    default:
      return kPsdInvalid;
  }
}

// With alignWithLayer set to 1 the gradient box follows the outer bounds of the line: for a layer
// 100 wide and a size of 10 it is 120 outside, 100 inside and 110 centred. Otherwise the box has
// the document's size. Offsets are percentages of the box.
PsdStatus FillGradient(PsdImage* canvas, const PsdDocument* doc, const PsdLayerRecord* layer,
                       const PsdStroke& e, int64_t s) {
  const int64_t w = canvas->width, h = canvas->height;
  int64_t boxW, boxH, cx, cy;
  if (e.alignWithLayer == 1) {
    boxW =
        e.position == kOutside ? w : (e.position == kInsideLine ? layer->width : layer->width + s);
    boxH = e.position == kOutside ? h
                                  : (e.position == kInsideLine ? layer->height : layer->height + s);
    cx = w / 2 + e.offsetX * boxW / 100;
    cy = h / 2 + e.offsetY * boxH / 100;
  } else {
    boxW = doc->width;
    boxH = doc->height;
    cx = boxW / 2 + e.offsetX * boxW / 100 - layer->left;
    cy = boxH / 2 + e.offsetY * boxH / 100 - layer->top;
  }
  return PsdFillPlacedGradient(canvas, &e.gradient, e.reverse, e.gradientType, cx, cy, boxW, boxH,
                               e.angle, e.gradientScale);
}

}  // namespace

PsdStatus PsdRenderStroke(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx) {
  const PsdStroke& e = fx->stroke;
  const int64_t s = EffectSize(e.size);
  const int i = kPsdSlotStroke;
  // The canvas grows by s on all four sides whatever the position, so layer pixel (0, 0) lies at
  // (s, s).
  PsdStatus status = PrepareCanvas(fx, i, -s, -s, layer->width + 2 * s, layer->height + 2 * s,
                                   e.blendMode, e.opacity);
  if (status != kPsdOk)
    return status;
  PsdImage* out = &fx->effectImages[i];
  PsdImage work = {nullptr, 0, 0};
  if ((status = PsdImageCreate(&work, out->width, out->height)) != kPsdOk)
    return status;
  const PsdImage shape = LayerImage(layer);
  PsdImagePad(&work, &shape, int32_t(s), int32_t(s));
  PsdImageFill(out, kPsdNoColor);
  status = DrawLine(out, &work, e.position, s);
  if (status == kPsdOk) {
    // The layer's soft edge fills the seam between its pixels and the line.
    PsdImagePad(&work, &shape, int32_t(s), int32_t(s));
    // These offsets turn document coordinates into canvas ones: x = layer->left lands on s.
    ApplyLayerMask(&work, layer, s - layer->left, s - layer->top);
    PsdImageInvertCoverage(&work);
    PsdImageCompositeOver(out, &work);
    if (e.fillType == kColourFill) {
      PsdImageSetColour(out, e.color);
    } else if (e.fillType == kPatternFill) {
      if (const PsdPattern* pattern = PsdFindPattern(doc, e.pattern.id))
        PsdTilePattern(&work, pattern, e.patternScale, int(e.phaseX + s), int(e.phaseY + s));
      PsdImageCopyColour(out, &work);
    } else if (e.fillType == kGradientFill) {
      status = FillGradient(&work, doc, layer, e, s);
      if (status == kPsdOk)
        PsdImageCopyColour(out, &work);
    } else {
      status = kPsdInvalid;
    }
  }
  PsdImageFree(&work);
  // A failed render leaves the dirty flag as it was.
  if (status == kPsdOk)
    fx->effectDirty[i] = 0;
  return status;
}
