// Pictures of a loaded document for the page import: the flattened picture,
// each layer with its effects drawn around it, and the text of type layers.
#include "psd/PsdRender.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kRgbMode = 3;

bool TakePixels(PsdPicture* out, int32_t left, int32_t top, int32_t width, int32_t height) {
  out->pixels = static_cast<uint32_t*>(PsdMalloc(4 * int64_t(width) * height));
  if (!out->pixels)
    return false;
  out->left = left;
  out->top = top;
  out->width = width;
  out->height = height;
  return true;
}

int32_t HeldToI32(int64_t v) {
  return PsdClampToI32(double(v));
}

// The layer's rectangle grown by every effect canvas it draws, held to the
// range of int: a layer may lie anywhere in it, and what its effects draw
// beyond lies on no document.
PsdRect EffectBounds(PsdLayerRecord* layer) {
  int64_t left = layer->left, top = layer->top;
  int64_t right = left + layer->width, bottom = top + layer->height;
  PsdLayerEffects* fx = PsdLayerEffectsOf(layer);
  for (int i = 0; fx && fx->visible && i < kPsdEffectCanvasCount; ++i) {
    if (!fx->effectImages[i].pixels || fx->effectOpacities[i] == 0)
      continue;
    left = std::min<int64_t>(left, int64_t(layer->left) + fx->effectLeft[i]);
    top = std::min<int64_t>(top, int64_t(layer->top) + fx->effectTop[i]);
    right = std::max<int64_t>(right, int64_t(layer->left) + fx->effectRight[i]);
    bottom = std::max<int64_t>(bottom, int64_t(layer->top) + fx->effectBottom[i]);
  }
  return {HeldToI32(left), HeldToI32(top), HeldToI32(right), HeldToI32(bottom)};
}

// A position moved by -by; one that leaves the range of int is held to it,
// as far off the picture either way.
void MoveBack(int32_t* v, int32_t by) {
  *v = HeldToI32(int64_t(*v) - by);
}

void RenderDueEffects(PsdDocument* doc, PsdLayerRecord* layer) {
  // Drawing onto an empty area renders every effect that is due.
  const PsdRect none = {0, 0, 0, 0};
  PsdDrawEffectsBelow(doc, layer, &none);
  PsdDrawEffectsAbove(doc, layer, &none);
}

}  // namespace

PsdStatus PsdCompositePicture(const PsdDocument* doc, PsdPicture* out) {
  if (!doc || !out)
    return kPsdNoResultPlace;
  memset(out, 0, sizeof *out);
  if (!doc->compositePixels || doc->width < 1 || doc->height < 1)
    return kPsdInvalid;
  if (!TakePixels(out, 0, 0, doc->width, doc->height))
    return kPsdNoMemory;
  const int64_t n = int64_t(doc->width) * doc->height;
  memcpy(out->pixels, doc->compositePixels, size_t(4 * n));
  const bool oneAlpha = doc->firstAlphaIndex == 3 && doc->alphaCount == 1 && doc->hasAlphaInfo &&
                        doc->alphaChannels && doc->alphaChannels[0].pixels;
  if (oneAlpha && doc->colorMode == kRgbMode) {
    const uint8_t* alpha = doc->alphaChannels[0].pixels;
    for (int64_t i = 0; i < n; ++i)
      out->pixels[i] = (out->pixels[i] & 0x00FFFFFFu) | uint32_t(alpha[i]) << 24;
  }
  return kPsdOk;
}

PsdStatus PsdLayerPicture(PsdDocument* doc, int index, PsdPicture* out) {
  if (!doc || !out || index < 0 || index >= doc->layerCount)
    return kPsdNoResultPlace;
  memset(out, 0, sizeof *out);
  PsdLayerRecord* layer = &doc->layers[index];
  if (!layer->pixels || layer->width < 1 || layer->height < 1)
    return kPsdInvalid;
  // Effects render against the real document, which noise and gradients
  // aligned with it need.
  if (!doc->dissolveNoise && PsdCreateDissolveNoise(doc) != kPsdOk)
    return kPsdNoMemory;
  RenderDueEffects(doc, layer);
  const PsdRect bounds = EffectBounds(layer);
  const int32_t w = PsdRectWidth(&bounds), h = PsdRectHeight(&bounds);
  if (int64_t(w) * h > INT32_MAX / 4)
    return kPsdNoMemory;
  // The layer alone on a document of the picture's size, moved to its
  // origin, so that nothing around the document is cut off.
  PsdDocument frame = *doc;
  frame.width = w;
  frame.height = h;
  frame.mergedPixels = nullptr;
  frame.dissolveNoise = nullptr;
  frame.scratchPlanes = nullptr;
  frame.scratchPlanesCapacity = 0;
  PsdLayerRecord moved = *layer;
  for (int32_t* x : {&moved.left, &moved.right, &moved.maskLeft, &moved.maskRight})
    MoveBack(x, bounds.left);
  for (int32_t* y : {&moved.top, &moved.bottom, &moved.maskTop, &moved.maskBottom})
    MoveBack(y, bounds.top);
  // Drawn as a picture: an adjustment layer's own pixels are not refilled.
  if (moved.kind >= kPsdLayerLevels && moved.kind <= kPsdLayerPhotoFilter)
    moved.kind = kPsdLayerNormal;
  moved.visible = 1;
  moved.opacity = 255;
  moved.group = nullptr;
  frame.layers = &moved;
  frame.layerCount = 1;
  PsdStatus status = PsdCompositeLayers(&frame, 0, 0, w, h);
  if (status == kPsdOk) {
    out->pixels = frame.mergedPixels;
    out->left = bounds.left;
    out->top = bounds.top;
    out->width = w;
    out->height = h;
    frame.mergedPixels = nullptr;
  }
  PsdFree(frame.mergedPixels);
  PsdFree(frame.dissolveNoise);
  PsdFree(frame.scratchPlanes);
  return status;
}

void PsdFreePicture(PsdPicture* picture) {
  if (!picture)
    return;
  PsdFree(picture->pixels);
  memset(picture, 0, sizeof *picture);
}

int PsdLayerText(const PsdLayerRecord* layer, uint16_t* units, int capacity) {
  if (!layer || layer->infoCount < 1 || layer->infoKinds[0] != kPsdInfoTypeTool)
    return -1;
  const PsdTypeTool* tool = static_cast<const PsdTypeTool*>(layer->infoData[0]);
  if (!tool || !tool->text)
    return -1;
  const int n = int(std::min<uint32_t>(tool->textLength, INT32_MAX));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(tool->text);
  for (int i = 0; units && i < n && i < capacity; ++i) {
    const uint16_t u = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    units[i] = u == 13 ? 10 : u;
  }
  return n;
}
