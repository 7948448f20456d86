// The Photoshop document reader: free functions over PsdDocument, integer
// status results (0 done, negative failures), no exceptions.
#pragma once

#include "psd/PsdTypes.h"

#include <cstddef>

// Status codes.
enum : int {
  kPsdOk = 0,
  kPsdNoResultPlace = -1,
  kPsdNoFile = -2,
  kPsdInvalid = -3,
  kPsdNoMemory = -4,
  kPsdShortData = -5,
  kPsdNotRead = -6,
  kPsdBadHeader = -10,
  kPsdBadColorMode = -11,
  kPsdBadResource = -12,
  kPsdBadLayers = -13,
  kPsdBadImage = -14,
  kPsdUnknownColorSpace = -15,
  kPsdNoBlendRanges = -56,
  kPsdInflateFailed = -101,
  kPsdBadSignature = -200,
  kPsdBadVersion = -201,
  kPsdBadResourceSignature = -400,
  kPsdBadThumbnail = -401,
  kPsdBadBlendSignature = -500,
  kPsdBadInfoSignature = -528,
  kPsdBadPatternVersion = -531
};

// Nesting limit for descriptors and lists; hostile files can nest them
// without end.
constexpr int kPsdMaxDescriptorDepth = 32;

// The widest and tallest document the header reader accepts, in pixels.
constexpr int32_t kPsdMaxDimension = 30000;

// Entry points.
PsdStatus PsdLoad(PsdDocument** result, const char* fileName, int tag);
PsdStatus PsdLoadDocument(PsdDocument** result, const char* fileName);
PsdStatus PsdLoadComposite(PsdDocument** result, const char* fileName);
PsdStatus PsdLoadHeader(PsdDocument** result, const char* fileName);
PsdStatus PsdLoadLayers(PsdDocument** result, const char* fileName);
PsdStatus PsdLoadThumbnail(PsdDocument** result, const char* fileName);
PsdStatus PsdLoadExif(PsdDocument** result, const char* fileName);
PsdStatus PsdFreeDocument(PsdDocument* doc);
PsdStatus PsdRunSections(PsdDocument* doc);

// Memory and files.
void* PsdMalloc(int64_t size);
void* PsdRealloc(void* ptr, int64_t size);
void PsdFree(void* ptr);
FILE* PsdOpenFile(const char* name);
int32_t PsdFileSize(FILE* file);
int64_t PsdReadFile(void* dst, int64_t count, FILE* file);
int PsdSkipFile(FILE* file, int64_t count);
void PsdCloseFile(FILE* file);
int PsdIsBigEndianHost();

// Stream.
int32_t PsdRead(PsdDocument* doc, void* dst, int32_t n);
int32_t PsdSkip(PsdDocument* doc, int32_t n);
bool PsdReadBool(PsdDocument* doc);
uint8_t PsdReadU8(PsdDocument* doc);
uint16_t PsdReadU16(PsdDocument* doc);
uint32_t PsdReadU32(PsdDocument* doc);
double PsdReadDouble(PsdDocument* doc);
float PsdReadFloat(PsdDocument* doc);
int32_t PsdReadBlendMode(PsdDocument* doc);
uint32_t PsdReadColor(PsdDocument* doc);
void PsdCloseStream(PsdDocument* doc);
// Bytes of the file not yet consumed.
int64_t PsdRemaining(const PsdDocument* doc);
// Moves the stream to an absolute position at or after the current one.
void PsdSkipTo(PsdDocument* doc, int64_t position);
// Moves the stream back to an earlier absolute position.
void PsdRewindTo(PsdDocument* doc, int64_t position);

// Header, colour-mode data, image resources.
PsdStatus PsdReadHeader(PsdDocument* doc);
PsdStatus PsdReadColorModeData(PsdDocument* doc);
PsdStatus PsdReadImageResources(PsdDocument* doc);
void PsdFreeImageResources(PsdDocument* doc);
PsdStatus PsdDecodeJpegThumbnail(uint32_t** pixels, uint32_t compressedLength, PsdDocument* doc);

