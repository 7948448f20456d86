// Effects around a layer: rendered when due and blended onto the merged
// picture like layers; and the reader of object-based effects.
#include "psd/PsdEffectShared.h"
#include "psd/PsdInfoBlocks.h"

#include <cstring>
#include <initializer_list>

namespace {

// Both words have to stand at the head of an effects block, first 0 and then 16, or PsdReadLfx2
// refuses the block with kPsdBadEffectsVersion.
constexpr uint32_t kObjectEffectsVersion = 0;
constexpr uint32_t kDescriptorVersion16 = 16;

// One signature for the slot renderers, so that PsdDrawEffectsAbove can pick one by slot and call
// it through a pointer.
typedef PsdStatus (*Renderer)(PsdDocument*, PsdLayerRecord*, PsdLayerEffects*);

// Renderers of the slots drawn above the layer; the bevel is not drawn here.
Renderer AboveRenderer(int slot) {
  switch (slot) {
    case kPsdSlotInnerShadow:
      return PsdRenderInnerShadow;
    case kPsdSlotOuterGlow:
      return PsdRenderOuterGlow;
    case kPsdSlotInnerGlow:
      return PsdRenderInnerGlow;
    case kPsdSlotSatin:
      return PsdRenderSatin;
    case kPsdSlotColorOverlay:
      return PsdRenderColorOverlay;
    case kPsdSlotGradientOverlay:
      return PsdRenderGradientOverlay;
    case kPsdSlotPatternOverlay:
      return PsdRenderPatternOverlay;
    case kPsdSlotStroke:
      return PsdRenderStroke;
    default:
      // The bevel ends up here, so PsdDrawEffectsAbove tests for null before it calls the result.
      return nullptr;
  }
}

// Looks up the effect's own switch. The draw passes also need the slot's effectPresent mark, and
// the whole set must first have passed DrawableEffects.
bool Enabled(const PsdLayerEffects* fx, int slot) {
  switch (slot) {
    case kPsdSlotDropShadow:
      return fx->dropShadow.enabled;
    case kPsdSlotInnerShadow:
      return fx->innerShadow.enabled;
    case kPsdSlotOuterGlow:
      return fx->outerGlow.enabled;
    case kPsdSlotInnerGlow:
      return fx->innerGlow.enabled;
    case kPsdSlotSatin:
      return fx->satin.enabled;
    case kPsdSlotColorOverlay:
      return fx->colorOverlay.enabled;
    case kPsdSlotGradientOverlay:
      return fx->gradientOverlay.enabled;
    case kPsdSlotPatternOverlay:
      return fx->patternOverlay.enabled;
    case kPsdSlotStroke:
      return fx->stroke.enabled;
    case kPsdSlotBevel:
      return fx->bevelEmboss.enabled;
    default:
      return false;
  }
}

// Gate for both draw passes; null means there is nothing to draw. A layer without pixels or with
// an empty size fails before its effects are looked up. A set with a count of 0 or with its master
// switch off is treated as no effects.
PsdLayerEffects* DrawableEffects(PsdLayerRecord* layer) {
  if (!layer || !layer->pixels || layer->width < 1 || layer->height < 1)
    return nullptr;
  PsdLayerEffects* fx = PsdLayerEffectsOf(layer);
  return fx && fx->count != 0 && fx->visible ? fx : nullptr;
}

// Hands the item to the reader of its effect and reports in slot where that effect belongs. For a
// key it does not know it returns kNotMine with slot unchanged and nothing read, so its keys and
// those of IsEffectKey have to match. A key listed only there would mark slot 0 as present and
// leave the item's data unread.
PsdStatus ReadEffect(PsdDocument* doc, PsdLayerEffects* fx, const psdfx::Key& key, int* slot) {
  using psdfx::CodeOf;
  if (key.isText) {
    if (strcmp(key.text, "patternFill") != 0)
      return psdfx::kNotMine;
    *slot = kPsdSlotPatternOverlay;
    PsdReadPatternOverlayFx(doc, &fx->patternOverlay);
    return kPsdOk;
  }
  switch (key.id) {
    case CodeOf("DrSh"):
      *slot = kPsdSlotDropShadow;
      PsdReadDropShadowFx(doc, &fx->dropShadow);
      return kPsdOk;
    case CodeOf("IrSh"):
      *slot = kPsdSlotInnerShadow;
      PsdReadInnerShadowFx(doc, &fx->innerShadow);
      return kPsdOk;
    case CodeOf("OrGl"):
      *slot = kPsdSlotOuterGlow;
      PsdReadOuterGlowFx(doc, &fx->outerGlow);
      return kPsdOk;
    case CodeOf("IrGl"):
      *slot = kPsdSlotInnerGlow;
      PsdReadInnerGlowFx(doc, &fx->innerGlow);
      return kPsdOk;
    case CodeOf("ChFX"):
      *slot = kPsdSlotSatin;
      PsdReadSatinFx(doc, &fx->satin);
      return kPsdOk;
    case CodeOf("SoFi"):
      *slot = kPsdSlotColorOverlay;
      PsdReadColorOverlayFx(doc, &fx->colorOverlay);
      return kPsdOk;
    case CodeOf("GrFl"):
      *slot = kPsdSlotGradientOverlay;
      PsdReadGradientOverlayFx(doc, &fx->gradientOverlay);
      return kPsdOk;
    case CodeOf("FrFX"):
      *slot = kPsdSlotStroke;
      PsdReadStrokeFx(doc, &fx->stroke);
      return kPsdOk;
    case CodeOf("ebbl"):
      *slot = kPsdSlotBevel;
      PsdReadBevelEmbossFx(doc, &fx->bevelEmboss);
      return kPsdOk;
    default:
      return psdfx::kNotMine;
  }
}

// Asked before ReadEffect, so that PsdReadLfx2 can refuse an item of the wrong type before any
// effect is changed.
bool IsEffectKey(const psdfx::Key& key) {
  if (key.isText)
    return strcmp(key.text, "patternFill") == 0;
  for (const char* code : {"DrSh", "IrSh", "OrGl", "IrGl", "ChFX", "SoFi", "GrFl", "FrFX", "ebbl"})
    if (key.id == psdfx::CodeOf(code))
      return true;
  return false;
}

}  // namespace

