// The effect canvas and its whole-image, mask and geometry operations.
#include "psd/PsdRender.h"

#include <algorithm>
#include <cstring>

namespace {

// Creates, fills, combines and moves canvases whose pixels hold alpha in the top byte and colour
// in the lower three. Most per-pixel work is a small function handed to MapAlpha for one image or
// to Combine for two images of equal size; these two also do the checking. A canvas either owns
// its pixels, from PsdImageCreate to PsdImageFree, or borrows the document's single scratch buffer
// through PsdImageBindScratch. Alpha products are divided by 256 with a shift, so full alpha times
// full alpha gives 254, not 255.
constexpr int64_t kScratchFloor = 12288;
constexpr uint32_t kColourBits = 0x00FFFFFFu;
constexpr uint32_t kAlphaBits = 0xFF000000u;

int64_t PixelCount(const PsdImage* image) {
  return image->width > 0 && image->height > 0 ? int64_t(image->width) * image->height : 0;
}

// An empty image may have null pixels, since no loop will touch them.
bool Usable(const PsdImage* image) {
  return image && (image->pixels || PixelCount(image) == 0);
}

bool SameSize(const PsdImage* a, const PsdImage* b) {
  return a->width == b->width && a->height == b->height;
}

// The alpha has to be within 0..255; higher bits would be shifted out.
uint32_t WithAlpha(uint32_t pixel, uint32_t alpha) {
  return (pixel & kColourBits) | alpha << 24;
}

// Applies f to every pixel's alpha of an image.
template <typename F>
PsdStatus MapAlpha(PsdImage* image, F f) {
  if (!Usable(image))
    return kPsdImageMissing;
  const int64_t n = PixelCount(image);
  for (int64_t i = 0; i < n; ++i)
    image->pixels[i] = WithAlpha(image->pixels[i], f(image->pixels[i] >> 24));
  return kPsdOk;
}

// Applies f(destination, source) to every pixel pair of two equal images.
template <typename F>
PsdStatus Combine(PsdImage* dst, const PsdImage* src, F f) {
  if (!Usable(dst) || !Usable(src))
    return kPsdImageMissing;
  // Sizes must match exactly. Both arguments may be the same image, because a pixel is read before
  // it is written.
  if (!SameSize(dst, src))
    return kPsdImageSizeMismatch;
  const int64_t n = PixelCount(dst);
  for (int64_t i = 0; i < n; ++i)
    dst->pixels[i] = f(dst->pixels[i], src->pixels[i]);
  return kPsdOk;
}

// The right and bottom edges are exclusive. Nothing is clipped here, so callers must pass a block
// inside the image.
void FillRect(PsdImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value) {
  for (int32_t y = y0; y < y1; ++y)
    std::fill(image->pixels + int64_t(y) * image->width + x0,
              image->pixels + int64_t(y) * image->width + x1, value);
}

// Scales the alpha of a block by a mask value: 0 clears it, 255 keeps it.
void ScaleAlphaRect(PsdImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int value) {
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* p = image->pixels + int64_t(y) * image->width;
    for (int32_t x = x0; x < x1; ++x)
      p[x] = WithAlpha(p[x], value == 0 ? 0 : ((p[x] >> 24) * uint32_t(value)) >> 8);
  }
}

