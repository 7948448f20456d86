// The layer and mask information section: layer records, their channel
// data, the global layer mask and the document-level blocks after them.
#include "psd/PsdReader.h"

#include <climits>
#include <cstring>

namespace {

constexpr uint32_t kSignature8BIM = PsdKey("8BIM");
// The sectionBlendMode a layer keeps unless its section divider block brings one.
constexpr int32_t kPassThrough = 23;
// Signature, key and length of a block take 12 bytes, so a remainder of 12 or less cannot hold a
// block with content and is passed over as a tail.
constexpr int64_t kSectionBlockMinimum = 12;
// Layer pixels may come from little or no data (empty channels, short raw
// data, zlib streams that end early), so a small hostile file could ask for
// any number of huge layers. Their pixel and mask buffers together stay
// below this; a document asking for more fails as out of memory before
// anything is decoded.
constexpr int64_t kMaxLayerPixelBytes = int64_t(4) << 30;

// Bytes of a width x height buffer, held to just above the budget so that
// sums cannot overflow.
int64_t BufferBytes(int64_t width, int64_t height, int64_t bytesPerPixel) {
  // Rectangles may be empty or inverted, with bottom above top; they need no buffer and must not
  // lower the sum.
  if (width < 1 || height < 1)
    return 0;
  const int64_t pixels = width * height;  // both below 2^31: no overflow
  // Dividing the budget avoids a product that could overflow. At 4 bytes per pixel the limit is
  // 2^30 pixels: 32768 x 32768 just fits, while 40000 x 40000 yields the budget plus one.
  return pixels > kMaxLayerPixelBytes / bytesPerPixel ? kMaxLayerPixelBytes + 1
                                                      : pixels * bytesPerPixel;
}

// Colour takes four bytes per pixel and the mask one: a 1000 x 500 layer with a 100 x 100 mask
// counts 2,000,000 + 10,000 bytes.
int64_t LayerPixelBytes(const PsdLayerRecord& layer) {
  return BufferBytes(layer.width, layer.height, 4) +
         BufferBytes(layer.maskWidth, layer.maskHeight, 1);
}

// The difference of two 32-bit edges can need 33 bits: right 2147483647 and left -1 give
// 2147483648, which is held at 2147483647.
int32_t ClampToI32(int64_t v) {
  if (v > INT32_MAX)
    return INT32_MAX;
  if (v < INT32_MIN)
    return INT32_MIN;
  return int32_t(v);
}

// The file stores top, left, bottom, right in this order. Width and height may come out zero or
// negative; they are not rejected here.
void ReadRect(PsdDocument* doc, int32_t* top, int32_t* left, int32_t* bottom, int32_t* right,
              int32_t* width, int32_t* height) {
  *top = int32_t(PsdReadU32(doc));
  *left = int32_t(PsdReadU32(doc));
  *bottom = int32_t(PsdReadU32(doc));
  *right = int32_t(PsdReadU32(doc));
  *width = ClampToI32(int64_t(*right) - *left);
  *height = ClampToI32(int64_t(*bottom) - *top);
}

// Sets only the defaults that are not zero; PsdReadLayerInfo has already cleared the record. The
// values stand when the file has no mask data or lacks the matching info block.
void SetRecordDefaults(PsdLayerRecord* layer) {
  layer->opacity = 255;
  layer->maskDefaultColor = 255;
  layer->maskDisabled = 1;
  layer->fillOpacity = 255;
  layer->blendClippedElements = 1;
  layer->transparencyShapes = 1;
  layer->sectionBlendMode = kPassThrough;
}

PsdStatus ReadMaskData(PsdDocument* doc, PsdLayerRecord* layer) {
  const uint32_t length = PsdReadU32(doc);
  // 20 bytes are a rectangle (16), colour, flags and two bytes of padding. 36 bytes are the same
  // first 18, then a second flags byte, colour and rectangle.
  if (length != 0 && length != 20 && length != 36)
    return kPsdInvalid;
  if (length == 0)
    return kPsdOk;
  ReadRect(doc, &layer->maskTop, &layer->maskLeft, &layer->maskBottom, &layer->maskRight,
           &layer->maskWidth, &layer->maskHeight);
  layer->maskDefaultColor = PsdReadU8(doc);
  if (layer->maskDefaultColor != 0 && layer->maskDefaultColor != 255)
    return kPsdInvalid;
  uint8_t flags = PsdReadU8(doc);
  if (length == 20) {
    PsdSkip(doc, 2);
  } else {
    // In the long form the second flags, colour and rectangle replace the first set, which still
    // has to be read and must hold a valid colour.
    flags = PsdReadU8(doc);
    layer->maskDefaultColor = PsdReadU8(doc);
    if (layer->maskDefaultColor != 0 && layer->maskDefaultColor != 255)
      return kPsdInvalid;
    ReadRect(doc, &layer->maskTop, &layer->maskLeft, &layer->maskBottom, &layer->maskRight,
             &layer->maskWidth, &layer->maskHeight);
  }
  // Flags of 5 make the mask relative and inverted but leave it enabled.
  layer->maskRelative = flags & 1;
  layer->maskDisabled = (flags >> 1) & 1;
  layer->maskInvert = (flags >> 2) & 1;
  return kPsdOk;
}

// Blending ranges: a length of 0 (none) and 8 (the grey range alone) are
// legal; only as many bytes as the length gives are read.
PsdStatus ReadBlendingRanges(PsdDocument* doc, PsdLayerRecord* layer, int64_t extraEnd) {
  const int64_t length = PsdReadU32(doc);
  const int64_t start = doc->consumed;
  // The ranges must fit both the layer's extra data and the rest of the file. This also bounds the
  // four allocations below by bytes that exist.
  if (start + length > extraEnd || length > PsdRemaining(doc))
    return kPsdInvalid;
  if (length >= 8)
    for (uint16_t& v : layer->grayBlendRange)
      v = PsdReadU16(doc);
  // The grey range takes the first 8 bytes and each channel 8 more: a length of 40 gives 4
  // channels. An odd remainder is passed over at the end.
  const int64_t count = length >= 8 ? (length - 8) / 8 : 0;
  if (count > 0) {
    layer->blendSourceBlack = static_cast<uint16_t*>(PsdMalloc(2 * count));
    layer->blendSourceWhite = static_cast<uint16_t*>(PsdMalloc(2 * count));
    layer->blendDestBlack = static_cast<uint16_t*>(PsdMalloc(2 * count));
    layer->blendDestWhite = static_cast<uint16_t*>(PsdMalloc(2 * count));
    // Arrays that were obtained stay attached to the layer; ReadLayerRecord frees them when it
    // sees the error.
    if (!layer->blendSourceBlack || !layer->blendSourceWhite || !layer->blendDestBlack ||
        !layer->blendDestWhite)
      return kPsdNoMemory;
    layer->blendRangeCount = int32_t(count);
    for (int64_t i = 0; i < count; ++i) {
      layer->blendSourceBlack[i] = PsdReadU16(doc);
      layer->blendSourceWhite[i] = PsdReadU16(doc);
      layer->blendDestBlack[i] = PsdReadU16(doc);
      layer->blendDestWhite[i] = PsdReadU16(doc);
    }
  }
  PsdSkipTo(doc, start + length);
  return kPsdOk;
}

// Reads tagged blocks until the layer's extra data is used up. The last block must end exactly at
// extraLength; one that runs beyond it makes the file invalid.
PsdStatus ReadAdditionalInfo(PsdDocument* doc, PsdLayerRecord* layer, int64_t extraStart,
                             int64_t extraLength) {
  while (doc->consumed - extraStart < extraLength) {
    if (PsdReadU32(doc) != kSignature8BIM)
      return kPsdBadInfoSignature;
    const uint32_t key = PsdReadU32(doc);
    // Odd lengths are padded to even, 7 to 8. The sum is made in 64 bits because 4294967295 rounds
    // up to 4294967296, which is then held to the 32-bit maximum for the block reader.
    const int64_t length = (int64_t(PsdReadU32(doc)) + 1) & ~int64_t(1);
    const int64_t start = doc->consumed;
    const PsdStatus status =
        PsdReadLayerInfoBlock(doc, layer, key, uint32_t(length > UINT32_MAX ? UINT32_MAX : length));
    if (status != kPsdOk) {
      PsdFreeLayerRecord(layer);
      return status;
    }
    // Jumps over whatever the block reader left unread, including the blocks of unknown keys.
    PsdSkipTo(doc, start + length);
    // Filling the last slot already counts as an error, so a layer that loads has fewer than
    // kPsdMaxInfoEntries entries.
    if (layer->infoCount >= kPsdMaxInfoEntries)
      return kPsdInvalid;
  }
  return doc->consumed - extraStart == extraLength ? kPsdOk : kPsdInvalid;
}

PsdStatus ReadLayerRecord(PsdDocument* doc, PsdLayerRecord* layer) {
  SetRecordDefaults(layer);
  ReadRect(doc, &layer->top, &layer->left, &layer->bottom, &layer->right, &layer->width,
           &layer->height);
  // Read as signed, so counts from 32768 up turn negative and are refused together with 0.
  const int16_t channels = int16_t(PsdReadU16(doc));
  if (channels < 1)
    return kPsdInvalid;
  layer->channels =
      static_cast<PsdChannelInfo*>(PsdMalloc(channels * int64_t(sizeof(PsdChannelInfo))));
  if (!layer->channels) {
    PsdFreeLayerRecord(layer);
    return kPsdNoMemory;
  }
  // Set only once the array exists, so that a count never stands beside a null pointer.
  layer->channelCount = channels;
  for (int i = 0; i < channels; ++i) {
    layer->channels[i].id = int16_t(PsdReadU16(doc));
    layer->channels[i].length = PsdReadU32(doc);
    layer->channels[i].blendingRestricted = 0;
  }
  if (PsdReadU32(doc) != kSignature8BIM) {
    PsdFreeLayerRecord(layer);
    return kPsdBadBlendSignature;
  }
  layer->blendMode = PsdReadBlendMode(doc);
  layer->opacity = PsdReadU8(doc);
  layer->clipping = PsdReadU8(doc) > 0 ? 1 : 0;
  // Bit 1 means hidden, hence the inversion for visible. Bit 4 counts only when bit 3 is set: 24
  // marks the pixel data irrelevant, 16 alone does not.
  const uint8_t flags = PsdReadU8(doc);
  layer->transparencyProtected = flags & 1;
  layer->visible = (flags & 2) ? 0 : 1;
  layer->obsolete = (flags >> 2) & 1;
  layer->pixelDataIrrelevant = (flags & 8) ? (flags >> 4) & 1 : 0;
  if (PsdReadU8(doc) != 0)
    return kPsdInvalid;
  // Extra data beyond the end of the file could never be used up exactly.
  const int64_t extraLength = int32_t(PsdReadU32(doc));
  // The length was read as signed, so values above 2^31 - 1 are negative and fail here, as does an
  // empty extra area.
  if (extraLength < 1 || extraLength > PsdRemaining(doc))
    return kPsdInvalid;
  const int64_t extraStart = doc->consumed;
  PsdStatus status = ReadMaskData(doc, layer);
  if (status != kPsdOk)
    return status;
  status = ReadBlendingRanges(doc, layer, extraStart + extraLength);
  if (status != kPsdOk) {
    PsdFreeLayerRecord(layer);
    return status;
  }
  const int nameLength = PsdReadU8(doc);
  // The length byte and the name together are padded to a multiple of four: a name of 5 reads (9 &
  // ~3) - 1 = 7 bytes, 8 with the length byte. A length of 255 also reads 255, so name needs room
  // for 256 with the terminator.
  PsdRead(doc, layer->name, ((nameLength + 4) & ~3) - 1);
  layer->name[nameLength < 255 ? nameLength : 255] = 0;
  return ReadAdditionalInfo(doc, layer, extraStart, extraLength);
}

// Membership follows the nesting of the section markers: a group's end
// returns to the group around it. Every record inside a group is linked to
// it, group starts and fill and adjustment layers included, so that hiding
// an outer group reaches everything inside.
void LinkGroups(PsdDocument* doc) {
  // Runs from the last record to the first, because a group's start comes after its members in the
  // array and its end marker before them. With records end, A, start, the walk opens the group,
  // links A to it and closes it. The links point into doc->layers, so that array must not move
  // afterwards.
  PsdLayerRecord* current = nullptr;
  for (int i = doc->layerCount - 1; i >= 0; --i) {
    PsdLayerRecord* layer = &doc->layers[i];
    if (layer->kind == kPsdLayerGroupStart) {
      layer->group = current;
      current = layer;
    } else if (layer->kind == kPsdLayerGroupEnd) {
      // An end marker without an open group changes nothing.
      current = current ? current->group : nullptr;
    } else {
      layer->group = current;
    }
  }
}

// Pointers and capacities are reset together, so that no capacity describes a freed buffer.
void ReleaseScratch(PsdDocument* doc) {
  PsdFree(doc->scratchPlanes);
  doc->scratchPlanes = nullptr;
  doc->scratchPlanesCapacity = 0;
  PsdFree(doc->compressedScratch);
  doc->compressedScratch = nullptr;
  doc->compressedScratchCapacity = 0;
}

void FreeLayerArray(PsdDocument* doc) {
  if (doc->layers)
    for (int i = 0; i < doc->layerCount; ++i)
      PsdFreeLayerRecord(&doc->layers[i]);
  PsdFree(doc->layers);
  doc->layers = nullptr;
  doc->layerCount = 0;
}

// Patterns follow one another without a count, so the bytes each one used are taken off the length
// until fewer than 4 remain.
PsdStatus ReadPatternBlock(PsdDocument* doc, int64_t length) {
  while (length >= 4) {
    const int64_t before = doc->consumed;
    const PsdStatus status = PsdReadPattern(doc);
    if (status != kPsdOk)
      return status;
    const int64_t used = doc->consumed - before;
    // A pattern that used no bytes would repeat this loop forever.
    if (used == 0)
      break;
    length -= used;
  }
  // A last pattern may have read beyond the block; the length is then negative and nothing is
  // skipped.
  if (length > 0)
    PsdSkipTo(doc, doc->consumed + length);
  return kPsdOk;
}

}  // namespace

