// Records of the layer effect blocks and the effect canvases rendered from
// them.
#pragma once

#include "psd/PsdDescriptorTypes.h"

#include <cstdint>

// Plain records that hold a layer's effect settings in memory, together with the canvases drawn
// for them. PsdLayerEffects embeds one record per effect, with both shadows using the same type,
// and keeps two groups of parallel arrays beside them. The flag arrays have 10 entries, as many as
// there are embedded effect records, while the canvas arrays have 14, so an index into one group
// is not an index into the other. Nothing declared here has a constructor or destructor, so the
// code that fills a record also sets its starting values and releases its pixels.
constexpr int kPsdEffectCanvasCount = 14;
constexpr int kPsdEffectSlotCount = 10;

// Rows are stored without padding, so pixel (x, y) is pixels[y * width + x], with alpha in the top
// byte. The pointer may be owned or borrowed from the document's scratch buffer, and the record
// does not say which.
struct PsdImage {
  uint32_t* pixels;
  int32_t width;
  int32_t height;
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
  // One output for each of the 256 alpha values, the form in which PsdImageApplyContour takes its
  // table.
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

// Colour, gradient and pattern settings sit side by side, not in a union, so filling in one leaves
// the others intact.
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
  // Entry i here and in the other canvas arrays belongs to the same canvas. The image also carries
  // its own width and height, stored apart from effectWidths and effectHeights, so setting one
  // does not change the other.
  PsdImage effectImages[kPsdEffectCanvasCount];
  int32_t effectLeft[kPsdEffectCanvasCount];
  int32_t effectTop[kPsdEffectCanvasCount];
  int32_t effectRight[kPsdEffectCanvasCount];
  int32_t effectBottom[kPsdEffectCanvasCount];
  int32_t effectWidths[kPsdEffectCanvasCount];
  int32_t effectHeights[kPsdEffectCanvasCount];
};