// Blends four channels with weights that must add up to 1 << shift. A channel then needs at most
// 255 * 256, which fits its 16-bit slot and cannot carry into its neighbour. Values 200 and 100
// with weights 48 and 16 at shift 6 give 11200 / 64 = 175.
uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, int shift) {
  // Red-blue and alpha-green pairs share one multiplication each.
  const uint32_t rb = (((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb) >> shift) & 0x00FF00FFu;
  const uint32_t ag =
      ((((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb) >> shift) & 0x00FF00FFu;
  return rb | ag << 8;
}

uint32_t Weighted4(const uint32_t* p, const uint32_t* w) {
  uint32_t rb = 0, ag = 0;
  for (int i = 0; i < 4; ++i) {
    rb += (p[i] & 0x00FF00FFu) * w[i];
    ag += ((p[i] >> 8) & 0x00FF00FFu) * w[i];
  }
  // The weights add up to 256, so no channel carries into the next.
  return ((rb >> 8) & 0x00FF00FFu) | (((ag >> 8) & 0x00FF00FFu) << 8);
}

}  // namespace

// Does not free pixels the image already holds, so those have to be released first.
PsdStatus PsdImageCreate(PsdImage* image, int32_t width, int32_t height) {
  if (!image || width < 1 || height < 1)
    return kPsdImageMissing;
  image->pixels = static_cast<uint32_t*>(PsdMalloc(4 * int64_t(width) * height));
  if (!image->pixels) {
    // A failed image is left empty, which the other operations accept as having nothing to do.
    image->width = image->height = 0;
    return kPsdNoMemory;
  }
  image->width = width;
  image->height = height;
  return kPsdOk;
}

// For owned pixels only. Freeing a canvas bound to scratch would leave the document pointing at
// released memory.
PsdStatus PsdImageFree(PsdImage* image) {
  if (!image)
    return kPsdImageMissing;
  PsdFree(image->pixels);
  image->pixels = nullptr;
  image->width = image->height = 0;
  return kPsdOk;
}

// The pixels stay the document's. A later bind shares the same memory, or frees it in order to
// grow, so only the latest canvas bound to a document may be relied on.
PsdStatus PsdImageBindScratch(PsdImage* image, int32_t width, int32_t height, PsdDocument* doc) {
  if (!image || !doc || width < 1 || height < 1)
    return kPsdImageMissing;
  const int64_t need = 4 * int64_t(width) * height;
  // The capacity is stored as an int32_t, which sets the largest size allowed.
  if (need > INT32_MAX)
    return kPsdNoMemory;
  // The buffer only grows, and its old contents are not carried over.
  if (doc->scratchPlanesCapacity < need) {
    PsdFree(doc->scratchPlanes);
    // Grows at least twofold, with a floor of 12288 bytes. A capacity of 12288 and a need of 16000
    // give 24576.
    int64_t capacity = std::max(need, 2 * int64_t(doc->scratchPlanesCapacity));
    capacity = std::min(std::max(capacity, kScratchFloor), int64_t(INT32_MAX));
    doc->scratchPlanes = static_cast<uint8_t*>(PsdMalloc(capacity));
    if (!doc->scratchPlanes) {
      // Without this reset the next call could take the null buffer for one that is large enough.
      doc->scratchPlanesCapacity = 0;
      return kPsdNoMemory;
    }
    doc->scratchPlanesCapacity = int32_t(capacity);
  }
  image->pixels = reinterpret_cast<uint32_t*>(doc->scratchPlanes);
  image->width = width;
  image->height = height;
  return kPsdOk;
}

PsdStatus PsdImageFill(PsdImage* image, uint32_t value) {
  if (!Usable(image))
    return kPsdImageMissing;
  std::fill(image->pixels, image->pixels + PixelCount(image), value);
  return kPsdOk;
}

PsdStatus PsdImageSetColour(PsdImage* image, uint32_t colour) {
  if (!Usable(image))
    return kPsdImageMissing;
  const int64_t n = PixelCount(image);
  for (int64_t i = 0; i < n; ++i)
    image->pixels[i] = (image->pixels[i] & kAlphaBits) | (colour & kColourBits);
  return kPsdOk;
}

PsdStatus PsdImageSetAlpha(PsdImage* image, uint8_t alpha) {
  return MapAlpha(image, [alpha](uint32_t) { return uint32_t(alpha); });
}

PsdStatus PsdImageCopy(PsdImage* dst, const PsdImage* src) {
  return Combine(dst, src, [](uint32_t, uint32_t s) { return s; });
}

PsdStatus PsdImageCopyAlpha(PsdImage* dst, const PsdImage* src) {
  return Combine(dst, src, [](uint32_t d, uint32_t s) { return WithAlpha(d, s >> 24); });
}

PsdStatus PsdImageCopyColour(PsdImage* dst, const PsdImage* src) {
  return Combine(dst, src,
                 [](uint32_t d, uint32_t s) { return (d & kAlphaBits) | (s & kColourBits); });
}

// Source alpha acts as coverage: 200 under 128 becomes 25600 / 256 = 100.
PsdStatus PsdImageMultiplyAlpha(PsdImage* dst, const PsdImage* src) {
  return Combine(dst, src,
                 [](uint32_t d, uint32_t s) { return WithAlpha(d, ((d >> 24) * (s >> 24)) >> 8); });
}

// The reverse of multiplying: full source alpha clears the destination, and zero source alpha
// leaves 200 at 199.
PsdStatus PsdImageKnockOut(PsdImage* dst, const PsdImage* src) {
  return Combine(dst, src, [](uint32_t d, uint32_t s) {
    return WithAlpha(d, ((d >> 24) * (255 - (s >> 24))) >> 8);
  });
}

PsdStatus PsdImageInvertAlpha(PsdImage* image) {
  return MapAlpha(image, [](uint32_t a) { return 255 - a; });
}

// Unlike PsdImageInvertAlpha, fully transparent pixels stay transparent instead of turning opaque.
PsdStatus PsdImageInvertCoverage(PsdImage* image) {
  return MapAlpha(image, [](uint32_t a) { return a > 0 ? 255 - a : 0; });
}

// In soft mode low alphas keep a steep ramp, so 23 becomes 230 and everything from 24 up becomes
// 255. Otherwise every pixel turns opaque, even an empty one.
PsdStatus PsdImageHardenAlpha(PsdImage* image, int soft) {
  if (soft == 1)
    return MapAlpha(image, [](uint32_t a) { return a < 24 ? a * 10 : 255u; });
  return MapAlpha(image, [](uint32_t) { return 255u; });
}

PsdStatus PsdImageApplyRange(PsdImage* image, int range) {
  if (!Usable(image))
    return kPsdImageMissing;
  if (range < 1 || range > 100)
    return kPsdRangeOutside;
  if (range == 100)
    return kPsdOk;
  // A smaller range reaches full alpha sooner: at 50, alpha 100 becomes 200 and alpha 128 is
  // capped at 255.
  return MapAlpha(image, [range](uint32_t a) { return std::min(255u, a * 100 / uint32_t(range)); });
}

PsdStatus PsdImageApplyContour(PsdImage* image, const uint8_t* contour, int antiAliased,
                               int multiply) {
  if (!Usable(image))
    return kPsdImageMissing;
  if (!contour)
    return kPsdOk;
  // The result depends on alpha alone, so 256 values are worked out once and then looked up.
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) {
    // Climbs from 0 to full within 23 steps. When multiply is 1 it fades the contour out near zero
    // alpha, so alpha 10 with a contour value of 200 gives 110 * 200 / 256 = 85.
    const uint32_t ramp = i <= 20 ? uint32_t(11 * i) : (i == 21 ? 242u : (i == 22 ? 253u : 255u));
    // Without anti-aliasing the index is rounded down to a whole percentage, which makes
    // neighbouring alphas share a value: 100 becomes 39 percent and then 99.
    const int index = antiAliased ? i : int(int(i / 2.55) * 2.55 + 0.5);
    table[i] = multiply == 1 ? (ramp * contour[index]) >> 8 : contour[index];
  }
  return MapAlpha(image, [&table](uint32_t a) { return table[a]; });
}

PsdStatus PsdImageCompositeOver(PsdImage* dst, const PsdImage* src) {
  return Combine(dst, src, [](uint32_t d, uint32_t s) {
    const uint32_t sa = s >> 24, da = d >> 24;
    if (sa == 0)
      return d;
    // An opaque source hides the destination, and an empty destination has no colour to add. This
    // also keeps the 256-based weights below away from full source alpha.
    if (sa == 255 || da == 0)
      return s;
    if (da == 255)
      return WithAlpha(Lerp2(d, s, 256 - sa, sa, 8), 255);
    // k is the source's share of the colour out of 256, so a faint destination counts for less.
    // With both alphas at 128, k is 32768 / 192 = 170 and the new alpha is 128 + 63 = 191.
    const uint32_t k = (sa << 8) / (sa + (((256 - sa) * da) >> 8));
    return WithAlpha(Lerp2(d, s, 256 - k, k, 8), da + (((255 - da) * sa) >> 8));
  });
}

// Outside the mask's rectangle its default value scales the alpha, and inside it the mask bytes
// do. A mask without pixels still applies the outside part.
PsdStatus PsdImageApplyMask(PsdImage* image, const PsdMask* mask) {
  if (!Usable(image))
    return kPsdImageMissing;
  if (!mask)
    return kPsdMaskMissing;
  const int32_t w = image->width, h = image->height;
  if (mask->defaultColor != 255) {
    const int d = mask->defaultColor;
    if (mask->left > 0)
      ScaleAlphaRect(image, 0, 0, std::min(mask->left, w), h, d);
    if (mask->right < w)
      ScaleAlphaRect(image, std::max(mask->right, 0), 0, w, h, d);
    if (mask->top > 0)
      ScaleAlphaRect(image, 0, 0, w, std::min(mask->top, h), d);
    if (mask->bottom < h)
      ScaleAlphaRect(image, 0, std::max(mask->bottom, 0), w, h, d);
  }
  if (!mask->pixels || mask->width < 1)
    return kPsdOk;
  // The mask bytes cover width x height from the rectangle's corner.
  const int32_t x0 = std::max(mask->left, 0);
  // Three limits apply: the rectangle, the canvas and the bytes the mask really has.
  const int32_t x1 = std::min({mask->right, w, int32_t(int64_t(mask->left) + mask->width)});
  const int32_t y0 = std::max(mask->top, 0);
  const int32_t y1 = std::min({mask->bottom, h, int32_t(int64_t(mask->top) + mask->height)});
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* p = image->pixels + int64_t(y) * w;
    // Shifted back by mask->left so that m can be indexed by canvas x. With left = 10, m[10] is
    // the first byte of the row.
    const uint8_t* m = mask->pixels + int64_t(y - mask->top) * mask->width - mask->left;
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t v = m[x];
      // 255 is skipped because the shift would lower the alpha, turning 255 into 254.
      if (v < 255)
        p[x] = WithAlpha(p[x], v == 0 ? 0 : ((p[x] >> 24) * v) >> 8);
    }
  }
  return kPsdOk;
}