// An entry of object-based effects wins wherever it stands in the list, so the scan goes on after
// a kPsdInfoEffects entry and keeps the first of those with data as a fallback. The layer must not
// be null.
PsdLayerEffects* PsdLayerEffectsOf(PsdLayerRecord* layer) {
  PsdLayerEffects* old = nullptr;
  for (int i = 0; i < layer->infoCount && i < kPsdMaxInfoEntries; ++i) {
    if (layer->infoKinds[i] == kPsdInfoEffects2 && layer->infoData[i])
      return static_cast<PsdLayerEffects*>(layer->infoData[i]);
    if (layer->infoKinds[i] == kPsdInfoEffects && !old)
      old = static_cast<PsdLayerEffects*>(layer->infoData[i]);
  }
  return old;
}

// Nothing is rolled back on an error: effects read before a bad item keep their marks.
PsdStatus PsdReadLfx2(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdLayerEffects* fx = nullptr;
  PsdStatus status = psdinfo::Append(layer, kPsdInfoEffects2, &fx);
  if (status != kPsdOk)
    return status;
  if (PsdReadU32(doc) != kObjectEffectsVersion || PsdReadU32(doc) != kDescriptorVersion16)
    return kPsdBadEffectsVersion;
  psdfx::SkipDescriptorClass(doc);
  uint32_t count = PsdReadU32(doc);
  for (uint32_t i = 0; i < count; ++i) {
    // The count comes from the file; running out of data ends the loop however large it is.
    if (PsdRemaining(doc) <= 0)
      return kPsdInvalid;
    psdfx::Key key;
    psdfx::ReadKey(doc, &key);
    const uint32_t type = PsdReadU32(doc);
    if (IsEffectKey(key)) {
      if (type != PsdKey("Objc"))
        return kPsdInvalid;
      int slot = 0;
      ReadEffect(doc, fx, key, &slot);
      // The present mark lets the draw passes consider the slot, and the dirty mark has its canvas
      // rendered before it is blended.
      fx->effectPresent[slot] = fx->effectDirty[slot] = 1;
      ++fx->count;
    } else if (!key.isText && key.id == PsdKey("Scl ")) {
      // The scale is read only to get past it and is not kept.
      double scale = 0;
      if (!psdfx::UnitDouble(doc, type, PsdKey("#Prc"), &scale))
        return kPsdInvalid;
      // The master switch follows the scale.
      --count;
      // The switch is counted as an item of its own but read in this turn, so count has to drop by
      // one. With the items scale, switch and DrSh, the first turn takes two, count goes from 3 to
      // 2, and the second turn reads DrSh. The key of the switch is not compared, only its type
      // matters.
      psdfx::Key next;
      psdfx::ReadKey(doc, &next);
      uint8_t visible = 0;
      if (psdfx::Bool(doc, PsdReadU32(doc), &visible) != kPsdOk)
        return kPsdInvalid;
      fx->visible = visible;
    } else if (key.isText) {
      // An unknown key in text form is passed over, while an unknown four-letter key ends the
      // reading.
      PsdSkipItem(type, doc);
    } else {
      return kPsdInvalid;
    }
  }
  return kPsdOk;
}

