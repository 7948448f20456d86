// Header, colour-mode data and image resources of a PSD file.
#include "psd/PsdReader.h"

#include <cstring>

namespace {

constexpr int kMaxChannels = 56;
constexpr uint32_t kSignature8BPS = PsdKey("8BPS");
constexpr uint32_t kSignature8BIM = PsdKey("8BIM");

// Each byte is widened before shifting, since a first byte of 0x80 or more moved up by 24 would
// not fit a signed int.
uint32_t BigU32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t BigU16(const uint8_t* p) {
  return uint16_t(p[0] << 8 | p[1]);
}

// Makes the alpha channel entries the first alpha resource announces. More
// entries than channels cannot be real: the count is held to the channels.
PsdStatus EnsureAlphaEntries(PsdDocument* doc, int64_t count) {
  // The first alpha resource fixes the number of entries; a later one finds the flag set and only
  // fills the entries that exist.
  if (doc->hasAlphaInfo)
    return kPsdOk;
  if (count > doc->channels)
    count = doc->channels;
  doc->alphaChannels =
      static_cast<PsdAlphaChannel*>(PsdMalloc(count * int64_t(sizeof(PsdAlphaChannel))));
  if (!doc->alphaChannels)
    return kPsdNoMemory;
  // Zeroed so that entries left without a name hold null pointers, which can be freed.
  memset(doc->alphaChannels, 0, size_t(count) * sizeof(PsdAlphaChannel));
  doc->alphaCount = uint16_t(count);
  // The alpha channels are taken to be the last ones: 5 channels with 2 entries give a first index
  // of 3.
  doc->firstAlphaIndex = uint16_t(doc->channels - count);
  doc->hasAlphaInfo = 1;
  return kPsdOk;
}

// Reads a whole resource block into memory; its size must lie in the file.
PsdStatus ReadBlock(PsdDocument* doc, uint32_t size, uint8_t** bytes) {
  if (int64_t(size) > PsdRemaining(doc))
    return kPsdInvalid;
  *bytes = static_cast<uint8_t*>(PsdMalloc(size));
  if (!*bytes)
    return kPsdNoMemory;
  // PsdMalloc has already refused sizes that would not fit this signed count.
  PsdRead(doc, *bytes, int32_t(size));
  return kPsdOk;
}

// Names lie back to back, each a length byte and its characters. The block is walked twice, first
// to count the names for EnsureAlphaEntries and then to copy them.
PsdStatus ReadAlphaNames(PsdDocument* doc, uint32_t size) {
  uint8_t* block = nullptr;
  PsdStatus status = ReadBlock(doc, size, &block);
  if (status != kPsdOk)
    return status;
  int64_t count = 0;
  // Two bytes must be left, so a lone padding byte is not counted as a name: names of 2 and 1
  // characters take 5 bytes, padded to 6, and the walk stops at 5 with a count of 2.
  for (uint32_t p = 0; p + 2 <= size; p += 1u + block[p])
    ++count;
  status = EnsureAlphaEntries(doc, count);
  uint32_t p = 0;
  for (int i = 0; status == kPsdOk && i < doc->alphaCount && p < size; ++i) {
    const uint32_t n = block[p];
    if (p + 1 + n > size)
      break;
    memcpy(doc->alphaChannels[i].name, block + p + 1, n);
    p += 1 + n;
  }
  PsdFree(block);
  if (status == kPsdOk)
    doc->hasAlphaInfo = 1;
  return status;
}

// Two passes as in ReadAlphaNames, but each name is a 32-bit unit count followed by its units,
// which are copied in the byte order of the file.
PsdStatus ReadUnicodeAlphaNames(PsdDocument* doc, uint32_t size) {
  uint8_t* block = nullptr;
  PsdStatus status = ReadBlock(doc, size, &block);
  if (status != kPsdOk)
    return status;
  int64_t count = 0;
  for (uint64_t p = 0; p + 4 <= size;) {
    // Computed in 64 bits: a unit count of 0x80000000, doubled in 32 bits, would wrap to 0 and
    // pass the size test.
    const uint64_t next = p + 4 + 2ull * BigU32(block + p);
    if (next > size)
      break;
    ++count;
    p = next;
  }
  status = EnsureAlphaEntries(doc, count);
  uint64_t p = 0;
  for (int i = 0; status == kPsdOk && i < doc->alphaCount && p + 4 <= size; ++i) {
    const uint32_t units = BigU32(block + p);
    if (p + 4 + 2ull * units > size)
      break;
    PsdAlphaChannel& entry = doc->alphaChannels[i];
    PsdFree(entry.unicodeName);
    entry.unicodeName = static_cast<uint16_t*>(PsdMalloc(2 * int64_t(units)));
    if (!entry.unicodeName) {
      status = kPsdNoMemory;
      break;
    }
    memcpy(entry.unicodeName, block + p + 4, 2 * size_t(units));
    entry.unicodeNameLength = units;
    p += 4 + 2ull * units;
  }
  PsdFree(block);
  return status;
}

// Takes one 32-bit number per entry straight from the stream. Numbers beyond the entries stay
// unread, and PsdReadImageResources skips them.
PsdStatus ReadAlphaIds(PsdDocument* doc, uint32_t size) {
  const PsdStatus status = EnsureAlphaEntries(doc, size / 4);
  if (status != kPsdOk)
    return status;
  for (uint32_t i = 0; i < doc->alphaCount && i < size / 4; ++i)
    doc->alphaChannels[i].id = PsdReadU32(doc);
  return kPsdOk;
}

// A UTF-16 name kept as stored: a u32 unit count and the units.
PsdStatus ReadUnicodeName(PsdDocument* doc, int64_t blockEnd, uint32_t* length, uint16_t** units) {
  const uint32_t count = PsdReadU32(doc);
  if (doc->consumed + 2 * int64_t(count) > blockEnd)
    return kPsdInvalid;
  PsdFree(*units);
  *units = static_cast<uint16_t*>(PsdMalloc(2 * int64_t(count)));
  if (!*units)
    return kPsdNoMemory;
  PsdRead(doc, *units, int32_t(2 * count));
  *length = count;
  return kPsdOk;
}

// Fills the fields in stored order, then hands the compressed data behind them to the JPEG
// decoder. Only format 1 with 24 bits and one plane gets that far, and a refusal also ends the
// reading of the resources that follow.
PsdStatus ReadThumbnail(PsdDocument* doc, int64_t blockEnd) {
  doc->thumbFormat = PsdReadU32(doc);
  if (doc->thumbFormat > 1)
    return kPsdInvalid;
  doc->thumbWidth = PsdReadU32(doc);
  doc->thumbHeight = PsdReadU32(doc);
  doc->thumbWidthBytes = PsdReadU32(doc);
  doc->thumbTotalSize = PsdReadU32(doc);
  doc->thumbCompressedSize = PsdReadU32(doc);
  doc->thumbBitsPerPixel = PsdReadU16(doc);
  if (doc->thumbBitsPerPixel != 24)
    return kPsdInvalid;
  doc->thumbPlanes = PsdReadU16(doc);
  if (doc->thumbPlanes != 1)
    return kPsdInvalid;
  if (doc->thumbFormat == 0)
    return kPsdInvalid;
  if (doc->consumed + int64_t(doc->thumbCompressedSize) > blockEnd)
    return kPsdBadThumbnail;
  // Resources 1033 and 1036 both lead here, so an earlier thumbnail may exist. Its pointer is
  // cleared so that a failed decode does not leave it on freed memory.
  PsdFree(doc->thumbPixels);
  doc->thumbPixels = nullptr;
  const PsdStatus status = PsdDecodeJpegThumbnail(&doc->thumbPixels, doc->thumbCompressedSize, doc);
  if (status != kPsdOk)
    return status;
  doc->hasThumbnail = 1;
  return kPsdOk;
}

// The two names vary in length, so the fields can only be read in this order: fileVersion starts
// where the second name ends.
PsdStatus ReadVersionInfo(PsdDocument* doc, int64_t blockEnd) {
  doc->version = PsdReadU32(doc);
  doc->hasRealMergedData = PsdReadBool(doc) ? 1 : 0;
  PsdStatus status = ReadUnicodeName(doc, blockEnd, &doc->writerNameLength, &doc->writerName);
  if (status != kPsdOk)
    return status;
  status = ReadUnicodeName(doc, blockEnd, &doc->readerNameLength, &doc->readerName);
  if (status != kPsdOk)
    return status;
  doc->fileVersion = PsdReadU32(doc);
  doc->hasVersionInfo = 1;
  return kPsdOk;
}

// Narrows a partial load to the ids it needs; the others are skipped unread. A tag without a case
// here keeps every id.
bool TagKeeps(int tag, uint16_t id) {
  switch (tag) {
    case kPsdLoadComposite:
      return id == 1006 || id == 1045 || id == 1053;
    case kPsdLoadThumbnail:
      return id == 1033 || id == 1036;
    case kPsdLoadExif:
      return id == 1058 || id == 1059;
    default:
      return true;
  }
}

// Reads one resource at the stream's position into the document. A case may leave bytes unread,
// since the caller moves on to blockEnd, and an id without a case succeeds without reading. The
// size includes the padding byte and is at least 2, as the caller passes over empty resources.
PsdStatus ReadResource(PsdDocument* doc, uint16_t id, uint32_t size, int64_t blockEnd) {
  switch (id) {
    case 1005:
      // Resolutions are 16.16 fixed point: 0x00480000 is 4718592, which divided by 65536 gives 72.
      doc->hRes = float(PsdReadU32(doc)) / 65536.0f;
      doc->hResUnit = PsdReadU16(doc);
      doc->widthUnit = PsdReadU16(doc);
      doc->vRes = float(PsdReadU32(doc)) / 65536.0f;
      doc->vResUnit = PsdReadU16(doc);
      doc->heightUnit = PsdReadU16(doc);
      doc->hasResolution = 1;
      return kPsdOk;
    case 1006:
      return ReadAlphaNames(doc, size);
    case 1007: {
      // One record of 14 bytes is read: 10 for the colour, 2 for the opacity, 1 for the kind and 1
      // of padding.
      doc->displayColor = PsdReadColor(doc);
      const int16_t opacity = int16_t(PsdReadU16(doc));
      if (opacity < 0 || opacity > 100)
        return kPsdInvalid;
      doc->displayOpacity = opacity;
      doc->displayKind = PsdReadU8(doc);
      PsdReadU8(doc);
      doc->hasDisplayInfo = 1;
      return kPsdOk;
    }
    case 1008: {
      uint32_t n = PsdReadU8(doc);
      // The length byte counts toward the size, so a block of 6 bytes yields at most 5 characters.
      if (n + 1 > size)
        n = size - 1;
      PsdRead(doc, doc->caption, int32_t(n));
      return kPsdOk;
    }
    case 1024:
      doc->targetLayer = PsdReadU16(doc);
      return kPsdOk;
    case 1026: {
      const uint32_t count = size / 2;
      if (int64_t(size) > PsdRemaining(doc))
        return kPsdInvalid;
      // The count drops to 0 before the allocation, so a failure leaves no count beside a null
      // pointer.
      PsdFree(doc->layerGroups);
      doc->layerGroupCount = 0;
      doc->layerGroups = static_cast<uint16_t*>(PsdMalloc(2 * int64_t(count)));
      if (!doc->layerGroups)
        return kPsdNoMemory;
      for (uint32_t i = 0; i < count; ++i)
        doc->layerGroups[i] = PsdReadU16(doc);
      doc->layerGroupCount = int32_t(count);
      doc->hasLayerGroups = 1;
      return kPsdOk;
    }
    case 1033:
    case 1036:
      if (doc->loadTag == kPsdLoadLayers)
        return kPsdOk;
      return ReadThumbnail(doc, blockEnd);
    case 1034: {
      const uint8_t flag = PsdReadU8(doc);
      if (flag > 1)
        return kPsdInvalid;
      doc->rightsFlag = flag;
      return kPsdOk;
    }
    case 1037:
      doc->globalAngle = int32_t(PsdReadU32(doc));
      return kPsdOk;
    case 1042: {
      const uint8_t flag = PsdReadU8(doc);
      if (flag > 1)
        return kPsdInvalid;
      doc->effectsVisible = flag;
      return kPsdOk;
    }
    case 1045: {
      const PsdStatus status = ReadUnicodeAlphaNames(doc, size);
      if (status == kPsdOk)
        doc->hasAlphaInfo = 1;
      return status;
    }
    case 1046:
      doc->indexedColorCount = int16_t(PsdReadU16(doc));
      return kPsdOk;
    case 1047:
      doc->transparentIndex = int16_t(PsdReadU16(doc));
      return kPsdOk;
    case 1049:
      doc->globalAltitude = int32_t(PsdReadU32(doc));
      return kPsdOk;
    case 1053: {
      const PsdStatus status = ReadAlphaIds(doc, size);
      if (status == kPsdOk)
        doc->hasAlphaInfo = 1;
      return status;
    }
    case 1057:
      return ReadVersionInfo(doc, blockEnd);
    default:
      return kPsdOk;
  }
}

}  // namespace