// The destination must be exactly the source plus both borders, so a width of 10 with a border of
// 3 needs 16. The two must not share pixels, because rows are copied with memcpy.
PsdStatus PsdImagePad(PsdImage* dst, const PsdImage* src, int32_t borderX, int32_t borderY) {
  if (!Usable(dst) || !Usable(src))
    return kPsdImageMissing;
  if (borderX < 0 || borderY < 0 || int64_t(dst->width) != src->width + 2 * int64_t(borderX) ||
      int64_t(dst->height) != src->height + 2 * int64_t(borderY))
    return kPsdImageSizeMismatch;
  PsdImageFill(dst, kPsdNoColor);
  for (int32_t y = 0; y < src->height; ++y)
    memcpy(dst->pixels + int64_t(y + borderY) * dst->width + borderX,
           src->pixels + int64_t(y) * src->width, 4 * size_t(src->width));
  return kPsdOk;
}

// Moves the picture in place, right and down for positive values, and paints the uncovered strips
// with fill.
PsdStatus PsdImageShift(PsdImage* image, int32_t dx, int32_t dy, uint32_t fill) {
  if (!Usable(image))
    return kPsdImageMissing;
  const int32_t w = image->width, h = image->height;
  if (dx != 0) {
    // Nothing of the picture would remain. The value is widened because the most negative int has
    // no positive counterpart.
    if (std::abs(int64_t(dx)) >= w)
      return PsdImageFill(image, fill);
    const int32_t n = std::abs(dx);
    for (int32_t y = 0; y < h; ++y) {
      uint32_t* row = image->pixels + int64_t(y) * w;
      if (dx > 0) {
        // The old and new places overlap in the row, so memmove is needed and the strip is filled
        // only afterwards.
        memmove(row + n, row, 4 * size_t(w - n));
        std::fill(row, row + n, fill);
      } else {
        memmove(row, row + n, 4 * size_t(w - n));
        std::fill(row + w - n, row + w, fill);
      }
    }
  }
  if (dy != 0) {
    if (std::abs(int64_t(dy)) >= h)
      return PsdImageFill(image, fill);
    const int32_t n = std::abs(dy);
    const size_t rowBytes = 4 * size_t(w);
    if (dy > 0) {
      memmove(image->pixels + int64_t(n) * w, image->pixels, rowBytes * size_t(h - n));
      FillRect(image, 0, 0, w, n, fill);
    } else {
      memmove(image->pixels, image->pixels + int64_t(n) * w, rowBytes * size_t(h - n));
      FillRect(image, 0, h - n, w, h, fill);
    }
  }
  return kPsdOk;
}

