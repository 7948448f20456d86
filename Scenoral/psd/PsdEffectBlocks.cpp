// Layer effect blocks of the older kind, and the effect records' defaults.
#include "psd/PsdInfoBlocks.h"

using namespace psdinfo;

namespace {

// Reads a layer's effect list, one tagged record per effect, into a PsdLayerEffects.
// ReadOldEffects picks a reader by key; each reader sets defaults first and then overwrites them
// from the data, so an early return leaves the remaining defaults in place. Versions 0 and 2 are
// accepted, except that the solid fill takes 2 alone; version 2 adds native colours. The public
// Defaults functions also set fields this block never supplies.
bool ReadEffectVersion(PsdDocument* doc, uint32_t* version) {
  PsdReadU32(doc);  // size of the remaining data
  *version = PsdReadU32(doc);
  return *version == 0 || *version == 2;
}

void ReadShadow(PsdDocument* doc, PsdShadowEffect* e, bool inner) {
  if (inner)
    PsdInnerShadowDefaults(e);
  else
    PsdDropShadowDefaults(e);
  uint32_t version = 0;
  if (!ReadEffectVersion(doc, &version))
    return;
  // Two bytes of blur, three words and two skipped bytes make 16 in all; changing one width would
  // shift the colour and everything after it.
  e->blur = ReadI16(doc);
  e->intensity = int32_t(PsdReadU32(doc));
  e->angle = int32_t(PsdReadU32(doc));
  e->distance = int32_t(PsdReadU32(doc));
  Skip(doc, 2);
  e->color = PsdReadColor(doc);
  // A wrong signature ends the record here: the fields above keep their read values, the ones
  // below their defaults.
  if (PsdReadU32(doc) != kSignature8BIM)
    return;
  e->blendMode = PsdReadBlendMode(doc);
  e->enabled = PsdReadBool(doc) ? 1 : 0;
  e->useGlobalAngle = PsdReadBool(doc) ? 1 : 0;
  e->opacity = PsdReadU8(doc);
  if (version == 2)
    e->nativeColor = PsdReadColor(doc);
}

template <typename Glow>
bool ReadGlowCommon(PsdDocument* doc, Glow* e, uint32_t* version) {
  // The version goes back to the caller, which needs it to decide whether more data follows; false
  // means nothing further may be read.
  if (!ReadEffectVersion(doc, version))
    return false;
  e->blur = int32_t(PsdReadU32(doc));
  e->intensity = int32_t(PsdReadU32(doc));
  e->color = PsdReadColor(doc);
  if (PsdReadU32(doc) != kSignature8BIM)
    return false;
  e->blendMode = PsdReadBlendMode(doc);
  e->enabled = PsdReadBool(doc) ? 1 : 0;
  e->opacity = PsdReadU8(doc);
  return true;
}

void ReadOuterGlow(PsdDocument* doc, PsdOuterGlow* e) {
  PsdOuterGlowDefaults(e);
  uint32_t version = 0;
  // The order of the tests matters: after a failed common part the position is not at a native
  // colour.
  if (ReadGlowCommon(doc, e, &version) && version == 2)
    e->nativeColor = PsdReadColor(doc);
}

void ReadInnerGlow(PsdDocument* doc, PsdInnerGlow* e) {
  PsdInnerGlowDefaults(e);
  uint32_t version = 0;
  if (!ReadGlowCommon(doc, e, &version) || version != 2)
    return;
  // A nonzero byte selects 0; a zero byte leaves the 1 set by PsdInnerGlowDefaults. It comes
  // before the native colour, and in version 2 only.
  if (PsdReadU8(doc) != 0)
    e->source = 0;
  e->nativeColor = PsdReadColor(doc);
}

void ReadBevel(PsdDocument* doc, PsdBevelEmboss* e) {
  PsdBevelEmbossDefaults(e);
  uint32_t version = 0;
  if (!ReadEffectVersion(doc, &version))
    return;
  e->angle = int32_t(PsdReadU32(doc));
  e->size = int32_t(PsdReadU32(doc));
  e->soften = int32_t(PsdReadU32(doc));
  // Each of the two blend modes has its own signature in front, so the check is made twice.
  if (PsdReadU32(doc) != kSignature8BIM)
    return;
  e->highlightBlendMode = PsdReadBlendMode(doc);
  if (PsdReadU32(doc) != kSignature8BIM)
    return;
  e->shadowBlendMode = PsdReadBlendMode(doc);
  e->highlightColor = PsdReadColor(doc);
  e->shadowColor = PsdReadColor(doc);
  e->style = PsdReadU8(doc);
  e->highlightOpacity = PsdReadU8(doc);
  e->shadowOpacity = PsdReadU8(doc);
  e->enabled = PsdReadBool(doc) ? 1 : 0;
  e->useGlobalAngle = PsdReadBool(doc) ? 1 : 0;
  e->direction = PsdReadU8(doc);
  if (version == 2) {
    e->highlightNativeColor = PsdReadColor(doc);
    e->shadowNativeColor = PsdReadColor(doc);
  }
}

void ReadSolidFillEffect(PsdDocument* doc, PsdColorOverlay* e) {
  PsdColorOverlayDefaults(e);
  PsdReadU32(doc);
  if (PsdReadU32(doc) != 2)
    return;
  if (PsdReadU32(doc) != kSignature8BIM)
    return;
  e->blendMode = PsdReadBlendMode(doc);
  e->color = PsdReadColor(doc);
  e->opacity = PsdReadU8(doc);
  e->enabled = PsdReadBool(doc) ? 1 : 0;
  e->nativeColor = PsdReadColor(doc);
}

PsdStatus ReadOldEffects(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdLayerEffects* r = nullptr;
  // The record is obtained before its contents are checked, so an error below can leave it partly
  // filled.
  PsdStatus status = Append(layer, kPsdInfoEffects, &r);
  if (status != kPsdOk)
    return status;
  if (PsdReadU16(doc) != 0)
    return -516;
  // The count is signed; zero or a negative value reads no records and still succeeds.
  r->count = ReadI16(doc);
  for (int i = 0; i < r->count; ++i) {
    if (PsdReadU32(doc) != kSignature8BIM)
      return -517;
    // Stays -1 for "cmnS", which carries the common visibility flag and is not an effect.
    int slot = -1;
    switch (PsdReadU32(doc)) {
      case PsdKey("cmnS"):
        // The size of 7 covers the version word, the flag and the two skipped bytes.
        if (PsdReadU32(doc) != 7)
          return kPsdInvalid;
        if (PsdReadU32(doc) != 0)
          return -519;
        r->visible = PsdReadBool(doc) ? 1 : 0;
        Skip(doc, 2);
        break;
      case PsdKey("dsdw"):
        ReadShadow(doc, &r->dropShadow, false);
        slot = 0;
        break;
      case PsdKey("isdw"):
        ReadShadow(doc, &r->innerShadow, true);
        slot = 1;
        break;
      case PsdKey("oglw"):
        ReadOuterGlow(doc, &r->outerGlow);
        slot = 2;
        break;
      case PsdKey("iglw"):
        ReadInnerGlow(doc, &r->innerGlow);
        slot = 3;
        break;
      case PsdKey("bevl"):
        ReadBevel(doc, &r->bevelEmboss);
        slot = 9;
        break;
      case PsdKey("sofi"):
        ReadSolidFillEffect(doc, &r->colorOverlay);
        slot = 5;
        break;
      // An unknown key fails the whole block; it is not stepped over.
      default:
        return kPsdInvalid;
    }
    // Set even when the reader stopped early, so a present effect may consist largely of defaults.
    if (slot >= 0)
      r->effectPresent[slot] = r->effectDirty[slot] = 1;
  }
  return kPsdOk;
}

}  // namespace

