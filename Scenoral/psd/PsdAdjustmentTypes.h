// Records of the adjustment layer blocks; each keeps the tables the
// adjustment application builds from it.
#pragma once

#include "psd/PsdDescriptorTypes.h"

#include <cstdint>

// Plain records that the block readers fill from the file and the apply step turns into picture
// changes. Arrays behind pointers are allocated by the reader. A table, tables or weights member
// is derived data, rebuilt from the other fields when the layer's adjustmentChanged flag is 1, so
// code that edits a setting must raise that flag too.
struct PsdLevelRecord {
  uint16_t inputFloor;
  uint16_t inputCeiling;
  uint16_t outputFloor;
  uint16_t outputCeiling;
  float gamma;
};

struct PsdLevels {
  // Record 0 acts on all three tables; records 1 to 3 then refine tables 0 to 2.
  PsdLevelRecord levels[29];
  uint16_t extraCount;
  PsdLevelRecord* extraLevels;
  uint8_t tables[3][256];
};

struct PsdCurve {
  uint16_t channel;
  uint16_t pointCount;
  // Parallel to inputs: index p in both arrays is one point.
  uint16_t outputs[19];
  uint16_t inputs[19];
};

struct PsdCurves {
  uint16_t curveCount;
  PsdCurve* curves;
  uint8_t tables[3][256];
};

struct PsdBrightnessContrast {
  int16_t brightness;
  int16_t contrast;
  int16_t mean;
  uint8_t labOnly;
  uint8_t table[256];
};

struct PsdColorBalance {
  int16_t cyanRed[3];
  int16_t magentaGreen[3];
  int16_t yellowBlue[3];
  uint8_t preserveLuminosity;
  uint8_t tables[3][256];
};

struct PsdHueSaturation {
  uint8_t colorize;
  int16_t colorizeHue;
  int16_t colorizeSaturation;
  int16_t colorizeLightness;
  int16_t masterHue;
  int16_t masterSaturation;
  int16_t masterLightness;
  int16_t ranges[6][4];
  int16_t settings[6][3];
  // One weight from 0 to 255 for each range and whole degree of hue.
  uint8_t weights[6][360];
};

struct PsdSelectiveColor {
  int16_t method;
  int16_t cyan[10];
  int16_t magenta[10];
  int16_t yellow[10];
  int16_t black[10];
};

struct PsdThreshold {
  uint16_t level;
};

struct PsdPosterize {
  uint16_t levels;
  uint8_t table[256];
};

struct PsdChannelMixer {
  uint8_t monochrome;
  int16_t red[4];
  int16_t green[4];
  int16_t blue[4];
  int16_t black[4];
  int16_t constant[4];
};

struct PsdGradientMap {
  uint8_t reverse;
  uint8_t dither;
  uint32_t nameLength;
  uint16_t* name;
  uint16_t colorStopCount;
  PsdColorStop* colorStops;
  uint16_t transparencyStopCount;
  PsdTransparencyStop* transparencyStops;
  uint16_t expansionCount;
  uint16_t interpolation;
  uint16_t expansionLength;
  uint16_t mode;
  uint32_t randomSeed;
  uint16_t showTransparency;
  uint16_t useVectorColor;
  uint32_t roughness;
  uint32_t minColor;
  uint32_t maxColor;
  uint32_t table[256];
};

struct PsdPhotoFilter {
  uint32_t x;
  uint32_t y;
  uint32_t z;
  uint32_t density;
  uint8_t preserveLuminosity;
};