// Reads the 26 header bytes at once and sets the document's fields only after all checks have
// passed, so a refused header changes none of them. It has to run before the resources, whose
// alpha entries are limited by the channel count.
PsdStatus PsdReadHeader(PsdDocument* doc) {
  uint8_t h[26];
  if (PsdRead(doc, h, 26) < 26)
    return kPsdShortData;
  if (BigU32(h) != kSignature8BPS)
    return kPsdBadSignature;
  if (BigU16(h + 4) != 1)
    return kPsdBadVersion;
  const uint32_t height = BigU32(h + 14);
  const uint32_t width = BigU32(h + 18);
  const uint16_t channels = BigU16(h + 12);
  const uint16_t depth = BigU16(h + 22);
  const uint16_t mode = BigU16(h + 24);
  if (height < 1 || height > uint32_t(kPsdMaxDimension))
    return kPsdInvalid;
  if (width < 1 || width > uint32_t(kPsdMaxDimension))
    return kPsdInvalid;
  if (channels < 1 || channels > kMaxChannels)
    return kPsdInvalid;
  if (depth != 1 && depth != 8 && depth != 16)
    return kPsdInvalid;
  if (mode == 5 || mode == 6 || mode > 9)
    return kPsdInvalid;
  doc->height = int32_t(height);
  doc->width = int32_t(width);
  doc->channels = channels;
  doc->depth = depth;
  doc->colorMode = mode;
  // No alpha channel is known yet, so the index lies just past the last channel until
  // EnsureAlphaEntries lowers it.
  doc->firstAlphaIndex = channels;
  return kPsdOk;
}

