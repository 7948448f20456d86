// Canvas routines the effect renderers share: noise, colouring by alpha
// through a table, and pattern tiling.
#include "psd/PsdRender.h"

#include <algorithm>

namespace {

// The document's noise byte under canvas pixel (x, y), or -1 off the document.
int NoiseAt(const PsdDocument* doc, int64_t docX, int64_t docY) {
  // Without a noise table every pixel counts as off the document. The coordinates are 64-bit, so
  // adding the canvas offset cannot overflow.
  if (!doc->dissolveNoise || docX < 0 || docY < 0 || docX >= doc->width || docY >= doc->height)
    return -1;
  return doc->dissolveNoise[docY * doc->width + docX];
}

// Noise and jitter are percentages; the file's value is held to 0..100.
int Percent(int value) {
  return std::min(100, std::max(0, value));
}

}  // namespace

// Scatters the pixels into a scratch canvas by the document's noise, then moves the canvas's alpha
// towards the scattered one by the noise percentage. If no scratch canvas can be had, the canvas
// stays as it was.
void PsdApplyEffectNoise(PsdImage* canvas, int noise, int docX, int docY, PsdDocument* doc) {
  if (!canvas || !canvas->pixels || !doc || canvas->width < 1 || canvas->height < 1)
    return;
  const int32_t w = canvas->width, h = canvas->height;
  PsdImage scratch = {nullptr, 0, 0};
  if (PsdImageBindScratch(&scratch, w, h, doc) != kPsdOk)
    return;
  PsdImageFill(&scratch, kPsdNoColor);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int r = NoiseAt(doc, int64_t(x) + docX, int64_t(y) + docY);
      if (r < 0)
        continue;
      // The high four bits of the noise byte shift x and the low four shift y, each by -4 to 3. A
      // byte of 0xF0 moves the pixel 3 to the right and 4 up.
      const int32_t tx = (2 * x + (r >> 4) - 8) >> 1, ty = (2 * y + (r & 15) - 8) >> 1;
      if (tx < 0 || ty < 0 || tx >= w || ty >= h)
        continue;
      const uint32_t g = canvas->pixels[int64_t(y) * w + x];
      uint32_t* s = scratch.pixels + int64_t(ty) * w + tx;
      // Pixels landing on the same spot add their alpha. With 200 and 100 the spot becomes 255 and
      // the excess 45 goes to the pixel on its right, or is dropped in the last column.
      const uint32_t sum = (*s >> 24) + (g >> 24);
      const uint32_t colour = g & 0x00FFFFFFu;
      if (sum > 255) {
        *s = colour | 0xFF000000u;
        if (tx + 1 < w)
          s[1] = colour | (sum - 255) << 24;
      } else {
        *s = colour | sum << 24;
      }
    }
  // Percentages become fractions of 256, so 50 gives 128. Only 100 gives 256, and then the
  // scattered colours are taken over as well.
  const int k = Percent(noise) * 256 / 100;
  if (k == 256) {
    PsdImageCopy(canvas, &scratch);
    return;
  }
  const int64_t n = int64_t(w) * h;
  for (int64_t i = 0; i < n; ++i) {
    const int ag = int(canvas->pixels[i] >> 24), as = int(scratch.pixels[i] >> 24);
    // With k at 128, alphas of 200 and 100 give 150; the colour bits stay the canvas's own.
    const int a = std::min(255, std::max(0, ((ag << 8) + (as - ag) * k) >> 8));
    canvas->pixels[i] = (canvas->pixels[i] & 0x00FFFFFFu) | uint32_t(a) << 24;
  }
}

// Replaces each pixel by a table entry chosen by its alpha. The table needs 256 entries, running
// from opaque at 0 to transparent at 255.
void PsdMapAlphaToColors(PsdImage* canvas, const uint32_t* table, int soft, int jitter, int docX,
                         int docY, PsdDocument* doc) {
  if (!canvas || !canvas->pixels || !table || !doc)
    return;
  const int spread = Percent(jitter) * 256 / 100;
  for (int32_t y = 0; y < canvas->height; ++y)
    for (int32_t x = 0; x < canvas->width; ++x) {
      uint32_t& p = canvas->pixels[int64_t(y) * canvas->width + x];
      const int a = int(p >> 24);
      int index = 255 - a;
      if (jitter >= 1) {
        const int r = NoiseAt(doc, int64_t(x) + docX, int64_t(y) + docY);
        // Jitter moves the index on and wraps it within the table. At 50 percent spread is 128;
        // with noise 200 and alpha 55 the index is 200 + 100 = 300, which wraps to 44.
        if (r >= 0)
          index = (255 - a + ((spread * r) >> 8)) & 255;
      }
      const uint32_t c = table[index];
      // Fades the faint rim that an opaque table colour would turn into a hard edge: alpha 10
      // becomes 99, and alpha 0 stays 0.
      if (soft == 1 && a < 24 && (c >> 24) == 255)
        p = (c & 0x00FFFFFFu) | uint32_t((a * 10 * 255) >> 8) << 24;
      else
        p = c;
    }
}

PsdStatus PsdTilePattern(PsdImage* canvas, const PsdPattern* pattern, int scale, int phaseX,
                         int phaseY) {
  if (!canvas || !canvas->pixels || !pattern || !pattern->pixels)
    return kPsdImageMissing;
  // A pattern without pixels tiles nothing.
  if (pattern->width < 1 || pattern->height < 1)
    return kPsdOk;
  PsdImage source = {pattern->pixels, pattern->width, pattern->height};
  PsdImage scaled = {nullptr, 0, 0};
  if (scale != 100) {
    // Rounded to the nearest pixel: a width of 33 at 50 percent gives 17.
    const int64_t w = (int64_t(pattern->width) * scale + 50) / 100;
    const int64_t h = (int64_t(pattern->height) * scale + 50) / 100;
    if (w < 1 || h < 1)
      return kPsdOk;
    // Keeps the size at four bytes per pixel within the range of int.
    if (w * h > INT32_MAX / 4)
      return kPsdNoMemory;
    const PsdStatus status = PsdImageCreate(&scaled, int32_t(w), int32_t(h));
    if (status != kPsdOk)
      return status;
    PsdImageResample(&scaled, &source);
    // Only the description is copied; the pixels still belong to scaled, which must therefore live
    // until the last tile is drawn.
    source = scaled;
  }
  // Brings the first tile to a start in (-size, 0] so that no gap is left at the top or left. With
  // a width of 20, phase 30 leaves 10 and becomes -10.
  int64_t x0 = phaseX % source.width, y0 = phaseY % source.height;
  if (x0 > 0)
    x0 -= source.width;
  if (y0 > 0)
    y0 -= source.height;
  for (int64_t y = y0; y < canvas->height; y += source.height)
    for (int64_t x = x0; x < canvas->width; x += source.width) {
      const PsdRect at = {int32_t(x), int32_t(y), int32_t(x + source.width),
                          int32_t(y + source.height)};
      PsdRect from = {0, 0, source.width, source.height};
      // Tiles hanging over the top or left edge start inside the pattern.
      if (at.left < 0)
        from.left = -at.left;
      if (at.top < 0)
        from.top = -at.top;
      PsdImageBlit(canvas, &source, &at, &from);
    }
  PsdImageFree(&scaled);
  return kPsdOk;
}