// A null rectangle stands for the whole image. On false the outputs must not be used, as one of
// the intersections was empty.
bool PsdClipBlit(const PsdImage* dst, const PsdImage* src, const PsdRect* dstRect,
                 const PsdRect* srcRect, PsdRect* dstOut, PsdRect* srcOut) {
  const PsdRect dstBounds = {0, 0, dst->width, dst->height};
  const PsdRect srcBounds = {0, 0, src->width, src->height};
  if (!PsdRectIntersect(dstRect ? dstRect : &dstBounds, &dstBounds, dstOut))
    return false;
  return PsdRectIntersect(srcRect ? srcRect : &srcBounds, &srcBounds, srcOut);
}

PsdStatus PsdImageBlit(PsdImage* dst, const PsdImage* src, const PsdRect* dstRect,
                       const PsdRect* srcRect) {
  if (!Usable(dst) || !Usable(src))
    return kPsdImageMissing;
  PsdRect d, s;
  if (!PsdClipBlit(dst, src, dstRect, srcRect, &d, &s))
    return kPsdOk;
  // Copies the size common to both rectangles, without any scaling.
  const int32_t w = std::min(PsdRectWidth(&d), PsdRectWidth(&s));
  const int32_t h = std::min(PsdRectHeight(&d), PsdRectHeight(&s));
  for (int32_t y = 0; y < h; ++y)
    memcpy(dst->pixels + int64_t(d.top + y) * dst->width + d.left,
           src->pixels + int64_t(s.top + y) * src->width + s.left, 4 * size_t(w));
  return kPsdOk;
}