PsdStatus PsdReadLayerInfo(PsdDocument* doc) {
  const int32_t stated = int32_t(PsdReadU32(doc));
  if (stated < 1)
    return kPsdOk;
  // An odd stated length is padded by one byte, 101 to 102.
  const int64_t length = int64_t(stated) + (stated & 1);
  const int64_t start = doc->consumed;
  int count = int16_t(PsdReadU16(doc));
  // Only the magnitude gives the number of records: -3 means three layers.
  if (count < 0)
    count = -count;
  // -32768 has no positive 16-bit counterpart.
  if (count < 1 || count > INT16_MAX)
    return kPsdInvalid;
  // A later "Lr16" block replaces the layers read before it.
  FreeLayerArray(doc);
  doc->layers = static_cast<PsdLayerRecord*>(PsdMalloc(count * int64_t(sizeof(PsdLayerRecord))));
  if (!doc->layers)
    return kPsdNoMemory;
  // A failure can leave later records unread, and FreeLayerArray still visits all of them, so
  // their pointers must be null from the start.
  memset(doc->layers, 0, size_t(count) * sizeof(PsdLayerRecord));
  doc->layerCount = int16_t(count);
  // The file holds all records first and the channel data of all layers after them, which is why
  // reading takes separate passes.
  for (int i = 0; i < count; ++i) {
    const PsdStatus status = ReadLayerRecord(doc, &doc->layers[i]);
    if (status != kPsdOk)
      return status;
  }
  int64_t pixelBytes = 0;
  for (int i = 0; i < count; ++i) {
    // Checked after each layer, so the sum stops soon after passing the budget and cannot
    // overflow.
    pixelBytes += LayerPixelBytes(doc->layers[i]);
    if (pixelBytes > kMaxLayerPixelBytes)
      return kPsdNoMemory;
  }
  for (int i = 0; i < count; ++i) {
    const PsdStatus status = PsdReadLayerChannels(doc, &doc->layers[i]);
    if (status != kPsdOk) {
      PsdFreeLayerRecord(&doc->layers[i]);
      return status;
    }
  }
  // Moves over padding before anything behind the layer info is read.
  PsdSkipTo(doc, start + length);
  LinkGroups(doc);
  return kPsdOk;
}