int PsdMarkEffectChanged(PsdLayerRecord* layer, int slot) {
  if (!layer)
    return kPsdNoLayer;
  // The slot indexes effectDirty, so it is checked before any lookup.
  if (slot < 0 || slot >= kPsdEffectSlotCount)
    return kPsdNoEffect;
  for (int i = 0; i < layer->infoCount && i < kPsdMaxInfoEntries; ++i)
    if (layer->infoKinds[i] == kPsdInfoEffects) {
      PsdLayerEffects* fx = static_cast<PsdLayerEffects*>(layer->infoData[i]);
      if (!fx)
        return kPsdNoEffect;
      fx->effectDirty[slot] = 1;
      return kPsdOk;
    }
  return kPsdNoEffect;
}

// Blends one canvas by passing it off as a layer: a copy of the layer's record gets the canvas's
// place, size, pixels, opacity and blend mode and goes to PsdBlendLayer.
void PsdCompositeEffect(PsdDocument* doc, const PsdLayerRecord* layer, const PsdRect* area,
                        PsdLayerEffects* fx, int canvas) {
  if (!doc || !layer || !area || !fx || canvas < 0 || canvas >= kPsdEffectCanvasCount)
    return;
  // A canvas that was not rendered, or that is fully transparent by opacity, adds nothing.
  const PsdImage& image = fx->effectImages[canvas];
  if (!image.pixels || fx->effectOpacities[canvas] == 0)
    return;
  // Canvas edges are stored relative to the layer. With the layer at left 100 and effectLeft -5,
  // the canvas starts at 95. The sums are taken in 64 bits so that they cannot wrap before the
  // range check.
  const int64_t left = int64_t(fx->effectLeft[canvas]) + layer->left;
  const int64_t top = int64_t(fx->effectTop[canvas]) + layer->top;
  const int64_t right = int64_t(fx->effectRight[canvas]) + layer->left;
  const int64_t bottom = int64_t(fx->effectBottom[canvas]) + layer->top;
  // A layer may lie anywhere in the range of int; a canvas that its effect
  // moves beyond it is far off any document.
  if (left < INT32_MIN || top < INT32_MIN || right > INT32_MAX || bottom > INT32_MAX)
    return;
  // The layer's own record stays untouched, and fields not set below keep the layer's values.
  PsdLayerRecord copy = *layer;
  copy.left = int32_t(left);
  copy.top = int32_t(top);
  copy.right = int32_t(right);
  copy.bottom = int32_t(bottom);
  // The canvas's own size, which is what its pixels hold.
  copy.width = image.width;
  copy.height = image.height;
  copy.fillOpacity = fx->effectOpacities[canvas];
  copy.blendMode = fx->effectBlendModes[canvas];
  copy.pixels = image.pixels;
  copy.maskDisabled = 1;
  // Blending is confined to the part of the canvas inside the requested area.
  const PsdRect own = {copy.left, copy.top, copy.right, copy.bottom};
  PsdRect c;
  if (!PsdRectIntersect(area, &own, &c))
    return;
  PsdBlendLayer(doc, &copy, &c);
}

// Draws what lies under the layer: the drop shadow and two of the bevel's canvases. True means the
// layer has drawable effects, even if none of them belongs below.
bool PsdDrawEffectsBelow(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* area) {
  PsdLayerEffects* fx = DrawableEffects(layer);
  if (!fx)
    return false;
  for (int slot = kPsdEffectSlotCount - 1; slot >= 0; --slot) {
    if (!fx->effectPresent[slot] || !Enabled(fx, slot))
      continue;
    if (slot == kPsdSlotDropShadow) {
      if (fx->effectDirty[slot])
        PsdRenderDropShadow(doc, layer, fx);
      PsdCompositeEffect(doc, layer, area, fx, 0);
    } else if (slot == kPsdSlotBevel) {
      PsdCompositeEffect(doc, layer, area, fx, 9);
      PsdCompositeEffect(doc, layer, area, fx, 11);
    }
  }
  return true;
}

// Counterpart of PsdDrawEffectsBelow for the canvases over the layer, with the same meaning of the
// result.
bool PsdDrawEffectsAbove(PsdDocument* doc, PsdLayerRecord* layer, const PsdRect* area) {
  PsdLayerEffects* fx = DrawableEffects(layer);
  if (!fx)
    return false;
  // Higher slots are blended first, so lower ones end up on top. Slot 0 is left out; canvas 0 is
  // blended by PsdDrawEffectsBelow.
  for (int slot = kPsdEffectSlotCount - 1; slot >= 1; --slot) {
    if (!fx->effectPresent[slot] || !Enabled(fx, slot))
      continue;
    const Renderer render = AboveRenderer(slot);
    if (fx->effectDirty[slot] && render)
      render(doc, layer, fx);
    if (slot == kPsdSlotBevel) {
      for (int canvas : {10, 12, 13})
        PsdCompositeEffect(doc, layer, area, fx, canvas);
    } else {
      // Apart from the bevel, which has several canvases, an effect's canvas has the number of its
      // slot.
      PsdCompositeEffect(doc, layer, area, fx, slot);
    }
  }
  return true;
}
