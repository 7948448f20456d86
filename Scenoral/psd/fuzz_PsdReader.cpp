// Feeds arbitrary bytes to the PSD reader as a file, whole and composite-only.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "psd/PsdReader.h"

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
      sink = sink + Walk(doc);
    PsdFreeDocument(doc);
  }
  (void)sink;
  remove(path.c_str());
  return 0;
}
