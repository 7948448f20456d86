// Records of the Photoshop document reader. Plain structs: every pointer a
// record holds is owned by it and allocated with PsdMalloc, unless noted.
#pragma once

#include <cstdint>
#include <cstdio>

#include "psd/PsdAdjustmentTypes.h"
#include "psd/PsdDescriptorTypes.h"
#include "psd/PsdEffectTypes.h"
#include "psd/PsdFillTypes.h"
#include "psd/PsdTextTypes.h"

// Defines the records that reading and rendering share. PsdDocument carries the read state, the
// header, the resources and the pixels, and owns the array of layers. Each layer carries its own
// rectangle, pixels and mask, plus a list of typed information records. Readers such as the type
// tool ones append to that list, and renderers take the document and a layer together.
typedef int PsdStatus;

enum PsdLoadTag {
  kPsdLoadWhole = 0,
  kPsdLoadHeader = 1,
  kPsdLoadLayers = 2,
  kPsdLoadComposite = 3,
  kPsdLoadThumbnail = 4,
  kPsdLoadExif = 5
};

// The values rise in the order in which the sections follow each other in a PSD file.
enum PsdSection {
  kPsdSectionHeader = 0,
  kPsdSectionColorMode = 1,
  kPsdSectionResources = 2,
  kPsdSectionLayers = 3,
  kPsdSectionImage = 4,
  kPsdSectionDone = 5
};

// The numbering has gaps at 5 and 18, so it is not a dense table index.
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

// Numbering starts at 1, so a zeroed entry of infoKinds matches no kind.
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

// There are 19 kinds, so one block of each fits with a slot to spare, but repeated blocks can use
// up the list.
constexpr int kPsdMaxInfoEntries = 20;
// White with zero alpha: PsdRenderStroke clears its canvas to this before drawing the line.
constexpr uint32_t kPsdNoColor = 0x00FFFFFFu;

struct PsdChannelInfo {
  // Colour channels count up from 0; -1 is transparency and -2 the user mask.
  int16_t id;
  // Includes the two-byte compression word in front of the samples.
  uint32_t length;
  uint8_t blendingRestricted;
};

struct PsdLayerRecord {
  int32_t kind;
  // Document coordinates, with right and bottom exclusive: left 6 and width 12 give right 18.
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
  // The mask has its own rectangle, which need not match that of the layer.
  int32_t maskTop, maskLeft, maskBottom, maskRight;
  int32_t maskWidth, maskHeight;
  uint8_t maskDefaultColor;
  uint8_t maskRelative;
  uint8_t maskDisabled;
  uint8_t maskInvert;
  // One byte per pixel, maskWidth by maskHeight; null when there is no mask.
  uint8_t* maskPixels;
  uint16_t grayBlendRange[4];
  int32_t blendRangeCount;
  uint16_t* blendSourceBlack;
  uint16_t* blendSourceWhite;
  uint16_t* blendDestBlack;
  uint16_t* blendDestWhite;
  char name[256];
  // One 32-bit value per pixel, width by height, with alpha in the top byte.
  uint32_t* pixels;
  int32_t infoCount;
  // Runs parallel to infoData: the kind at an index tells which struct the untyped pointer there
  // leads to, for example PsdTypeTool for kPsdInfoTypeTool. Only the first infoCount entries
  // count.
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
  // One byte per pixel at the size of the document, since the channel has no size of its own.
  uint8_t* pixels;
};

// Sides are 16 bits wide, so their product needs 64-bit arithmetic: 65535 by 65535 is 4294836225,
// too much for a signed 32-bit integer.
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
  // A signed 32-bit size can state at most 2147483647 bytes.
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
  // Test this pointer as well as alphaCount before indexing.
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
  // Filled by PsdCompositeLayers from the layers, apart from compositePixels, which loading fills.
  uint32_t* mergedPixels;
  uint8_t* dissolveNoise;
  uint8_t* scratchPlanes;
  int32_t scratchPlanesCapacity;
  uint8_t* compressedScratch;
  int32_t compressedScratchCapacity;
  int32_t planeSize;
  int32_t slotSize;
};
