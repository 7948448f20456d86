// Compositing, adjustment and layer-effect routines over a document the
// reader loaded. Plain integer arithmetic on 8-bit channels: the product of
// two channel values is scaled by a shift of 8, a doubled product by 7.
#pragma once

#include "psd/PsdReader.h"

// Status codes of these routines, beside the reader's.
enum : int {
  kPsdNoLayer = -21,
  kPsdNotAdjustment = -22,
  kPsdNoEffect = -23,
  kPsdImageMissing = -50,
  kPsdImageSizeMismatch = -51,
  kPsdMaskMissing = -52,
  kPsdRangeOutside = -53,
  kPsdOutsideDocument = -100,
  kPsdBadEffectsVersion = -516
};

enum PsdBlendModeNumber {
  kPsdBlendNormal = 0,
  kPsdBlendDissolve = 1,
  kPsdBlendDarken = 2,
  kPsdBlendMultiply = 3,
  kPsdBlendColorBurn = 4,
  kPsdBlendLinearBurn = 5,
  kPsdBlendLighten = 6,
  kPsdBlendScreen = 7,
  kPsdBlendColorDodge = 8,
  kPsdBlendLinearDodge = 9,
  kPsdBlendOverlay = 10,
  kPsdBlendSoftLight = 11,
  kPsdBlendHardLight = 12,
  kPsdBlendVividLight = 13,
  kPsdBlendLinearLight = 14,
  kPsdBlendPinLight = 15,
  kPsdBlendHardMix = 16,
  kPsdBlendDifference = 17,
  kPsdBlendExclusion = 18,
  kPsdBlendHue = 19,
  kPsdBlendSaturation = 20,
  kPsdBlendColor = 21,
  kPsdBlendLuminosity = 22,
  kPsdBlendPassThrough = 23
};

// Effect slots of PsdLayerEffects; the bevel draws canvases 9 to 13.
enum PsdEffectSlot {
  kPsdSlotDropShadow = 0,
  kPsdSlotInnerShadow = 1,
  kPsdSlotOuterGlow = 2,
  kPsdSlotInnerGlow = 3,
  kPsdSlotSatin = 4,
  kPsdSlotColorOverlay = 5,
  kPsdSlotGradientOverlay = 6,
  kPsdSlotPatternOverlay = 7,
  kPsdSlotStroke = 8,
  kPsdSlotBevel = 9
};

// A double truncated toward zero into 32 bits; NaN gives 0.
inline int32_t PsdClampToI32(double v) {
  if (!(v == v))
    return 0;
  if (v >= 2147483647.0)
    return INT32_MAX;
  if (v <= -2147483648.0)
    return INT32_MIN;
  return int32_t(v);
}

// Right and bottom exclusive.
struct PsdRect {
  int32_t left, top, right, bottom;
};

// Colour.
inline uint8_t PsdAlphaOf(uint32_t v) {
  return uint8_t(v >> 24);
}
inline uint8_t PsdRedOf(uint32_t v) {
  return uint8_t((v & 0xFF0000u) >> 16);
}
inline uint8_t PsdGreenOf(uint32_t v) {
  return uint8_t((v & 0xFF00u) >> 8);
}
inline uint8_t PsdBlueOf(uint32_t v) {
  return uint8_t(v & 0xFFu);
}
void PsdRgbToHsl(int r, int g, int b, int* hue, int* saturation, int* lightness);
void PsdHslToRgb(int hue, int saturation, int lightness, int* r, int* g, int* b);
int PsdLightness(int r, int g, int b);
void PsdRgbToCmyk(int r, int g, int b, int* c, int* m, int* y, int* k);
void PsdCmykToRgb(int c, int m, int y, int k, int* r, int* g, int* b);
uint32_t PsdCmykToArgb(int alpha, double c, double m, double y, double k);
uint32_t PsdXyzToOpaqueArgb(double x, double y, double z);