PsdStatus PsdImageResample(PsdImage* dst, const PsdImage* src) {
  if (!Usable(dst) || !Usable(src))
    return kPsdImageMissing;
  if (SameSize(dst, src))
    return PsdImageCopy(dst, src);
  if (PixelCount(dst) == 0 || PixelCount(src) == 0)
    return kPsdOk;
  // Source pixels per destination pixel in 16.16. From 100 to 50 the step is 131072, or 2.0, so
  // column 3 samples source column 6. The early return above keeps these divisions from meeting a
  // zero size.
  const int32_t stepX = int32_t((int64_t(src->width) << 16) / dst->width);
  const int32_t stepY = int32_t((int64_t(src->height) << 16) / dst->height);
  int32_t sy = 0;
  for (int32_t j = 0; j < dst->height; ++j, sy += stepY) {
    uint32_t* row = dst->pixels + int64_t(j) * dst->width;
    int32_t sx = 0;
    for (int32_t i = 0; i < dst->width; ++i, sx += stepX)
      row[i] = PsdImageSample(src, sx, sy);
  }
  return kPsdOk;
}

// Points outside give kPsdNoColor, whereas PsdImageSample holds them to the nearest edge.
uint32_t PsdImageGetPixel(const PsdImage* image, int32_t x, int32_t y) {
  if (!image || !image->pixels || x < 0 || y < 0 || x >= image->width || y >= image->height)
    return kPsdNoColor;
  return image->pixels[int64_t(y) * image->width + x];
}

// Coordinates are 16.16 and the weights use the top six fraction bits. An x of 1.5 gives column 1
// and fx = 32.
uint32_t PsdImageSample(const PsdImage* image, int32_t x, int32_t y) {
  if (!image || !image->pixels || image->width < 1 || image->height < 1)
    return kPsdNoColor;
  const int32_t maxX = (image->width - 1) << 16, maxY = (image->height - 1) << 16;
  x = std::min(std::max(x, 0), maxX);
  y = std::min(std::max(y, 0), maxY);
  const int32_t x0 = x >> 16, y0 = y >> 16;
  const uint32_t fx = (x >> 10) & 63, fy = (y >> 10) & 63;
  // A fraction is non-zero only below the last column or row.
  const uint32_t* p = image->pixels + int64_t(y0) * image->width + x0;
  // These shortcuts are needed as well as quick: in the last column or row they avoid reading a
  // neighbour that does not exist.
  if (fx == 0 && fy == 0)
    return *p;
  if (fy == 0)
    return Lerp2(p[0], p[1], 64 - fx, fx, 6);
  if (fx == 0)
    return Lerp2(p[0], p[image->width], 64 - fy, fy, 6);
  // The corners run clockwise from the top left, and the weights must keep the same order. For fx
  // = 16 and fy = 32 the weights are 80, 48, 48 and 80, adding up to 256.
  const uint32_t pixels[4] = {p[0], p[1], p[image->width + 1], p[image->width]};
  const uint32_t weights[4] = {(64 - fx) + (64 - fy), fx + (64 - fy), fx + fy, (64 - fx) + fy};
  return Weighted4(pixels, weights);
}
