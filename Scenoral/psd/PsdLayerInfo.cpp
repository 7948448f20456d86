// Additional layer information blocks: the dispatch over the keys the reader
// knows, the blocks that set layer properties, and freeing the entries.
#include "psd/PsdInfoBlocks.h"

#include <climits>

using namespace psdinfo;

namespace {

// Takes four bytes from the stream: the flag byte, reduced to 0 or 1, and three bytes of padding
// that are stepped over.
uint8_t ReadFlagPadded(PsdDocument* doc) {
  const uint8_t flag = PsdReadBool(doc) ? 1 : 0;
  Skip(doc, 3);
  return flag;
}

// Types 1 and 2 both open a group and 3 closes one; any other type leaves the layer's kind as it
// was. LinkGroups later builds the nesting from these kinds alone.
PsdStatus ReadSectionDivider(PsdDocument* doc, PsdLayerRecord* layer, uint32_t length) {
  layer->sectionType = int32_t(PsdReadU32(doc));
  if (layer->sectionType == 1 || layer->sectionType == 2)
    layer->kind = kPsdLayerGroupStart;
  else if (layer->sectionType == 3)
    layer->kind = kPsdLayerGroupEnd;
  // Only a block of exactly 12 bytes is read for a signature and blend mode. With other lengths
  // sectionBlendMode keeps the default from SetRecordDefaults, and the caller steps over what is
  // left of the block.
  if (length == 12) {
    if (PsdReadU32(doc) != kSignature8BIM)
      return -529;
    layer->sectionBlendMode = PsdReadBlendMode(doc);
  }
  return kPsdOk;
}

// Channel ids are 16-bit: a table from id to the first channel with it keeps
// a long list of ids from scanning the channels again and again.
PsdStatus ReadBlendingRestrictions(PsdDocument* doc, PsdLayerRecord* layer, uint32_t length) {
  // One slot for each 16-bit value. Adding 32768 to an id gives its index, so -32768 lands in slot
  // 0, -1 in 32767 and 32767 in 65535.
  constexpr int64_t kIds = 65536;
  int32_t* firstChannel = static_cast<int32_t*>(PsdMalloc(kIds * 4));
  if (!firstChannel)
    return kPsdNoMemory;
  // -1 marks an id that no channel has, since 0 is a valid channel index.
  for (int64_t i = 0; i < kIds; ++i)
    firstChannel[i] = -1;
  // Walks from the last channel to the first, so that with duplicate ids the lowest channel index
  // is written last and stays.
  for (int c = layer->channelCount - 1; c >= 0; --c)
    firstChannel[layer->channels[c].id + 32768] = c;
  // A length that is not a multiple of four loses its tail here: 10 bytes give two ids. The
  // end-of-file test stops a huge stated length from looping on without data.
  for (uint32_t i = 0; i < length / 4 && !AtEnd(doc); ++i) {
    const int32_t id = int32_t(PsdReadU32(doc));
    // The ids in the file are 32 bits wide; one outside the 16-bit range would index beyond the
    // table.
    if (id < INT16_MIN || id > INT16_MAX)
      continue;
    const int32_t c = firstChannel[id + 32768];
    if (c >= 0)
      layer->channels[c].blendingRestricted = 1;
  }
  PsdFree(firstChannel);
  return kPsdOk;
}

}  // namespace

