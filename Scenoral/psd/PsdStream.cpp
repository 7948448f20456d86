// Memory, file and stream layer of the PSD reader: one 4096-byte read buffer,
// big-endian numbers assembled byte by byte.
#include "psd/PsdReader.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kReadBufferSize = 4096;
// Sizes are signed 32-bit: a request of 2 GiB or more is refused.
constexpr int64_t kMaxAllocation = INT32_MAX;

// The buffer is allocated on first use. Equal fill and position mean that it is empty and the next
// small read refills it.
bool EnsureBuffer(PsdDocument* doc) {
  if (doc->readBuffer)
    return true;
  doc->readBuffer = static_cast<uint8_t*>(PsdMalloc(kReadBufferSize));
  doc->bufferFill = 0;
  doc->bufferPos = 0;
  return doc->readBuffer != nullptr;
}

// A number cut short by the end of the file is zeroed as a whole, so the readers below return 0
// for it; the bytes that were there still count as consumed.
bool ReadExact(PsdDocument* doc, uint8_t* dst, int32_t n) {
  const int32_t got = PsdRead(doc, dst, n);
  if (got == n)
    return true;
  memset(dst, 0, size_t(n));
  return false;
}

}  // namespace

// A size of 0 yields a one-byte block, so null means failure and not an empty request.
void* PsdMalloc(int64_t size) {
  if (size < 0 || size >= kMaxAllocation)
    return nullptr;
  return malloc(size_t(size > 0 ? size : 1));
}

// On null the old block is untouched and still belongs to the caller. Raising 0 to 1 keeps realloc
// from treating the call as a release.
void* PsdRealloc(void* ptr, int64_t size) {
  if (size < 0 || size >= kMaxAllocation)
    return nullptr;
  return realloc(ptr, size_t(size > 0 ? size : 1));
}

void PsdFree(void* ptr) {
  free(ptr);
}

FILE* PsdOpenFile(const char* name) {
  return fopen(name, "rb");
}

// Measures by seeking to the end and restores the position afterwards; -1 stands for a failure or
// a size beyond 32 bits signed.
int32_t PsdFileSize(FILE* file) {
  const long here = ftell(file);
  if (here < 0 || fseek(file, 0, SEEK_END) != 0)
    return -1;
  const long end = ftell(file);
  fseek(file, here, SEEK_SET);
  if (end < 0 || end > INT32_MAX)
    return -1;
  return int32_t(end);
}

int64_t PsdReadFile(void* dst, int64_t count, FILE* file) {
  if (count <= 0)
    return 0;
  return int64_t(fread(dst, 1, size_t(count), file));
}

int PsdSkipFile(FILE* file, int64_t count) {
  return fseek(file, long(count), SEEK_CUR);
}

void PsdCloseFile(FILE* file) {
  if (file)
    fclose(file);
}

int PsdIsBigEndianHost() {
  static const int answer = [] {
    const uint16_t probe = 1;
    uint8_t first;
    memcpy(&first, &probe, 1);
    return first == 0 ? 1 : 0;
  }();
  return answer;
}

// Returns the number of bytes delivered, which falls below n at the end of the file. Held bytes go
// out first; with 100 held, a request for 300 copies those, refills the buffer and takes 200 more,
// while a request for 5000 reads the other 4900 directly.
int32_t PsdRead(PsdDocument* doc, void* dst, int32_t n) {
  if (n < 0)
    return kPsdInvalid;
  if (!dst || !EnsureBuffer(doc))
    return 0;
  uint8_t* out = static_cast<uint8_t*>(dst);
  int32_t delivered = 0;
  const int32_t held = doc->bufferFill - doc->bufferPos;
  if (held > 0 && held <= n) {
    memcpy(out, doc->readBuffer + doc->bufferPos, size_t(held));
    out += held;
    n -= held;
    delivered += held;
    doc->bufferPos = doc->bufferFill;
  }
  if (n > kReadBufferSize) {
    delivered += int32_t(PsdReadFile(out, n, doc->file));
    // The file has moved past the buffered bytes, so they are dropped; otherwise PsdRewindTo could
    // step back into them.
    doc->bufferFill = doc->bufferPos = 0;
  } else if (doc->bufferPos != doc->bufferFill) {
    memcpy(out, doc->readBuffer + doc->bufferPos, size_t(n));
    doc->bufferPos += n;
    delivered += n;
  } else if (n > 0) {
    doc->bufferFill = int32_t(PsdReadFile(doc->readBuffer, kReadBufferSize, doc->file));
    const int32_t take = n < doc->bufferFill ? n : doc->bufferFill;
    memcpy(out, doc->readBuffer, size_t(take));
    doc->bufferPos = take;
    delivered += take;
  }
  doc->consumed += delivered;
  return delivered;
}

