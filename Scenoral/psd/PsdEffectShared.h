// Shared by the layer-effect readers and renderers: keys, class identifiers
// and typed values as the descriptor format lays them out, and the set-up of
// effect canvases around a layer.
#pragma once

#include "psd/PsdRender.h"

#include <cmath>
#include <cstring>

namespace psdfx {

// A handler's answer for a key that is not one of its reader's.
constexpr int kNotMine = 1;
constexpr int kKeyBuffer = 256;

// A key: a four-character code, or text when its length is not zero.
struct Key {
  uint32_t id = 0;
  char text[kKeyBuffer] = {0};
  bool isText = false;
};

constexpr uint32_t CodeOf(const char* s) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
         uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// Text longer than the buffer keeps its first 255 bytes; the rest is passed.
inline void ReadKey(PsdDocument* doc, Key* key) {
  const uint32_t length = PsdReadU32(doc);
  if (length == 0) {
    key->id = PsdReadU32(doc);
    key->isText = false;
    return;
  }
  const uint32_t kept = length < kKeyBuffer ? length : kKeyBuffer - 1;
  memset(key->text, 0, sizeof key->text);
  PsdRead(doc, key->text, int32_t(kept));
  PsdSkipTo(doc, doc->consumed + (int64_t(length) - kept));
  key->id = 0;
  key->isText = true;
}

// Name and class identifier at the start of a descriptor.
inline void SkipDescriptorClass(PsdDocument* doc) {
  PsdSkipUnicodeString(doc);
  const uint32_t length = PsdReadU32(doc);
  if (length != 0)
    PsdSkipTo(doc, doc->consumed + length);
  else
    PsdReadU32(doc);
}

inline int Bool(PsdDocument* doc, uint32_t type, uint8_t* out) {
  if (type != PsdKey("bool"))
    return kPsdInvalid;
  *out = PsdReadU8(doc);
  return kPsdOk;
}

inline bool UnitDouble(PsdDocument* doc, uint32_t type, uint32_t unit, double* value) {
  if (type != PsdKey("UntF") || PsdReadU32(doc) != unit)
    return false;
  *value = PsdReadDouble(doc);
  return true;
}

inline int Unit(PsdDocument* doc, uint32_t type, uint32_t unit, int32_t* out) {
  double v = 0;
  if (!UnitDouble(doc, type, unit, &v))
    return kPsdInvalid;
  *out = PsdClampToI32(v);
  return kPsdOk;
}

// An angle in degrees, whole degrees as the file gives them, brought into
// -180..180 as Photoshop stores it: the same direction, and the placement
// of gradients never meets a wild value.
inline int Angle(PsdDocument* doc, uint32_t type, int32_t* out) {
  int32_t degrees = 0;
  if (Unit(doc, type, PsdKey("#Ang"), &degrees) != kPsdOk)
    return kPsdInvalid;
  degrees %= 360;
  if (degrees > 180)
    degrees -= 360;
  else if (degrees < -180)
    degrees += 360;
  *out = degrees;
  return kPsdOk;
}

// Scales in percent, as far as Photoshop lets them go.
constexpr int32_t kMinGradientScale = 10;
constexpr int32_t kMaxGradientScale = 150;
constexpr int32_t kMinPatternScale = 1;
constexpr int32_t kMaxPatternScale = 1000;

inline int32_t HeldTo(int32_t v, int32_t lo, int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// A percentage held to lo..hi.
inline int HeldPercent(PsdDocument* doc, uint32_t type, int32_t lo, int32_t hi, int32_t* out) {
  int32_t v = 0;
  if (Unit(doc, type, PsdKey("#Prc"), &v) != kPsdOk)
    return kPsdInvalid;
  *out = HeldTo(v, lo, hi);
  return kPsdOk;
}

// A gradient's centre moves by a percentage of its box; an offset beyond
// the largest document from a box of one pixel means nothing more.
constexpr int32_t kMaxOffsetPercent = 100 * kPsdMaxDimension;

inline void HoldOffset(int32_t* x, int32_t* y) {
  *x = HeldTo(*x, -kMaxOffsetPercent, kMaxOffsetPercent);
  *y = HeldTo(*y, -kMaxOffsetPercent, kMaxOffsetPercent);
}

// A percentage as a byte; values beyond 0..100 percent are held to it.
inline int Opacity(PsdDocument* doc, uint32_t type, uint8_t* out) {
  double v = 0;
  if (!UnitDouble(doc, type, PsdKey("#Prc"), &v))
    return kPsdInvalid;
  const int32_t byte = PsdClampToI32(v * 2.55 + 0.5);
  *out = uint8_t(byte < 0 ? 0 : (byte > 255 ? 255 : byte));
  return kPsdOk;
}

// The type identifier of an enumeration: length 0 and the expected code.
inline bool EnumType(PsdDocument* doc, uint32_t type, uint32_t enumType) {
  return type == PsdKey("enum") && PsdReadU32(doc) == 0 && PsdReadU32(doc) == enumType;
}

}  // namespace psdfx

namespace psdfx {

// The layer's pixels as a canvas that does not own them.
inline PsdImage LayerImage(const PsdLayerRecord* layer) {
  PsdImage image = {layer->pixels, layer->width, layer->height};
  return image;
}

// Applies the layer's user mask, its rectangle moved by (dx, dy) into the
// canvas's coordinates, when the mask is in force.
inline void ApplyLayerMask(PsdImage* canvas, const PsdLayerRecord* layer, int64_t dx, int64_t dy) {
  if (layer->maskDisabled || (layer->maskDefaultColor >= 255 && !layer->maskPixels))
    return;
  PsdMask mask;
  mask.top = int32_t(layer->maskTop + dy);
  mask.bottom = int32_t(layer->maskBottom + dy);
  mask.left = int32_t(layer->maskLeft + dx);
  mask.right = int32_t(layer->maskRight + dx);
  mask.width = layer->maskWidth;
  mask.height = layer->maskHeight;
  mask.defaultColor = layer->maskDefaultColor;
  mask.relative = layer->maskRelative;
  mask.disabled = layer->maskDisabled;
  mask.invert = layer->maskInvert;
  mask.pixels = layer->maskPixels;
  PsdImageApplyMask(canvas, &mask);
}

// The offset of a light from an angle in degrees and a distance.
inline void LightOffset(double distance, int32_t angle, int* dx, int* dy) {
  const float radians = float(angle) * 3.1415927f / 180.0f;
  *dx = -PsdClampToI32(distance * std::cos(double(radians)) + 0.5);
  *dy = PsdClampToI32(distance * std::sin(double(radians)) + 0.5);
}

// Sizes from the file are pixels; a negative one draws as 0.
inline int32_t EffectSize(int32_t size) {
  return size > 0 ? size : 0;
}

// Places canvas i of the effects at (left, top) relative to the layer and
// gives it pixels of width x height, reusing those it has when they fit.
inline PsdStatus PrepareCanvas(PsdLayerEffects* fx, int i, int64_t left, int64_t top, int64_t width,
                               int64_t height, int32_t blendMode, uint8_t opacity) {
  // Effect sizes come from the file: a canvas beyond what a buffer can hold
  // counts as memory that cannot be had.
  if (width < 1 || height < 1 || width * height > INT32_MAX / 4 || left < INT32_MIN / 2 ||
      top < INT32_MIN / 2 || left > INT32_MAX / 2 || top > INT32_MAX / 2)
    return kPsdNoMemory;
  PsdImage& image = fx->effectImages[i];
  if (image.pixels && (image.width != width || image.height != height))
    PsdImageFree(&image);
  if (!image.pixels && PsdImageCreate(&image, int32_t(width), int32_t(height)) != kPsdOk) {
    fx->effectWidths[i] = fx->effectHeights[i] = 0;
    return kPsdNoMemory;
  }
  fx->effectLeft[i] = int32_t(left);
  fx->effectTop[i] = int32_t(top);
  fx->effectRight[i] = int32_t(left + width);
  fx->effectBottom[i] = int32_t(top + height);
  fx->effectWidths[i] = int32_t(width);
  fx->effectHeights[i] = int32_t(height);
  fx->effectBlendModes[i] = blendMode;
  fx->effectOpacities[i] = opacity;
  return kPsdOk;
}

// A work canvas holding a copy of another.
inline PsdStatus CopyCanvas(PsdImage* copy, const PsdImage* source) {
  const PsdStatus status = PsdImageCreate(copy, source->width, source->height);
  if (status == kPsdOk)
    PsdImageCopy(copy, source);
  return status;
}

// The layer's shape in the colour on a canvas, with a border of s around it.
inline void Silhouette(PsdImage* canvas, const PsdLayerRecord* layer, int32_t borderX,
                       int32_t borderY, uint32_t colour) {
  const PsdImage shape = LayerImage(layer);
  if (borderX == 0 && borderY == 0) {
    PsdImageFill(canvas, colour);
    PsdImageCopyAlpha(canvas, &shape);
    return;
  }
  PsdImagePad(canvas, &shape, borderX, borderY);
  PsdImageSetColour(canvas, colour);
}

// Canvas i at (left, top) relative to the layer with a border of (bx, by)
// around the layer's shape: filled with the colour, the shape's alpha in
// it, the layer's mask applied.
inline PsdStatus ShapeCanvas(PsdLayerEffects* fx, int i, const PsdLayerRecord* layer, int64_t left,
                             int64_t top, int64_t bx, int64_t by, int32_t blendMode,
                             uint8_t opacity, uint32_t colour) {
  const PsdStatus status = PrepareCanvas(fx, i, left, top, layer->width + 2 * bx,
                                         layer->height + 2 * by, blendMode, opacity);
  if (status != kPsdOk)
    return status;
  PsdImage* canvas = &fx->effectImages[i];
  PsdImageFill(canvas, colour);
  Silhouette(canvas, layer, int32_t(bx), int32_t(by), colour);
  ApplyLayerMask(canvas, layer, bx - layer->left, by - layer->top);
  return kPsdOk;
}

// Where canvas i lies on the document. A layer may lie anywhere in the
// range of int; held to it, a canvas beyond lies just as far off the
// document.
inline int CanvasDocX(const PsdLayerEffects* fx, const PsdLayerRecord* layer, int i) {
  return PsdClampToI32(double(int64_t(fx->effectLeft[i]) + layer->left));
}
inline int CanvasDocY(const PsdLayerEffects* fx, const PsdLayerRecord* layer, int i) {
  return PsdClampToI32(double(int64_t(fx->effectTop[i]) + layer->top));
}

}  // namespace psdfx