PsdStatus PsdReadColorModeData(PsdDocument* doc) {
  const int32_t length = int32_t(PsdReadU32(doc));
  if (length < 1)
    return kPsdOk;
  if (int64_t(length) > PsdRemaining(doc))
    return kPsdInvalid;
  const int32_t count = length / 3;
  doc->palette = static_cast<uint32_t*>(PsdMalloc(4 * int64_t(count)));
  uint8_t* work = static_cast<uint8_t*>(PsdMalloc(3 * int64_t(count)));
  if (!doc->palette || !work) {
    PsdFree(doc->palette);
    PsdFree(work);
    doc->palette = nullptr;
    return kPsdNoMemory;
  }
  PsdRead(doc, work, 3 * count);
  // The table is planar, all reds, then greens, then blues: with 768 bytes the count is 256, and
  // colour 5 comes from bytes 5, 261 and 517.
  for (int32_t i = 0; i < count; ++i)
    doc->palette[i] = PsdRgbToOpaqueArgb(work[i], work[count + i], work[2 * count + i]);
  PsdFree(work);
  doc->paletteCount = count;
  // Held to the range of the signed 16-bit field; resource 1046 may replace it later.
  doc->indexedColorCount = int16_t(count > INT16_MAX ? INT16_MAX : count);
  // Passes the one or two bytes that the division by 3 can leave over.
  PsdSkip(doc, length - 3 * count);
  return kPsdOk;
}

