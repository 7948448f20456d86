// Records of the Photoshop document reader. Plain structs: every pointer a
// record holds is owned by it and allocated with PsdMalloc, unless noted.
#pragma once

#include <cstdint>
#include <cstdio>

typedef int PsdStatus;

enum PsdLoadTag {
  kPsdLoadWhole = 0,
  kPsdLoadHeader = 1,
  kPsdLoadLayers = 2,
  kPsdLoadComposite = 3,
  kPsdLoadThumbnail = 4,
  kPsdLoadExif = 5
};

enum PsdSection {
  kPsdSectionHeader = 0,
  kPsdSectionColorMode = 1,
  kPsdSectionResources = 2,
  kPsdSectionLayers = 3,
  kPsdSectionImage = 4,
  kPsdSectionDone = 5
};

enum PsdLayerKind {
  kPsdLayerNormal = 0,
  kPsdLayerGroupEnd = 1,
  kPsdLayerGroupStart = 2,
  kPsdLayerSolidFill = 3,
  kPsdLayerGradientFill = 4,
  kPsdLayerLevels = 6,
  kPsdLayerCurves = 7,
  kPsdLayerBrightness = 8,
  kPsdLayerColorBalance = 9,
  kPsdLayerHueSaturation = 10,
  kPsdLayerSelectiveColor = 11,
  kPsdLayerThreshold = 12,
  kPsdLayerInvert = 13,
  kPsdLayerPosterize = 14,
  kPsdLayerChannelMixer = 15,
  kPsdLayerGradientMap = 16,
  kPsdLayerPhotoFilter = 17,
  kPsdLayerPatternFill = 19
};

enum PsdInfoKind {
  kPsdInfoLevels = 1,
  kPsdInfoCurves = 2,
  kPsdInfoBrightness = 3,
  kPsdInfoColorBalance = 4,
  kPsdInfoHueSaturation = 5,
  kPsdInfoSelectiveColor = 6,
  kPsdInfoThreshold = 7,
  kPsdInfoInvert = 8,
  kPsdInfoPosterize = 9,
  kPsdInfoChannelMixer = 10,
  kPsdInfoGradientMap = 11,
  kPsdInfoPhotoFilter = 12,
  kPsdInfoTypeToolOld = 13,
  kPsdInfoTypeTool = 14,
  kPsdInfoEffects = 15,
  kPsdInfoEffects2 = 16,
  kPsdInfoSolidFill = 17,
  kPsdInfoGradientFill = 18,
  kPsdInfoPatternFill = 19
};

enum PsdGradientType {
  kPsdGradientLinear = 0,
  kPsdGradientRadial = 1,
  kPsdGradientAngle = 2,
  kPsdGradientReflected = 3,
  kPsdGradientDiamond = 4
};

constexpr int kPsdMaxInfoEntries = 20;
constexpr int kPsdEffectCanvasCount = 14;
constexpr int kPsdEffectSlotCount = 10;
constexpr uint32_t kPsdNoColor = 0x00FFFFFFu;

struct PsdImage {
  uint32_t* pixels;
  int32_t width;
  int32_t height;
};