// Rectangles.
void PsdRectSet(PsdRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void PsdRectCopy(PsdRect* dst, const PsdRect* src);
int32_t PsdRectWidth(const PsdRect* r);
int32_t PsdRectHeight(const PsdRect* r);
bool PsdRectEqual(const PsdRect* a, const PsdRect* b);
bool PsdRectIsEmpty(const PsdRect* r);
bool PsdRectContains(const PsdRect* r, int32_t x, int32_t y);
bool PsdRectIntersect(const PsdRect* a, const PsdRect* b, PsdRect* out);
void PsdRectOffset(PsdRect* r, int32_t dx, int32_t dy);
void PsdRectInflate(PsdRect* r, int32_t dx, int32_t dy);
bool PsdRectDifference(const PsdRect* a, const PsdRect* b, PsdRect* out);

// Adjustment pixel loops: the merged picture at (x, y) of rect goes through
// the tables into the adjustment layer's own pixel there; alpha is copied.
typedef void (*PsdPixelFunction)(const void* param, int* r, int* g, int* b);
void PsdApplyLut(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect,
                 const uint8_t* table);
void PsdApplyChannelLuts(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect,
                         const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                         int preserveLuminosity);
void PsdApplyGrayLut(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect,
                     const uint8_t* table);
void PsdApplyPixelFunction(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect,
                           PsdPixelFunction function, const void* param);
int PsdMarkAdjustmentChanged(PsdLayerRecord* layer);

// Adjustments, one per adjustment layer kind: true when they ran.
bool PsdApplyLevels(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyCurves(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyBrightnessContrast(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyColorBalance(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyHueSaturation(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplySelectiveColor(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyThreshold(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyInvert(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyPosterize(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyChannelMixer(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyGradientMap(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyPhotoFilter(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
// out = a x b for row-major 4 x 4 matrices.
void PsdMatrix4Multiply(const double* a, const double* b, double* out);
// One Catmull-Rom segment from point 1 to point 2 of the four, drawn into a
// 256-entry table by forward differencing, as curves and contours use it.
void PsdCurveSegment(uint8_t* table, const double* x, const double* y);

// Effect canvas.
PsdStatus PsdImageCreate(PsdImage* image, int32_t width, int32_t height);
PsdStatus PsdImageFree(PsdImage* image);
PsdStatus PsdImageBindScratch(PsdImage* image, int32_t width, int32_t height, PsdDocument* doc);
PsdStatus PsdImageFill(PsdImage* image, uint32_t value);
PsdStatus PsdImageSetColour(PsdImage* image, uint32_t colour);
PsdStatus PsdImageSetAlpha(PsdImage* image, uint8_t alpha);
PsdStatus PsdImageCopy(PsdImage* dst, const PsdImage* src);
PsdStatus PsdImageCopyAlpha(PsdImage* dst, const PsdImage* src);
PsdStatus PsdImageCopyColour(PsdImage* dst, const PsdImage* src);
PsdStatus PsdImageMultiplyAlpha(PsdImage* dst, const PsdImage* src);
PsdStatus PsdImageKnockOut(PsdImage* dst, const PsdImage* src);
PsdStatus PsdImageInvertAlpha(PsdImage* image);
PsdStatus PsdImageInvertCoverage(PsdImage* image);
PsdStatus PsdImageHardenAlpha(PsdImage* image, int soft);
PsdStatus PsdImageApplyRange(PsdImage* image, int range);
PsdStatus PsdImageApplyContour(PsdImage* image, const uint8_t* contour, int antiAliased,
                               int multiply);
PsdStatus PsdImageCompositeOver(PsdImage* dst, const PsdImage* src);
// The user mask fields of a layer record, moved into canvas coordinates.
struct PsdMask {
  int32_t top, left, bottom, right;
  int32_t width, height;
  uint8_t defaultColor;
  uint8_t relative;
  uint8_t disabled;
  uint8_t invert;
  const uint8_t* pixels;
};
PsdStatus PsdImageApplyMask(PsdImage* image, const PsdMask* mask);
PsdStatus PsdImagePad(PsdImage* dst, const PsdImage* src, int32_t borderX, int32_t borderY);
PsdStatus PsdImageShift(PsdImage* image, int32_t dx, int32_t dy, uint32_t fill);
bool PsdClipBlit(const PsdImage* dst, const PsdImage* src, const PsdRect* dstRect,
                 const PsdRect* srcRect, PsdRect* dstOut, PsdRect* srcOut);
PsdStatus PsdImageBlit(PsdImage* dst, const PsdImage* src, const PsdRect* dstRect,
                       const PsdRect* srcRect);
PsdStatus PsdImageResample(PsdImage* dst, const PsdImage* src);
uint32_t PsdImageGetPixel(const PsdImage* image, int32_t x, int32_t y);
uint32_t PsdImageSample(const PsdImage* image, int32_t x, int32_t y);

// Alpha blur and numbers.
void PsdBlurAlpha(PsdImage* image, double radius);
int* PsdGaussCurve(double sigma, int* half);
void PsdRunLengthEncode(const uint8_t* line, int* pairs, int n);
float PsdFastSqrt(float x);
int32_t PsdF6FromFloat(float x);
int32_t PsdF6FromInt(int32_t i);
int32_t PsdF6Floor(int32_t v);
int32_t PsdF6Ceil(int32_t v);
int32_t PsdF6Round(int32_t v);
int32_t PsdF16FromFloat(float x);
int32_t PsdF16FromInt(int32_t i);
int32_t PsdF16Floor(int32_t v);
int32_t PsdF16Ceil(int32_t v);
int32_t PsdF16Round(int32_t v);
float PsdF16ToFloat(int32_t v);
int32_t PsdF16Mul(int32_t a, int32_t b);
int32_t PsdF16Div(int32_t a, int32_t b);
int32_t PsdF24FromFloat(float x);
int32_t PsdF24FromInt(int32_t i);
int32_t PsdF24Floor(int32_t v);
int32_t PsdF24Ceil(int32_t v);
int32_t PsdF24Round(int32_t v);
float PsdF24ToFloat(int32_t v);
bool PsdOpaqueBounds(const PsdImage* image, int* left, int* top, int* right, int* bottom);

// Gradients.
void PsdGradientTable(const PsdGradient* gradient, uint32_t* table, int n, uint8_t reverse);
PsdStatus PsdFillLinearGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                                int x0, int y0, int x1, int y1);
PsdStatus PsdFillRadialGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                                int cx, int cy, int radius);
PsdStatus PsdFillAngleGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                               int cx, int cy, int angle);
PsdStatus PsdFillReflectedGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                                   int x0, int y0, int x1, int y1);
PsdStatus PsdFillDiamondGradient(PsdImage* image, const PsdGradient* gradient, uint8_t reverse,
                                 int cx, int cy, int radius, int angle);

// Outline stroking.
struct PsdOutlineEdge {
  int32_t x0, y0, x1, y1;
  uint8_t used;
};
bool PsdStrokeMask(PsdImage* target, const PsdImage* source, int width);
bool PsdTraceOutline(const PsdImage* source, PsdOutlineEdge** edges, int* count, int* left,
                     int* top, int* right, int* bottom);
PsdOutlineEdge* PsdChainOutline(PsdOutlineEdge* edges, int count, int* contours);

// Effect pixel routines.
void PsdApplyEffectNoise(PsdImage* canvas, int noise, int docX, int docY, PsdDocument* doc);
void PsdMapAlphaToColors(PsdImage* canvas, const uint32_t* table, int soft, int jitter, int docX,
                         int docY, PsdDocument* doc);
PsdStatus PsdTilePattern(PsdImage* canvas, const PsdPattern* pattern, int scale, int phaseX,
                         int phaseY);

// Layer-effect descriptors.
void PsdGradientOverlayDefaults(PsdGradientOverlay* e);
void PsdSatinFxDefaults(PsdSatin* e);
void PsdPatternOverlayFxDefaults(PsdPatternOverlay* e);
void PsdStrokeFxDefaults(PsdStroke* e);
int32_t PsdReadBlendModeEnum(PsdDocument* doc);
int32_t PsdReadBevelTechnique(PsdDocument* doc);
PsdStatus PsdReadPoint(PsdDocument* doc, int32_t* x, int32_t* y);
PsdStatus PsdReadContour(uint8_t* contour, PsdDocument* doc);
void PsdBuildContour(uint8_t* contour, int count, const uint8_t* inputs, const uint8_t* outputs,
                     const uint8_t* corners);
PsdStatus PsdReadOuterGlowFx(PsdDocument* doc, PsdOuterGlow* e);
PsdStatus PsdReadBevelEmbossFx(PsdDocument* doc, PsdBevelEmboss* e);
PsdStatus PsdReadInnerShadowFx(PsdDocument* doc, PsdShadowEffect* e);
PsdStatus PsdReadGradientOverlayFx(PsdDocument* doc, PsdGradientOverlay* e);
PsdStatus PsdReadDropShadowFx(PsdDocument* doc, PsdShadowEffect* e);
PsdStatus PsdReadInnerGlowFx(PsdDocument* doc, PsdInnerGlow* e);
PsdStatus PsdReadSatinFx(PsdDocument* doc, PsdSatin* e);
PsdStatus PsdReadColorOverlayFx(PsdDocument* doc, PsdColorOverlay* e);
PsdStatus PsdReadPatternOverlayFx(PsdDocument* doc, PsdPatternOverlay* e);
PsdStatus PsdReadStrokeFx(PsdDocument* doc, PsdStroke* e);
// An "lfx2" block at the stream's position, appended to the layer's entries.
PsdStatus PsdReadLfx2(PsdDocument* doc, PsdLayerRecord* layer);

// Layer-effect renderers: each paints its slot's canvas.
PsdStatus PsdRenderDropShadow(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
PsdStatus PsdRenderInnerShadow(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
PsdStatus PsdRenderOuterGlow(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
PsdStatus PsdRenderInnerGlow(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
PsdStatus PsdRenderSatin(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
PsdStatus PsdRenderColorOverlay(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
PsdStatus PsdRenderGradientOverlay(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
PsdStatus PsdRenderPatternOverlay(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
PsdStatus PsdRenderStroke(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
PsdStatus PsdRenderBevelEmboss(PsdDocument* doc, PsdLayerRecord* layer, PsdLayerEffects* fx);
void PsdSatinCombine(PsdImage* out, const PsdImage* source, uint8_t invert, int dx, int dy);
// A gradient of a type placed around (cx, cy) in a box, at an angle in
// degrees and a scale in percent, as the overlay and the stroke place it.
PsdStatus PsdFillPlacedGradient(PsdImage* canvas, const PsdGradient* gradient, uint8_t reverse,
                                int32_t type, int64_t cx, int64_t cy, int64_t boxW, int64_t boxH,
                                int32_t angle, int64_t scale);
// The first document pattern with the identifier, or null.
const PsdPattern* PsdFindPattern(const PsdDocument* doc, const char* id);

// Layer compositing into the document's merged picture.
PsdStatus PsdCompositeLayers(PsdDocument* doc, int x, int y, int w, int h);
PsdStatus PsdCreateDissolveNoise(PsdDocument* doc);
void PsdClearCompositeRect(PsdDocument* doc, const PsdRect* rect);
bool PsdNeedsBlendRanges(const PsdDocument* doc, const PsdLayerRecord* layer);
void PsdBlendLayerNormal(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect);
void PsdBlendLayerMode(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect);
void PsdBlendLayerNormalRanges(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect);
void PsdBlendLayerModeRanges(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect);
// Blends with the routine the layer's mode, group and ranges call for.
void PsdBlendLayer(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* rect);
bool PsdApplyAdjustmentLayer(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* rect);
// One channel of a blend mode, b the backdrop and s the source; modes that
// leave the backdrop as it is give b.
int PsdBlendChannel(int mode, int b, int s);
// The layer and every group around it are visible.
bool PsdLayerShown(const PsdLayerRecord* layer);

// Effect drawing around a layer.
int PsdMarkEffectChanged(PsdLayerRecord* layer, int slot);
void PsdCompositeEffect(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* area,
                        PsdLayerEffects* fx, int canvas);
bool PsdDrawEffectsBelow(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* area);
bool PsdDrawEffectsAbove(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* area);
PsdLayerEffects* PsdLayerEffectsOf(PsdLayerRecord* layer);

// Pictures for the page import.
struct PsdPicture {
  uint32_t* pixels;   // width x height ARGB words, owned: PsdFreePicture
  int32_t left, top;  // document position of the first pixel
  int32_t width, height;
};
// The document's flattened picture as the file holds it; an RGB document
// whose one extra channel is an alpha channel takes that as its alpha.
PsdStatus PsdCompositePicture(const PsdDocument* doc, PsdPicture* out);
// Layer index's pixels with its effects drawn beneath and above, over the
// layer's rectangle grown by the effects; -3 for a layer without pixels.
PsdStatus PsdLayerPicture(PsdDocument* doc, int index, PsdPicture* out);
void PsdFreePicture(PsdPicture* picture);
// The text of a type layer (its first entry), UTF-16 in host order with
// carriage returns as line feeds: the number of units, of which at most
// capacity are copied; -1 when the layer is no type layer.
int PsdLayerText(const PsdLayerRecord* layer, uint16_t* units, int capacity);
