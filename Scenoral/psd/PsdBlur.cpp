// Gaussian blur of a canvas's alpha, the fixed-point helpers of the effect
// code and the bounding box of a canvas's visible pixels.
#include "psd/PsdRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Saturates at the 32-bit limits, so a 64-bit result that has grown too large becomes INT32_MIN or
// INT32_MAX and never wraps.
int32_t ToI32(int64_t v) {
  return int32_t(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

float FloatOfBits(int32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

// Blurs one line of n alpha values read and written through the stride.
void BlurLine(uint32_t* first, int64_t stride, int n, const int64_t* sum, int half, int64_t total,
              uint8_t* buffer, int* pairs) {
  // Alphas are stored one place early because the encoder reports each value one place late. The
  // two shifts cancel, so from index 1 on pair j describes pixel j. Reading from this copy also
  // lets the loop below overwrite the line without feeding blurred values back in.
  for (int i = 0; i + 1 < n; ++i)
    buffer[i] = uint8_t(first[(i + 1) * stride] >> 24);
  buffer[n - 1] = 0;
  PsdRunLengthEncode(buffer, pairs, n);
  const int64_t p = buffer[0];
  const int64_t rounding = total / 2;
  for (int y = 0; y < n; ++y) {
    const int start = -std::min(y, half);
    // The window is half-open: offsets run from start to end - 1, cut off where the line ends.
    const int end = n > y + half ? half : n - y - 1;
    int64_t val = 0;
    // The part of the window lying before the line is weighted as if it held p.
    if (start != -half)
      val += p * (sum[start] - sum[-half]);
    // A run of equal alpha costs one subtraction, since sum[next] - sum[j] is the weight of
    // offsets j to next - 1. Every pair holds the length left from its own position, so a window
    // may start in the middle of a run.
    for (int j = start; j < end;) {
      const int* pair = pairs + 2 * (y + j);
      const int next = std::min(j + pair[0], end);
      val += int64_t(pair[1]) * (sum[next] - sum[j]);
      j = next;
    }
    // The trailing edge value is 0 and adds nothing.
    uint32_t& pixel = first[y * stride];
    // The weights used never add up to more than total, so the quotient stays within 255 and fits
    // the top byte. The colour bits are kept.
    pixel = (pixel & 0x00FFFFFFu) | uint32_t((val + rounding) / total) << 24;
  }
}

}  // namespace

// Returns a pointer to the middle of the block, valid from -half to half, so the owner must free
// curve - half. The extent is where the curve has dropped to 1/255 of its peak; further out the
// entries would truncate to 0.
int* PsdGaussCurve(double sigma, int* half) {
  const double extent = std::ceil(std::sqrt(-2.0 * sigma * sigma * std::log(1.0 / 255.0)));
  // Written as a negated comparison so that NaN is refused too.
  if (!(extent >= 0) || extent > 1 << 20)
    return nullptr;
  const int h = int(extent);
  int* block = static_cast<int*>(PsdMalloc(int64_t(2 * h + 1) * int64_t(sizeof(int))));
  if (!block)
    return nullptr;
  int* curve = block + h;
  curve[0] = 255;
  for (int i = 1; i <= h; ++i)
    curve[i] = curve[-i] = int(std::exp(-double(i) * i / (2.0 * sigma * sigma)) * 255.0);
  *half = h;
  return curve;
}

// Gives each position its remaining run length and value, testing line[i - 1] and not line[i]. For
// 5, 5, 9, 0 the pairs are (3,5), (2,5), (1,5), (1,9); the last byte is never looked at.
void PsdRunLengthEncode(const uint8_t* line, int* pairs, int n) {
  if (n < 1)
    return;
  int last = line[0], start = 0;
  for (int i = 1; i < n; ++i) {
    if (line[i - 1] == last)
      continue;
    for (int j = start; j < i; ++j) {
      pairs[2 * j] = i - j;
      pairs[2 * j + 1] = last;
    }
    start = i;
    last = line[i - 1];
  }
  for (int j = start; j < n; ++j) {
    pairs[2 * j] = n - j;
    pairs[2 * j + 1] = last;
  }
}

void PsdBlurAlpha(PsdImage* image, double radius) {
  if (!(radius > 0) || !image || !image->pixels || image->width < 1 || image->height < 1)
    return;
  const double r = std::fabs(radius) * 1.4;
  // Inverts the extent formula of PsdGaussCurve, so half comes out as about r rounded up. Radius 3
  // gives r = 4.2, sigma of about 1.26 and half = 5.
  const double sigma = std::sqrt(-r * r / (2.0 * std::log(1.0 / 255.0)));
  int half = 0;
  int* curve = PsdGaussCurve(sigma, &half);
  if (!curve)
    return;
  const int longest = std::max(image->width, image->height);
  int64_t* sumBlock = static_cast<int64_t*>(PsdMalloc(int64_t(2 * half + 1) * 8));
  uint8_t* buffer = static_cast<uint8_t*>(PsdMalloc(longest));
  int* pairs = static_cast<int*>(PsdMalloc(int64_t(longest) * 2 * int64_t(sizeof(int))));
  if (sumBlock && buffer && pairs) {
    int64_t* sum = sumBlock + half;
    sum[-half] = 0;
    // sum[k] is the weight of all curve entries before k, which is why total leaves out
    // curve[half], matching the half-open window.
    for (int k = 1; k <= 2 * half; ++k)
      sum[-half + k] = sum[-half + k - 1] + curve[-half + k - 1];
    const int64_t total = sum[half] - sum[-half];
    // A curve with half = 0 has total 0 and would divide by zero.
    if (total > 0) {
      const int64_t w = image->width;
      // A Gaussian separates into two line passes: columns first, then rows over the blurred
      // columns. Both share the scratch buffers, hence their sizing by the longer side.
      for (int x = 0; x < image->width; ++x)
        BlurLine(image->pixels + x, w, image->height, sum, half, total, buffer, pairs);
      for (int y = 0; y < image->height; ++y)
        BlurLine(image->pixels + y * w, 1, image->width, sum, half, total, buffer, pairs);
    }
  }
  PsdFree(curve - half);
  PsdFree(sumBlock);
  PsdFree(buffer);
  PsdFree(pairs);
}

// Averages two bit-level estimates: a halves the exponent directly, x * b uses an approximate
// inverse root. For x = 4 they are about 1.976 and 1.932, giving 1.954.
float PsdFastSqrt(float x) {
  int32_t i;
  memcpy(&i, &x, 4);
  const int32_t h = i >> 1;
  const float a = FloatOfBits(int32_t(uint32_t(h) + 0x1FBCF800u));
  const float b = FloatOfBits(int32_t(0x5F3759DFu - uint32_t(h)));
  return 0.5f * (a + x * b);
}

int32_t PsdF6FromFloat(float x) {
  return PsdClampToI32(double(x * 64.0f) + 0.5);
}
int32_t PsdF6FromInt(int32_t i) {
  return int32_t(uint32_t(i) << 6);
}
int32_t PsdF6Floor(int32_t v) {
  return v >> 6;
}
int32_t PsdF6Ceil(int32_t v) {
  return ToI32((int64_t(v) + 63) >> 6);
}
// Adding 31 instead of 32 sends exact halves down: 32 (0.5) gives 0, 33 gives 1.
int32_t PsdF6Round(int32_t v) {
  return ToI32((int64_t(v) + 31) >> 6);
}
int32_t PsdF16FromFloat(float x) {
  return PsdClampToI32(double(x) * 65536.0 + 0.5);
}
int32_t PsdF16FromInt(int32_t i) {
  return int32_t(uint32_t(i) << 16);
}
int32_t PsdF16Floor(int32_t v) {
  return v >> 16;
}
int32_t PsdF16Ceil(int32_t v) {
  return ToI32((int64_t(v) + 65535) >> 16);
}
int32_t PsdF16Round(int32_t v) {
  return ToI32((int64_t(v) + 32767) >> 16);
}
float PsdF16ToFloat(int32_t v) {
  return float(v / 65536.0);
}

// Multiplies magnitudes and restores the sign afterwards, so results truncate toward zero.
// Negating as unsigned keeps INT32_MIN defined.
int32_t PsdF16Mul(int32_t a, int32_t b) {
  bool negative = false;
  uint32_t ua = uint32_t(a), ub = uint32_t(b);
  if (a < 0) {
    ua = 0u - ua;
    negative = !negative;
  }
  if (b < 0) {
    ub = 0u - ub;
    negative = !negative;
  }
  uint32_t result;
  if (ua < 46341 && ub < 46341) {
    result = (ua * ub) >> 16;
  } else {
    // Splitting into 16-bit halves keeps each partial product within 32 bits. For 1.5 * 2.0, ah =
    // 1, al = 0x8000 and bh = 2, so 0x20000 + 0x10000 = 0x30000, which is 3.0.
    const uint32_t ah = ua >> 16, al = ua & 0xFFFF, bh = ub >> 16, bl = ub & 0xFFFF;
    if (uint64_t(ah) * bh > 32767)
      result = ah * bh;
    else
      result = (ah * bh << 16) + ah * bl + al * bh + ((al * bl) >> 16);
  }
  return negative ? int32_t(0u - result) : int32_t(result);
}

// A zero divisor yields 0 and not a saturated value.
int32_t PsdF16Div(int32_t a, int32_t b) {
  if (a == 0 || b == 0)
    return 0;
  if (b == 65536)
    return a;
  return PsdClampToI32((a / 65536.0) / (b / 65536.0) * 65536.0);
}

int32_t PsdF24FromFloat(float x) {
  return PsdClampToI32(double(x) * 16777216.0 + 0.5);
}
int32_t PsdF24FromInt(int32_t i) {
  return int32_t(uint32_t(i) << 24);
}
int32_t PsdF24Floor(int32_t v) {
  return v >> 24;
}
int32_t PsdF24Ceil(int32_t v) {
  return ToI32((int64_t(v) + 16777215) >> 24);
}
int32_t PsdF24Round(int32_t v) {
  return ToI32((int64_t(v) + 8388607) >> 24);
}
float PsdF24ToFloat(int32_t v) {
  return float(v / 16777216.0);
}

// Bounds are inclusive, and any nonzero alpha counts. The outputs are written only on success. A
// single visible pixel at (3,2) gives left = right = 3 and top = bottom = 2.
bool PsdOpaqueBounds(const PsdImage* image, int* left, int* top, int* right, int* bottom) {
  if (!image || !image->pixels || image->width < 1 || image->height < 1)
    return false;
  const int w = image->width, h = image->height;
  auto counts = [image, w](int x, int y) { return (image->pixels[int64_t(y) * w + x] >> 24) != 0; };
  int l = w, r = 0;
  for (int y = 0; y < h; ++y) {
    // Only columns left of the best edge so far can improve it, so the scans shorten as rows go
    // by.
    for (int x = 0; x < l; ++x)
      if (counts(x, y)) {
        l = x;
        break;
      }
    if (r < w)
      for (int x = w - 1; x >= r; --x)
        if (counts(x, y)) {
          r = x;
          break;
        }
  }
  if (l > r)
    return false;
  // Every column of the bounds is searched, the last one and a shape one
  // column wide included.
  int t = h, b = 0;
  for (int x = l; x <= r; ++x) {
    for (int y = 0; y < t; ++y)
      if (counts(x, y)) {
        t = y;
        break;
      }
    if (b < h)
      for (int y = h - 1; y >= b; --y)
        if (counts(x, y)) {
          b = y;
          break;
        }
  }
  if (t > b)
    return false;
  *left = l;
  *top = t;
  *right = r;
  *bottom = b;
  return true;
}