// Colours and converters.
uint32_t PsdPackArgb(int a, int r, int g, int b);
uint32_t PsdRgbToOpaqueArgb(int r, int g, int b);
uint32_t PsdInkToArgb(int c, int m, int y, int k, int alpha);
uint32_t PsdInkToOpaqueArgb(int c, int m, int y, int k);
uint32_t PsdCmykToOpaqueArgb(double c, double m, double y, double k);
uint32_t PsdLabToArgb(int alpha, double l, double a, double b);
uint32_t PsdLabToOpaqueArgb(double l, double a, double b);
uint32_t PsdXyzToArgb(int alpha, double x, double y, double z);
uint32_t PsdHslToArgb(int alpha, double hue, double saturation, double lightness);
uint32_t PsdHslToOpaqueArgb(double hue, double saturation, double lightness);
int PsdHslChannel(double hue, double m1, double m2);
PsdStatus PsdColorToArgb(uint32_t* result, int space, double c0, double c1, double c2, double c3);
void PsdFillU32(uint32_t* words, uint32_t value, int64_t count);
PsdStatus PsdConvertComposite(PsdDocument* doc);
PsdStatus PsdConvertLayer(PsdDocument* doc, PsdLayerRecord* layer);
// Indexed patterns bring their own 256-entry colour table.
PsdStatus PsdConvertPattern(PsdDocument* doc, PsdPattern* pattern,
                            const uint32_t* colorTable = nullptr);

// Channel data.
PsdStatus PsdReadCompositeImage(PsdDocument* doc);
PsdStatus PsdReadLayerChannels(PsdDocument* doc, PsdLayerRecord* layer);
PsdStatus PsdReadPattern(PsdDocument* doc);
PsdStatus PsdInflate(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstLen);
PsdStatus PsdInflatePredicted(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstLen,
                              int rowWidth, int depth);
PsdStatus PsdCopyLayerMask(PsdDocument* doc, PsdLayerRecord* layer);

// Descriptors. depth counts the nesting the caller is already in.
void PsdSkipUnicodeString(PsdDocument* doc);
void PsdSkipClassId(PsdDocument* doc);
void PsdSkipReference(PsdDocument* doc);
void PsdSkipDescriptor(PsdDocument* doc, int depth = 0);
void PsdSkipList(PsdDocument* doc, int depth = 0);
void PsdSkipItem(uint32_t typeKey, PsdDocument* doc, int depth = 0);
// Reads an "RGBC" object into *color; a malformed object leaves *color as it
// was and gives -3.
PsdStatus PsdReadRgbColor(PsdDocument* doc, uint32_t* color);
int32_t PsdReadGradientType(PsdDocument* doc);
void PsdReadGradient(PsdGradient* gradient, PsdDocument* doc);
void PsdReadPatternRef(PsdPatternRef* ref, PsdDocument* doc);
void PsdFreeGradient(PsdGradient* gradient);
void PsdFreePatternRef(PsdPatternRef* ref);

// Additional layer information.
PsdStatus PsdReadLayerInfoBlock(PsdDocument* doc, PsdLayerRecord* layer, uint32_t key,
                                uint32_t length);
void PsdFreeInfoEntry(uint32_t kind, void* record);
void PsdDropShadowDefaults(PsdShadowEffect* e);
void PsdInnerShadowDefaults(PsdShadowEffect* e);
void PsdOuterGlowDefaults(PsdOuterGlow* e);
void PsdInnerGlowDefaults(PsdInnerGlow* e);
void PsdBevelEmbossDefaults(PsdBevelEmboss* e);
void PsdColorOverlayDefaults(PsdColorOverlay* e);

// Layer and mask section.
PsdStatus PsdReadLayerAndMaskInfo(PsdDocument* doc);
PsdStatus PsdReadLayerInfo(PsdDocument* doc);
PsdStatus PsdReadGlobalLayerMask(PsdDocument* doc);
void PsdFreeLayerRecord(PsdLayerRecord* layer);
void PsdFreeLayers(PsdDocument* doc);
void PsdFreePatterns(PsdDocument* doc);

// Four-character code as a big-endian word.
constexpr uint32_t PsdKey(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
         uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}