PsdStatus PsdReadGlobalLayerMask(PsdDocument* doc) {
  const uint32_t length = PsdReadU32(doc);
  if (length == 0)
    return kPsdOk;
  const int64_t start = doc->consumed;
  doc->globalMaskColor = PsdReadColor(doc);
  doc->globalMaskOpacity = PsdReadU16(doc);
  doc->globalMaskKind = PsdReadU8(doc);
  PsdSkipTo(doc, start + length);
  return kPsdOk;
}

PsdStatus PsdReadLayerAndMaskInfo(PsdDocument* doc) {
  const int32_t length = int32_t(PsdReadU32(doc));
  if (length < 1)
    return kPsdOk;
  const int64_t start = doc->consumed;
  const int64_t end = start + length;
  // These load modes do not use the layers, so the whole section is stepped over.
  if (doc->loadTag == kPsdLoadComposite || doc->loadTag == kPsdLoadThumbnail ||
      doc->loadTag == kPsdLoadExif) {
    PsdSkipTo(doc, end);
    return kPsdOk;
  }
  PsdStatus status = PsdReadLayerInfo(doc);
  // Comes before the status check so that a failed read gives up its buffers too.
  ReleaseScratch(doc);
  if (status != kPsdOk)
    return status;
  PsdReadGlobalLayerMask(doc);
  // A failed block ends the section: later blocks must not hide it.
  while (end - doc->consumed > kSectionBlockMinimum) {
    // A foreign signature ends the loop without an error; the position is put right below.
    if (PsdReadU32(doc) != kSignature8BIM)
      break;
    const uint32_t key = PsdReadU32(doc);
    // No length is read here, since PsdReadLayerInfo begins with the length field itself.
    if (key == PsdKey("Lr16")) {
      status = PsdReadLayerInfo(doc);
    } else {
      const int64_t blockLength = PsdReadU32(doc);
      if (key == PsdKey("Patt") || key == PsdKey("Pat2"))
        status = ReadPatternBlock(doc, blockLength);
      else
        PsdSkipTo(doc, doc->consumed + blockLength);
    }
    if (status != kPsdOk)
      return status;
  }
  // Some writers state a section one byte shorter than the layer info and
  // global mask they put in it; the image data starts where the length says.
  PsdSkipTo(doc, end);
  // The skip covers a loop that stopped early, the rewind one that read beyond the stated end.
  PsdRewindTo(doc, end);
  return kPsdOk;
}

