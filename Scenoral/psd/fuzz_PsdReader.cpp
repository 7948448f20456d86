// Feeds arbitrary bytes to the PSD reader as a file, whole and composite-only,
// then draws what it read: the layers with their effects, and the same bytes
// read as an object-based effects block and rendered around a small layer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "psd/PsdRender.h"

namespace {

// Touches the ends of every buffer the reader hands out, so a buffer shorter
// than its stated size shows up without walking huge layers pixel by pixel.
uint32_t Touch(const uint32_t* pixels, int64_t count) {
  if (!pixels || count < 1)
    return 0;
  return pixels[0] + pixels[count / 2] + pixels[count - 1];
}

uint32_t Walk(const PsdDocument* doc) {
  uint32_t sum = Touch(doc->compositePixels, int64_t(doc->width) * doc->height);
  for (int i = 0; i < doc->layerCount; ++i) {
    const PsdLayerRecord& l = doc->layers[i];
    if (l.width > 0 && l.height > 0)
      sum += Touch(l.pixels, int64_t(l.width) * l.height);
    if (l.maskPixels)
      sum += l.maskPixels[int64_t(l.maskWidth) * l.maskHeight - 1];
  }
  for (int i = 0; i < doc->patternCount; ++i)
    sum +=
        Touch(doc->patterns[i].pixels, int64_t(doc->patterns[i].width) * doc->patterns[i].height);
  for (int i = 0; doc->alphaChannels && i < doc->alphaCount; ++i)
    if (doc->alphaChannels[i].pixels)
      sum += doc->alphaChannels[i].pixels[int64_t(doc->width) * doc->height - 1];
  return sum;
}

// Effect sizes from the input are held small so that each run stays quick;
// the drawing code is the same at any size.
void Tame(PsdLayerEffects* fx) {
  for (int32_t* v : {&fx->dropShadow.blur, &fx->dropShadow.distance, &fx->innerShadow.blur,
                     &fx->innerShadow.distance, &fx->outerGlow.blur, &fx->innerGlow.blur,
                     &fx->satin.size, &fx->satin.distance, &fx->stroke.size, &fx->bevelEmboss.size})
    *v = std::max(-64, std::min(64, *v));
}

void TameLayers(PsdDocument* doc) {
  for (int i = 0; i < doc->layerCount; ++i)
    if (PsdLayerEffects* fx = PsdLayerEffectsOf(&doc->layers[i]))
      Tame(fx);
}

constexpr int64_t kDrawnArea = 1 << 18;

uint32_t Draw(PsdDocument* doc) {
  if (int64_t(doc->width) * doc->height > kDrawnArea)
    return 0;
  TameLayers(doc);
  uint32_t sum = 0;
  if (PsdCompositeLayers(doc, 0, 0, doc->width, doc->height) == kPsdOk)
    sum += Touch(doc->mergedPixels, int64_t(doc->width) * doc->height);
  for (int i = 0; i < doc->layerCount && i < 8; ++i) {
    PsdPicture picture;
    if (PsdLayerPicture(doc, i, &picture) == kPsdOk)
      sum += Touch(picture.pixels, int64_t(picture.width) * picture.height);
    PsdFreePicture(&picture);
  }
  return sum;
}

// The input read as an "lfx2" block of a 12 x 10 layer on a 24 x 24 document.
uint32_t DrawObjectEffects(const char* path) {
  PsdDocument* doc = static_cast<PsdDocument*>(PsdMalloc(sizeof(PsdDocument)));
  if (!doc)
    return 0;
  memset(doc, 0, sizeof *doc);
  doc->file = PsdOpenFile(path);
  doc->fileSize = doc->file ? PsdFileSize(doc->file) : 0;
  doc->width = doc->height = 24;
  doc->colorMode = 3;
  doc->layers = static_cast<PsdLayerRecord*>(PsdMalloc(sizeof(PsdLayerRecord)));
  uint32_t sum = 0;
  if (doc->file && doc->layers) {
    memset(doc->layers, 0, sizeof(PsdLayerRecord));
    doc->layerCount = 1;
    PsdLayerRecord* l = doc->layers;
    l->left = l->top = 6;
    l->width = 12;
    l->height = 10;
    l->right = 18;
    l->bottom = 16;
    l->visible = 1;
    l->opacity = l->fillOpacity = 255;
    l->maskDisabled = 1;
    l->maskDefaultColor = 255;
    l->sectionBlendMode = 23;
    l->grayBlendRange[1] = l->grayBlendRange[3] = 0xFFFF;
    l->pixels = static_cast<uint32_t*>(PsdMalloc(4 * 12 * 10));
    for (int i = 0; l->pixels && i < 120; ++i)
      l->pixels[i] = uint32_t((i * 37) & 0xFF) << 24 | 0x3366AAu;
    if (l->pixels) {
      PsdReadLfx2(doc, l);
      sum = Draw(doc);
    }
  }
  PsdFreeDocument(doc);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_PsdReader_" + std::to_string(getpid()) + ".psd";
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  volatile uint32_t sink = 0;
  for (int tag : {kPsdLoadWhole, kPsdLoadComposite}) {
    PsdDocument* doc = nullptr;
    if (PsdLoad(&doc, path.c_str(), tag) == kPsdOk)
      sink = sink + Walk(doc) + (tag == kPsdLoadWhole ? Draw(doc) : 0);
    PsdFreeDocument(doc);
  }
  sink = sink + DrawObjectEffects(path.c_str());
  (void)sink;
  remove(path.c_str());
  return 0;
}