struct PsdChannelInfo {
  int16_t id;
  uint32_t length;
  uint8_t blendingRestricted;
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

struct PsdLevelRecord {
  uint16_t inputFloor;
  uint16_t inputCeiling;
  uint16_t outputFloor;
  uint16_t outputCeiling;
  float gamma;
};

struct PsdLevels {
  PsdLevelRecord levels[29];
  uint16_t extraCount;
  PsdLevelRecord* extraLevels;
  uint8_t tables[3][256];
};

struct PsdCurve {
  uint16_t channel;
  uint16_t pointCount;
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

struct PsdTypeTool {
  double transform[6];
  uint32_t textLength;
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

struct PsdShadowEffect {
  uint8_t enabled;
  int32_t blendMode;
  uint32_t color;
  uint32_t nativeColor;
  uint8_t opacity;
  int32_t angle;
  uint8_t useGlobalAngle;
  int32_t distance;
  int32_t intensity;
  int32_t blur;
  uint8_t contour[256];
  uint8_t antiAliased;
  int32_t noise;
  uint8_t knocksOut;
};

struct PsdOuterGlow {
  uint8_t enabled;
  int32_t blendMode;
  uint8_t opacity;
  int32_t noise;
  int32_t useGradient;
  uint32_t color;
  uint32_t nativeColor;
  PsdGradient gradient;
  int32_t technique;
  int32_t intensity;
  int32_t blur;
  uint8_t contour[256];
  uint8_t antiAliased;
  int32_t range;
  int32_t jitter;
};

struct PsdInnerGlow {
  uint8_t enabled;
  int32_t blendMode;
  uint8_t opacity;
  int32_t noise;
  int32_t useGradient;
  uint32_t color;
  uint32_t nativeColor;
  PsdGradient gradient;
  int32_t technique;
  int32_t source;
  int32_t intensity;
  int32_t blur;
  uint8_t contour[256];
  uint8_t antiAliased;
  int32_t range;
  int32_t jitter;
};

struct PsdBevelEmboss {
  uint8_t enabled;
  int32_t style;
  int32_t technique;
  int32_t depth;
  int32_t direction;
  int32_t size;
  int32_t soften;
  int32_t angle;
  uint8_t useGlobalAngle;
  int32_t altitude;
  uint8_t glossContour[256];
  uint8_t glossAntiAliased;
  int32_t highlightBlendMode;
  uint32_t highlightColor;
  uint32_t highlightNativeColor;
  uint8_t highlightOpacity;
  int32_t shadowBlendMode;
  uint32_t shadowColor;
  uint32_t shadowNativeColor;
  uint8_t shadowOpacity;
  uint8_t useContour;
  uint8_t contour[256];
  uint8_t contourAntiAliased;
  int32_t contourRange;
  uint8_t useTexture;
  PsdPatternRef texture;
  int32_t textureScale;
  int32_t textureDepth;
  uint8_t textureInvert;
  uint8_t textureLinked;
  int32_t texturePhaseX;
  int32_t texturePhaseY;
};

struct PsdColorOverlay {
  uint8_t enabled;
  int32_t blendMode;
  uint32_t color;
  uint8_t opacity;
  uint32_t nativeColor;
};

struct PsdSatin {
  uint8_t enabled;
  int32_t blendMode;
  uint32_t color;
  uint8_t opacity;
  int32_t angle;
  int32_t distance;
  int32_t size;
  uint8_t contour[256];
  uint8_t antiAliased;
  uint8_t invert;
};

struct PsdGradientOverlay {
  uint8_t enabled;
  int32_t blendMode;
  uint8_t opacity;
  PsdGradient gradient;
  uint8_t reverse;
  int32_t gradientType;
  uint8_t alignWithLayer;
  int32_t angle;
  int32_t scale;
  int32_t offsetX;
  int32_t offsetY;
};

struct PsdPatternOverlay {
  uint8_t enabled;
  int32_t blendMode;
  uint8_t opacity;
  int32_t scale;
  uint8_t alignWithLayer;
  PsdPatternRef pattern;
  int32_t phaseX;
  int32_t phaseY;
};

struct PsdStroke {
  uint8_t enabled;
  int32_t size;
  int32_t position;
  int32_t blendMode;
  uint8_t opacity;
  int32_t fillType;
  uint32_t color;
  PsdGradient gradient;
  uint8_t reverse;
  int32_t gradientType;
  uint8_t alignWithLayer;
  int32_t angle;
  int32_t gradientScale;
  int32_t offsetX;
  int32_t offsetY;
  PsdPatternRef pattern;
  int32_t patternScale;
  uint8_t linkWithLayer;
  int32_t phaseX;
  int32_t phaseY;
};

struct PsdLayerEffects {
  int16_t count;
  uint8_t visible;
  PsdShadowEffect dropShadow;
  PsdShadowEffect innerShadow;
  PsdOuterGlow outerGlow;
  PsdInnerGlow innerGlow;
  PsdBevelEmboss bevelEmboss;
  PsdSatin satin;
  PsdColorOverlay colorOverlay;
  PsdGradientOverlay gradientOverlay;
  PsdPatternOverlay patternOverlay;
  PsdStroke stroke;
  uint8_t effectPresent[kPsdEffectSlotCount];
  uint8_t effectDirty[kPsdEffectSlotCount];
  int32_t effectBlendModes[kPsdEffectCanvasCount];
  uint8_t effectOpacities[kPsdEffectCanvasCount];
  PsdImage effectImages[kPsdEffectCanvasCount];
  int32_t effectLeft[kPsdEffectCanvasCount];
  int32_t effectTop[kPsdEffectCanvasCount];
  int32_t effectRight[kPsdEffectCanvasCount];
  int32_t effectBottom[kPsdEffectCanvasCount];
  int32_t effectWidths[kPsdEffectCanvasCount];
  int32_t effectHeights[kPsdEffectCanvasCount];
};

struct PsdLayerRecord {
  int32_t kind;
  int32_t top, left, bottom, right;
  int32_t width, height;
  int16_t channelCount;
  PsdChannelInfo* channels;
  int32_t blendMode;
  uint8_t opacity;
  uint8_t clipping;
  uint8_t transparencyProtected;
  uint8_t visible;
  uint8_t obsolete;
  uint8_t pixelDataIrrelevant;
  int32_t maskTop, maskLeft, maskBottom, maskRight;
  int32_t maskWidth, maskHeight;
  uint8_t maskDefaultColor;
  uint8_t maskRelative;
  uint8_t maskDisabled;
  uint8_t maskInvert;
  uint8_t* maskPixels;
  uint16_t grayBlendRange[4];
  int32_t blendRangeCount;
  uint16_t* blendSourceBlack;
  uint16_t* blendSourceWhite;
  uint16_t* blendDestBlack;
  uint16_t* blendDestWhite;
  char name[256];
  uint32_t* pixels;
  int32_t infoCount;
  uint32_t infoKinds[kPsdMaxInfoEntries];
  void* infoData[kPsdMaxInfoEntries];
  uint8_t adjustmentChanged;
  uint8_t fillOpacity;
  uint32_t unicodeNameLength;
  uint16_t* unicodeName;
  uint32_t nameSource;
  uint32_t layerId;
  uint32_t layerVersion;
  uint8_t blendClippedElements;
  uint8_t blendInteriorElements;
  uint8_t knockout;
  uint8_t protectTransparency, protectComposite, protectPosition;
  uint32_t sheetColor;
  int32_t referenceX, referenceY;
  uint8_t transparencyShapes;
  uint8_t layerMaskAsGlobalMask;
  uint8_t vectorMaskAsGlobalMask;
  int32_t sectionType;
  int32_t sectionBlendMode;
  PsdLayerRecord* group;
};

struct PsdAlphaChannel {
  char name[256];
  uint32_t unicodeNameLength;
  uint16_t* unicodeName;
  uint32_t id;
  uint8_t* pixels;
};

struct PsdPattern {
  uint32_t imageMode;
  uint16_t height;
  uint16_t width;
  uint32_t nameLength;
  uint16_t* name;
  char id[256];
  uint32_t arrayVersion;
  uint16_t rect[4];
  int32_t channelsDecoded;
  uint32_t* pixels;
};

struct PsdDocument {
  const char* fileName;
  FILE* file;
  uint8_t* readBuffer;
  int32_t bufferFill;
  int32_t bufferPos;
  int32_t fileSize;
  int32_t consumed;
  int32_t section;
  int32_t loadTag;
  int32_t width, height;
  uint16_t channels;
  uint16_t depth;
  uint32_t colorMode;
  int32_t paletteCount;
  uint32_t* palette;
  // Image resources.
  char caption[256];
  uint8_t hasResolution;
  float hRes;
  uint16_t hResUnit, widthUnit;
  float vRes;
  uint16_t vResUnit, heightUnit;
  uint8_t hasDisplayInfo;
  uint32_t displayColor;
  int16_t displayOpacity;
  uint8_t displayKind;
  uint8_t hasAlphaInfo;
  uint16_t alphaCount;
  uint16_t firstAlphaIndex;
  PsdAlphaChannel* alphaChannels;
  uint16_t targetLayer;
  uint8_t hasLayerGroups;
  int32_t layerGroupCount;
  uint16_t* layerGroups;
  uint8_t hasThumbnail;
  uint32_t thumbFormat, thumbWidth, thumbHeight, thumbWidthBytes, thumbTotalSize,
      thumbCompressedSize;
  uint16_t thumbBitsPerPixel, thumbPlanes;
  uint32_t* thumbPixels;
  uint8_t hasVersionInfo;
  uint32_t version;
  uint8_t hasRealMergedData;
  uint32_t writerNameLength;
  uint16_t* writerName;
  uint32_t readerNameLength;
  uint16_t* readerName;
  uint32_t fileVersion;
  uint8_t rightsFlag;
  int32_t globalAngle;
  int32_t globalAltitude;
  uint8_t effectsVisible;
  int16_t indexedColorCount;
  int16_t transparentIndex;
  // Layer and mask information.
  int16_t layerCount;
  PsdLayerRecord* layers;
  uint32_t globalMaskColor;
  uint16_t globalMaskOpacity;
  uint8_t globalMaskKind;
  int32_t patternCapacity, patternCount;
  PsdPattern* patterns;
  // Pixels.
  uint32_t* compositePixels;
  uint32_t* mergedPixels;
  uint8_t* dissolveNoise;
  uint8_t* scratchPlanes;
  int32_t scratchPlanesCapacity;
  uint8_t* compressedScratch;
  int32_t compressedScratchCapacity;
  int32_t planeSize;
  int32_t slotSize;
};
