// Objects read from descriptors that several block families share: gradients
// and pattern references.
#pragma once

#include <cstdint>

// Plain records and gradient type codes filled by the descriptor readers; the name and stop
// pointers own buffers, which PsdFreeGradient and PsdFreePatternRef release.
enum PsdGradientType {
  kPsdGradientLinear = 0,
  kPsdGradientRadial = 1,
  kPsdGradientAngle = 2,
  kPsdGradientReflected = 3,
  kPsdGradientDiamond = 4
};

struct PsdColorStop {
  int32_t location;
  int32_t midpoint;
  uint32_t color;
  int32_t colorType;
};

struct PsdTransparencyStop {
  int32_t location;
  int32_t midpoint;
  uint16_t opacity;
};

struct PsdGradient {
  int32_t smoothness;
  uint32_t nameLength;
  uint16_t* name;
  // Set before the stops are read, so trailing entries may be zero.
  int16_t colorStopCount;
  PsdColorStop* colorStops;
  int16_t transparencyStopCount;
  PsdTransparencyStop* transparencyStops;
};

struct PsdPatternRef {
  uint32_t nameLength;
  uint16_t* name;
  char id[256];
};