// Frees what the record owns but not the record, which lies in the layer array. Error paths call
// this and FreeLayerArray calls it again later, so each pointer is nulled and the counts that
// drive loops are reset.
void PsdFreeLayerRecord(PsdLayerRecord* layer) {
  for (int i = 0; i < layer->infoCount && i < kPsdMaxInfoEntries; ++i) {
    PsdFreeInfoEntry(layer->infoKinds[i], layer->infoData[i]);
    layer->infoData[i] = nullptr;
  }
  layer->infoCount = 0;
  PsdFree(layer->channels);
  layer->channels = nullptr;
  layer->channelCount = 0;
  PsdFree(layer->unicodeName);
  layer->unicodeName = nullptr;
  PsdFree(layer->pixels);
  layer->pixels = nullptr;
  PsdFree(layer->maskPixels);
  layer->maskPixels = nullptr;
  PsdFree(layer->blendSourceBlack);
  layer->blendSourceBlack = nullptr;
  PsdFree(layer->blendSourceWhite);
  layer->blendSourceWhite = nullptr;
  PsdFree(layer->blendDestBlack);
  layer->blendDestBlack = nullptr;
  PsdFree(layer->blendDestWhite);
  layer->blendDestWhite = nullptr;
  layer->blendRangeCount = 0;
}

void PsdFreePatterns(PsdDocument* doc) {
  if (doc->patterns)
    for (int i = 0; i < doc->patternCount; ++i) {
      PsdFree(doc->patterns[i].name);
      PsdFree(doc->patterns[i].pixels);
    }
  PsdFree(doc->patterns);
  doc->patterns = nullptr;
  doc->patternCount = doc->patternCapacity = 0;
}

// Releases the layers, their compressed-data buffer and the patterns, and resets the fields so
// that a second call finds nothing to free.
void PsdFreeLayers(PsdDocument* doc) {
  FreeLayerArray(doc);
  PsdFree(doc->compressedScratch);
  doc->compressedScratch = nullptr;
  doc->compressedScratchCapacity = 0;
  PsdFreePatterns(doc);
}