// Takes the blocks in file order until the section's byte count is used up. The first failing one
// ends the walk with its status, and what was read before stays in the document until
// PsdFreeImageResources.
PsdStatus PsdReadImageResources(PsdDocument* doc) {
  int64_t remaining = int32_t(PsdReadU32(doc));
  if (remaining < 1)
    return kPsdOk;
  // Defaults that resources 1037 and 1049 overwrite; an empty section returns before they are set.
  doc->globalAngle = 30;
  doc->globalAltitude = 30;
  while (remaining >= 1) {
    // This also stops the walk at the end of the file, where PsdReadU32 gives 0.
    if (PsdReadU32(doc) != kSignature8BIM)
      return kPsdBadResourceSignature;
    const uint16_t id = PsdReadU16(doc);
    const uint32_t nameLength = PsdReadU8(doc);
    // The length byte and the name together are padded to an even size: an empty name takes 2
    // bytes, one of 3 characters 4. The length byte is already read, hence the skip of one less.
    const uint32_t nameField = (nameLength + 2) & ~1u;
    PsdSkip(doc, int32_t(nameField - 1));
    uint32_t size = PsdReadU32(doc);
    const int64_t padded = int64_t(size) + (size & 1);
    // An unnamed resource with 3 data bytes takes 4 + 2 + 2 + 4 + 4 = 16 bytes.
    remaining -= 4 + 2 + nameField + 4 + padded;
    const int64_t blockEnd = doc->consumed + padded;
    if (size == 0)
      continue;
    if (TagKeeps(doc->loadTag, id)) {
      // A size of 0xFFFFFFFF rounded up would not fit 32 bits, so it is passed unrounded.
      const PsdStatus status =
          ReadResource(doc, id, uint32_t(padded > UINT32_MAX ? size : padded), blockEnd);
      if (status != kPsdOk)
        return status;
    }
    PsdSkipTo(doc, blockEnd);
  }
  return kPsdOk;
}

// Entry names and pixels go before the array that holds their pointers. The pointers are cleared,
// so a second call finds nothing to free.
void PsdFreeImageResources(PsdDocument* doc) {
  if (doc->alphaChannels) {
    for (int i = 0; i < doc->alphaCount; ++i) {
      PsdFree(doc->alphaChannels[i].unicodeName);
      PsdFree(doc->alphaChannels[i].pixels);
    }
    PsdFree(doc->alphaChannels);
    doc->alphaChannels = nullptr;
  }
  PsdFree(doc->layerGroups);
  doc->layerGroups = nullptr;
  PsdFree(doc->thumbPixels);
  doc->thumbPixels = nullptr;
  PsdFree(doc->writerName);
  doc->writerName = nullptr;
  PsdFree(doc->readerName);
  doc->readerName = nullptr;
}