PsdStatus PsdReadOldEffectsBlock(PsdDocument* doc, PsdLayerRecord* layer) {
  return ReadOldEffects(doc, layer);
}

void PsdDropShadowDefaults(PsdShadowEffect* e) {
  // Both shadows share these values; only the drop shadow goes on to set knocksOut.
  PsdInnerShadowDefaults(e);
  e->knocksOut = 0;
}

void PsdInnerShadowDefaults(PsdShadowEffect* e) {
  e->blendMode = 3;
  e->color = e->nativeColor = 0xFF000000u;
  // Opacity runs from 0 to 255 here, so 191 is about 75 percent.
  e->opacity = 191;
  e->angle = 120;
  e->useGlobalAngle = 1;
  e->distance = 5;
  e->intensity = 0;
  e->blur = 5;
  IdentityContour(e->contour);
  e->antiAliased = 0;
  e->noise = 0;
}

// A template because the two glow records are separate types that share these field names.
template <typename Glow>
void GlowDefaults(Glow* e) {
  e->blendMode = 7;
  e->opacity = 191;
  e->noise = 0;
  e->useGradient = 0;
  e->color = e->nativeColor = 0xFFFFFFBEu;
  e->technique = 0;
  e->intensity = 0;
  e->blur = 5;
  IdentityContour(e->contour);
  e->antiAliased = 0;
  e->range = 50;
  e->jitter = 0;
}

void PsdOuterGlowDefaults(PsdOuterGlow* e) {
  GlowDefaults(e);
}

void PsdInnerGlowDefaults(PsdInnerGlow* e) {
  GlowDefaults(e);
  // ReadInnerGlow relies on this value, since it only ever changes source to 0.
  e->source = 1;
}

void PsdBevelEmbossDefaults(PsdBevelEmboss* e) {
  e->style = 1;
  e->technique = 2;
  e->depth = 100;
  e->direction = 0;
  e->size = 5;
  e->soften = 0;
  e->angle = 120;
  e->useGlobalAngle = 1;
  e->altitude = 30;
  IdentityContour(e->glossContour);
  e->glossAntiAliased = 0;
  e->highlightBlendMode = 7;
  e->highlightColor = e->highlightNativeColor = 0xFFFFFFFFu;
  e->highlightOpacity = 191;
  e->shadowBlendMode = 7;
  e->shadowColor = e->shadowNativeColor = 0xFF000000u;
  e->shadowOpacity = 191;
  e->useContour = 0;
  IdentityContour(e->contour);
  e->contourAntiAliased = 0;
  e->contourRange = 50;
  e->useTexture = 0;
  e->textureScale = 100;
  e->textureDepth = 100;
  e->textureInvert = 0;
  e->textureLinked = 1;
  e->texturePhaseX = e->texturePhaseY = 0;
}

void PsdColorOverlayDefaults(PsdColorOverlay* e) {
  e->blendMode = 0;
  e->color = 0xFFFF0000u;
  // Fully opaque, unlike the 191 used for shadows, glows and bevels.
  e->opacity = 255;
}