// Simple keys set fields of the layer, the others go to the reader of their block family. A case
// need not use up its block, because ReadAdditionalInfo moves on to the block's end after success
// and frees the whole layer record after a failure.
PsdStatus PsdReadLayerInfoBlock(PsdDocument* doc, PsdLayerRecord* layer, uint32_t key,
                                uint32_t length) {
  switch (key) {
    case PsdKey("luni"): {
      const uint32_t units = PsdReadU32(doc);
      // A repeated block replaces the earlier name. Pointer and length are cleared before the
      // allocation, so a failure leaves no freed pointer for PsdFreeLayerRecord to free again.
      PsdFree(layer->unicodeName);
      layer->unicodeName = nullptr;
      layer->unicodeNameLength = 0;
      const PsdStatus status = AllocateArray(doc, units, 2 * int64_t(units), &layer->unicodeName);
      if (status != kPsdOk)
        return status;
      PsdRead(doc, layer->unicodeName, int32_t(2 * units));
      layer->unicodeNameLength = units;
      return kPsdOk;
    }
    case PsdKey("lnsr"):
      layer->nameSource = PsdReadU32(doc);
      return kPsdOk;
    case PsdKey("lyid"):
      layer->layerId = PsdReadU32(doc);
      return kPsdOk;
    case PsdKey("lyvr"):
      layer->layerVersion = PsdReadU32(doc);
      return kPsdOk;
    case PsdKey("clbl"):
      layer->blendClippedElements = ReadFlagPadded(doc);
      return kPsdOk;
    case PsdKey("infx"):
      layer->blendInteriorElements = ReadFlagPadded(doc);
      return kPsdOk;
    case PsdKey("knko"):
      layer->knockout = ReadFlagPadded(doc);
      return kPsdOk;
    case PsdKey("tsly"):
      layer->transparencyShapes = ReadFlagPadded(doc);
      return kPsdOk;
    case PsdKey("lmgm"):
      layer->layerMaskAsGlobalMask = ReadFlagPadded(doc);
      return kPsdOk;
    case PsdKey("vmgm"):
      layer->vectorMaskAsGlobalMask = ReadFlagPadded(doc);
      return kPsdOk;
    case PsdKey("iOpa"):
      layer->fillOpacity = PsdReadU8(doc);
      Skip(doc, 3);
      return kPsdOk;
    // Three independent bits: a value of 5 protects transparency and position but not the
    // composite.
    case PsdKey("lspf"): {
      const uint32_t flags = PsdReadU32(doc);
      layer->protectTransparency = flags & 1;
      layer->protectComposite = (flags >> 1) & 1;
      layer->protectPosition = (flags >> 2) & 1;
      return kPsdOk;
    }
    case PsdKey("lclr"): {
      uint8_t b[4] = {0, 0, 0, 0};
      PsdRead(doc, b, 4);
      layer->sheetColor = PsdRgbToOpaqueArgb(b[0], b[1], b[2]);
      Skip(doc, 4);
      return kPsdOk;
    }
    // Truncate cuts toward zero, 12.9 to 12 and -12.9 to -12, and turns infinities, NaN and
    // magnitudes above 9.0e18 into 0.
    case PsdKey("fxrp"):
      layer->referenceX = int32_t(Truncate(PsdReadDouble(doc)));
      layer->referenceY = int32_t(Truncate(PsdReadDouble(doc)));
      return kPsdOk;
    case PsdKey("brst"):
      return ReadBlendingRestrictions(doc, layer, length);
    case PsdKey("lsct"):
      return ReadSectionDivider(doc, layer, length);
    case PsdKey("SoCo"):
      return PsdReadSolidFillBlock(doc, layer);
    case PsdKey("GdFl"):
      return PsdReadGradientFillBlock(doc, layer);
    case PsdKey("PtFl"):
      return PsdReadPatternFillBlock(doc, layer);
    case PsdKey("levl"):
      return PsdReadLevelsBlock(doc, layer, length);
    case PsdKey("curv"):
      return PsdReadCurvesBlock(doc, layer, length);
    case PsdKey("grdm"):
      return PsdReadGradientMapBlock(doc, layer);
    // This key and the next differ only in the case of their first letter, yet lead to different
    // readers.
    case PsdKey("tySh"):
      return PsdReadTypeToolOldBlock(doc, layer);
    case PsdKey("TySh"):
      return PsdReadTypeToolBlock(doc, layer);
    case PsdKey("lrFX"):
      return PsdReadOldEffectsBlock(doc, layer);
    default:
      return PsdReadAdjustmentBlock(doc, layer, key);
  }
}

// Frees what the record owns, then the record. The kind picks the cast, so it must be the one
// stored with this record. Append hands out zeroed records, so a block that failed half-way shows
// null pointers and zero counts here.
void PsdFreeInfoEntry(uint32_t kind, void* record) {
  if (!record)
    return;
  switch (kind) {
    case kPsdInfoLevels:
      PsdFree(static_cast<PsdLevels*>(record)->extraLevels);
      break;
    case kPsdInfoCurves:
      PsdFree(static_cast<PsdCurves*>(record)->curves);
      break;
    case kPsdInfoGradientMap: {
      PsdGradientMap* r = static_cast<PsdGradientMap*>(record);
      PsdFree(r->name);
      PsdFree(r->colorStops);
      PsdFree(r->transparencyStops);
      break;
    }
    case kPsdInfoTypeToolOld: {
      PsdTypeToolOld* r = static_cast<PsdTypeToolOld*>(record);
      // The axes hang off the single faces, so they go before the array that holds their pointers.
      if (r->faces)
        for (int i = 0; i < r->faceCount; ++i)
          PsdFree(r->faces[i].designAxes);
      PsdFree(r->faces);
      PsdFree(r->styles);
      PsdFree(r->lines);
      break;
    }
    case kPsdInfoTypeTool:
      PsdFree(static_cast<PsdTypeTool*>(record)->text);
      break;
    case kPsdInfoGradientFill:
      PsdFreeGradient(&static_cast<PsdGradientFill*>(record)->gradient);
      break;
    case kPsdInfoPatternFill:
      PsdFreePatternRef(&static_cast<PsdPatternFill*>(record)->pattern);
      break;
    // Both kinds hold the same record type. Its gradients and patterns are embedded by value, so
    // only what they own is released, not the structs themselves.
    case kPsdInfoEffects:
    case kPsdInfoEffects2: {
      PsdLayerEffects* r = static_cast<PsdLayerEffects*>(record);
      for (PsdImage& image : r->effectImages)
        PsdFree(image.pixels);
      PsdFreeGradient(&r->outerGlow.gradient);
      PsdFreeGradient(&r->innerGlow.gradient);
      PsdFreeGradient(&r->gradientOverlay.gradient);
      PsdFreeGradient(&r->stroke.gradient);
      PsdFreePatternRef(&r->bevelEmboss.texture);
      PsdFreePatternRef(&r->patternOverlay.pattern);
      PsdFreePatternRef(&r->stroke.pattern);
      break;
    }
    default:
      break;
  }
  PsdFree(record);
}
