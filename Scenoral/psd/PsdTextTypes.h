// Records of the type tool blocks.
#pragma once

#include <cstdint>

// Holds what the readers of the newer, descriptor-based type tool block and of the older,
// fixed-layout one keep, with each array next to its count.
struct PsdTypeTool {
  double transform[6];
  uint32_t textLength;
  // The length counts 16-bit units, so the text takes twice as many bytes.
  uint16_t* text;
  int32_t textIndex;
};

struct PsdFontFace {
  uint16_t mark;
  uint32_t fontType;
  char fontName[256];
  char familyName[256];
  char styleName[256];
  uint16_t script;
  uint32_t designAxisCount;
  uint32_t* designAxes;
};

struct PsdTextStyle {
  uint16_t mark;
  uint16_t faceMark;
  uint32_t size;
  uint32_t tracking;
  uint32_t kerning;
  uint32_t leading;
  uint32_t baseShift;
  uint8_t autoKern;
  uint8_t rotate;
};

struct PsdTextLine {
  uint32_t characterCount;
  uint16_t orientation;
  uint16_t alignment;
  uint16_t actualCharacter;
  uint16_t style;
};

struct PsdTypeToolOld {
  double transform[6];
  // This count, like those of styles and lines, is stored as read and may be negative, which means
  // an empty array.
  int16_t faceCount;
  PsdFontFace* faces;
  int16_t styleCount;
  PsdTextStyle* styles;
  uint16_t textType;
  uint32_t scaling;
  uint32_t characterCount;
  uint32_t horizontalPlacement;
  uint32_t verticalPlacement;
  uint32_t selectStart;
  uint32_t selectEnd;
  int16_t lineCount;
  PsdTextLine* lines;
  uint32_t color;
  uint8_t antiAlias;
};
