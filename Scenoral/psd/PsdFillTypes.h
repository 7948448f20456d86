// Records of the fill layer blocks.
#pragma once

#include "psd/PsdDescriptorTypes.h"

#include <cstdint>

// Parsed settings of the three fill layer kinds, filled in by the block readers, with scales held
// as whole percentages.
struct PsdSolidFill {
  uint32_t classId;
  uint32_t color;
};

struct PsdGradientFill {
  uint32_t classId;
  double angle;
  int32_t gradientType;
  int32_t scale;
  uint8_t reverse;
  uint8_t dither;
  uint8_t align;
  PsdGradient gradient;
};

struct PsdPatternFill {
  uint32_t classId;
  PsdPatternRef pattern;
  int32_t scale;
};