// Follows the same branches as PsdRead without copying, and returns how far it moved.
int32_t PsdSkip(PsdDocument* doc, int32_t n) {
  if (n < 0)
    return kPsdInvalid;
  if (n < 1 || !EnsureBuffer(doc))
    return 0;
  // Never move past the end: the readers compute positions from 'consumed'
  // and must see the end of the file where it is.
  if (int64_t(n) > PsdRemaining(doc))
    n = int32_t(PsdRemaining(doc) > 0 ? PsdRemaining(doc) : 0);
  int32_t skipped = 0;
  const int32_t held = doc->bufferFill - doc->bufferPos;
  if (held > 0 && held <= n) {
    n -= held;
    skipped += held;
    doc->bufferPos = doc->bufferFill;
  }
  if (n > kReadBufferSize) {
    // After a failed seek only the held bytes count as skipped, which keeps the position in step
    // with the file.
    if (PsdSkipFile(doc->file, n) == 0)
      skipped += n;
    doc->bufferFill = doc->bufferPos = 0;
  } else if (doc->bufferPos != doc->bufferFill) {
    doc->bufferPos += n;
    skipped += n;
  } else if (n > 0) {
    doc->bufferFill = int32_t(PsdReadFile(doc->readBuffer, kReadBufferSize, doc->file));
    const int32_t take = n < doc->bufferFill ? n : doc->bufferFill;
    doc->bufferPos = take;
    skipped += take;
  }
  doc->consumed += skipped;
  return skipped;
}

// Bytes waiting in the buffer count as remaining, since consumed grows when they are handed out
// and not when they are loaded.
int64_t PsdRemaining(const PsdDocument* doc) {
  return int64_t(doc->fileSize) - doc->consumed;
}

void PsdSkipTo(PsdDocument* doc, int64_t position) {
  int64_t gap = position - doc->consumed;
  while (gap > 0) {
    const int32_t step = gap > INT32_MAX ? INT32_MAX : int32_t(gap);
    // PsdSkip moves by 0 at the end of the file, and the loop must stop there or it would not end.
    // A position already passed leaves the stream alone.
    const int32_t moved = PsdSkip(doc, step);
    if (moved <= 0)
      return;
    gap -= moved;
  }
}

// Goes back only. With 4146 bytes consumed and a buffer position of 50, a return to 4100 is 46
// bytes and moves the buffer position to 4; a return to 4000 is 146 bytes, more than the buffer
// holds behind it, and seeks in the file.
void PsdRewindTo(PsdDocument* doc, int64_t position) {
  const int64_t back = int64_t(doc->consumed) - position;
  if (back <= 0 || position < 0)
    return;
  if (back <= doc->bufferPos) {
    doc->bufferPos -= int32_t(back);
  } else {
    if (fseek(doc->file, long(position), SEEK_SET) != 0)
      return;
    doc->bufferFill = doc->bufferPos = 0;
  }
  doc->consumed = int32_t(position);
}

bool PsdReadBool(PsdDocument* doc) {
  return PsdReadU8(doc) > 0;
}

uint8_t PsdReadU8(PsdDocument* doc) {
  uint8_t b[1];
  return ReadExact(doc, b, 1) ? b[0] : 0;
}

uint16_t PsdReadU16(PsdDocument* doc) {
  uint8_t b[2];
  if (!ReadExact(doc, b, 2))
    return 0;
  return uint16_t(b[0] << 8 | b[1]);
}

uint32_t PsdReadU32(PsdDocument* doc) {
  uint8_t b[4];
  if (!ReadExact(doc, b, 4))
    return 0;
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

double PsdReadDouble(PsdDocument* doc) {
  uint8_t b[8];
  if (!ReadExact(doc, b, 8))
    return 0.0;
  uint64_t bits = 0;
  // The first byte ends up on top, so the value is right in either host byte order.
  for (uint8_t v : b)
    bits = bits << 8 | v;
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

float PsdReadFloat(PsdDocument* doc) {
  const uint32_t bits = PsdReadU32(doc);
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// The index of the key is the mode number, so the order of the table must match
// PsdBlendModeNumber: "mul " at index 3 is kPsdBlendMultiply. An unknown key gives kPsdInvalid.
int32_t PsdReadBlendMode(PsdDocument* doc) {
  static const uint32_t kKeys[] = {PsdKey("norm"), PsdKey("diss"), PsdKey("dark"), PsdKey("mul "),
                                   PsdKey("idiv"), PsdKey("lbrn"), PsdKey("lite"), PsdKey("scrn"),
                                   PsdKey("div "), PsdKey("lddg"), PsdKey("over"), PsdKey("sLit"),
                                   PsdKey("hLit"), PsdKey("vLit"), PsdKey("lLit"), PsdKey("pLit"),
                                   PsdKey("hMix"), PsdKey("diff"), PsdKey("smud"), PsdKey("hue "),
                                   PsdKey("sat "), PsdKey("colr"), PsdKey("lum "), PsdKey("pass")};
  const uint32_t key = PsdReadU32(doc);
  for (int32_t i = 0; i < int32_t(sizeof kKeys / sizeof kKeys[0]); ++i)
    if (kKeys[i] == key)
      return i;
  return kPsdInvalid;
}

// All four components are read whatever the colour space, so the stream ends up 10 bytes on even
// when the conversion fails and kPsdNoColor is returned.
uint32_t PsdReadColor(PsdDocument* doc) {
  const int space = PsdReadU16(doc);
  double c[4];
  for (double& v : c)
    v = double(int16_t(PsdReadU16(doc)) >> 8);
  uint32_t argb = kPsdNoColor;
  if (PsdColorToArgb(&argb, space, c[0], c[1], c[2], c[3]) != kPsdOk)
    return kPsdNoColor;
  return argb;
}

// Clearing the pointers lets this run twice without a second release.
void PsdCloseStream(PsdDocument* doc) {
  PsdFree(doc->readBuffer);
  doc->readBuffer = nullptr;
  doc->bufferFill = doc->bufferPos = 0;
  PsdCloseFile(doc->file);
  doc->file = nullptr;
}
