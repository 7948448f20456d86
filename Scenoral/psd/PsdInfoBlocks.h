// Shared by the readers of the additional layer information blocks, one file
// per block family.
#pragma once

#include "psd/PsdReader.h"

#include <cmath>
#include <cstring>

namespace psdinfo {

constexpr uint32_t kSignature8BIM = PsdKey("8BIM");
constexpr uint32_t kDescriptorVersion = 16;

inline int64_t Truncate(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 9.0e18)
    return 0;
  return int64_t(v);
}

inline bool AtEnd(const PsdDocument* doc) {
  return PsdRemaining(doc) <= 0;
}

inline void Skip(PsdDocument* doc, int64_t n) {
  PsdSkipTo(doc, doc->consumed + n);
}

inline int16_t ReadI16(PsdDocument* doc) {
  return int16_t(PsdReadU16(doc));
}

// Appends an entry that owns a zeroed record; the layer frees it even when
// the block fails half-way.
template <typename Record>
inline PsdStatus Append(PsdLayerRecord* layer, uint32_t kind, Record** out) {
  if (layer->infoCount >= kPsdMaxInfoEntries)
    return kPsdInvalid;
  Record* record = static_cast<Record*>(PsdMalloc(sizeof(Record)));
  if (!record)
    return kPsdNoMemory;
  memset(record, 0, sizeof(Record));
  layer->infoKinds[layer->infoCount] = kind;
  layer->infoData[layer->infoCount] = record;
  ++layer->infoCount;
  *out = record;
  return kPsdOk;
}

// A run of bytes or units a block announces must lie in the rest of the file.
template <typename T>
inline PsdStatus AllocateArray(PsdDocument* doc, int64_t count, int64_t bytesInFile, T** out) {
  if (count < 0 || bytesInFile > PsdRemaining(doc))
    return kPsdInvalid;
  *out = static_cast<T*>(PsdMalloc(count * int64_t(sizeof(T))));
  if (!*out)
    return kPsdNoMemory;
  memset(*out, 0, size_t(count) * sizeof(T));
  return kPsdOk;
}

inline void IdentityContour(uint8_t* contour) {
  for (int i = 0; i < 256; ++i)
    contour[i] = uint8_t(i);
}

}  // namespace psdinfo

// Block families.
PsdStatus PsdReadSolidFillBlock(PsdDocument* doc, PsdLayerRecord* layer);
PsdStatus PsdReadGradientFillBlock(PsdDocument* doc, PsdLayerRecord* layer);
PsdStatus PsdReadPatternFillBlock(PsdDocument* doc, PsdLayerRecord* layer);
PsdStatus PsdReadLevelsBlock(PsdDocument* doc, PsdLayerRecord* layer, uint32_t length);
PsdStatus PsdReadCurvesBlock(PsdDocument* doc, PsdLayerRecord* layer, uint32_t length);
PsdStatus PsdReadGradientMapBlock(PsdDocument* doc, PsdLayerRecord* layer);
// The fixed-size adjustment blocks; other keys are left to be skipped.
PsdStatus PsdReadAdjustmentBlock(PsdDocument* doc, PsdLayerRecord* layer, uint32_t key);
PsdStatus PsdReadTypeToolBlock(PsdDocument* doc, PsdLayerRecord* layer);
PsdStatus PsdReadTypeToolOldBlock(PsdDocument* doc, PsdLayerRecord* layer);
PsdStatus PsdReadOldEffectsBlock(PsdDocument* doc, PsdLayerRecord* layer);
