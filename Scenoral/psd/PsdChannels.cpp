// Channel data of the composite, the layer records and the patterns: raw,
// PackBits, ZIP and ZIP with prediction, into planes for the converters.
#include "psd/PsdReader.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace {

// The two floors are the smallest sizes Grow allocates for layer planes and compressed data, so a
// run of small layers does not reallocate each time.
constexpr int64_t kLayerPlanesFloor = 12288;
constexpr int64_t kCompressedFloor = 4096;
constexpr int kRawCompression = 0;
constexpr int kPackBits = 1;
constexpr int kZip = 2;
constexpr int kZipPredicted = 3;
// Bytes of a pattern channel header after its length field.
constexpr int64_t kPatternChannelHeader = 23;
constexpr int64_t kPatternMinimumTail = 13;

// No compression here turns a byte of data into more than about this many
// bytes of plane (deflate's limit; PackBits stays below 128).
constexpr int64_t kMaxExpansion = 1032;
// Planes up to this size need no data behind them (empty and short channels).
constexpr int64_t kUnbackedSlotAllowance = int64_t(1) << 20;

// Whether 'backed' bytes of channel data could fill 'bytes' of planes. A
// zlib stream that ends early is zero-filled, so without this a few bytes
// could make the reader allocate and clear gigabytes.
bool DataCanFill(int64_t bytes, int64_t backed) {
  // With nothing behind it a plane may still take 1 MiB; ten bytes of data raise the limit by
  // 10320.
  return bytes <= kMaxExpansion * std::max<int64_t>(backed, 0) + kUnbackedSlotAllowance;
}

// A channel's length includes its two-byte compression code, so lengths of 2 or less carry no data
// and are left out.
int64_t ChannelDataBytes(const PsdLayerRecord* layer) {
  int64_t total = 0;
  for (int i = 0; i < layer->channelCount; ++i)
    if (layer->channels[i].length > 2)
      total += int64_t(layer->channels[i].length) - 2;
  return total;
}

// Bytes of one plane, or -1 for a depth the reader does not handle.
int64_t PlaneBytes(int64_t width, int64_t height, int depth) {
  if (width < 0)
    width = 0;
  if (height < 0)
    height = 0;
  switch (depth) {
    case 1:
      // One-bit rows are padded to whole bytes: width 10 and height 3 need 2 * 3 = 6 bytes.
      return (width + 7) / 8 * height;
    case 8:
      return width * height;
    case 16:
      return 2 * width * height;
    default:
      return -1;
  }
}

// Makes a scratch buffer hold at least 'need' bytes, growing geometrically.
PsdStatus Grow(uint8_t** buffer, int32_t* capacity, int64_t need, int64_t floor) {
  if (need <= *capacity)
    return kPsdOk;
  int64_t size = 2 * int64_t(*capacity);
  // Doubling makes repeated growth rare. If the larger block cannot be had, the exact need is
  // tried before giving up.
  if (size < need)
    size = need;
  if (size < floor)
    size = floor;
  // The old block goes before the new one is requested, so contents are not carried over. On
  // failure the pointer is null and the capacity 0, which leaves the pair consistent for the next
  // call.
  PsdFree(*buffer);
  *capacity = 0;
  *buffer = static_cast<uint8_t*>(PsdMalloc(size));
  if (!*buffer && size > need)
    *buffer = static_cast<uint8_t*>(PsdMalloc(size = need));
  if (!*buffer)
    return kPsdNoMemory;
  *capacity = int32_t(size);
  return kPsdOk;
}

// Decodes 'rows' PackBits rows whose byte counts are in 'table'; exactly
// 'expected' bytes must come out, and nothing is read past 'end'.
PsdStatus UnpackBits(const uint8_t* table, int64_t rows, const uint8_t** cursor, const uint8_t* end,
                     uint8_t* out, int64_t expected) {
  const uint8_t* in = *cursor;
  int64_t produced = 0;
  for (int64_t r = 0; r < rows; ++r) {
    // The table holds one big-endian 16-bit count of packed bytes per row.
    const int64_t count = table[2 * r] << 8 | table[2 * r + 1];
    const uint8_t* rowStart = in;
    while (in - rowStart < count) {
      if (in >= end)
        return kPsdInvalid;
      const int n = *in++;
      // Below 128 a literal run follows, above it a repeated byte, and 128 itself does nothing.
      // The bytes 2, a, b, c copy three bytes; 254, 7 writes 7 three times. Both the input left
      // and the room in the plane are tested before writing.
      if (n < 128) {
        const int64_t length = n + 1;
        if (end - in < length || produced + length > expected)
          return kPsdInvalid;
        memcpy(out + produced, in, size_t(length));
        in += length;
        produced += length;
      } else if (n > 128) {
        const int64_t length = 257 - n;
        if (in >= end || produced + length > expected)
          return kPsdInvalid;
        memset(out + produced, *in++, size_t(length));
        produced += length;
      }
    }
  }
  *cursor = in;
  // Too little output is as invalid as too much. The cursor has already moved on, so the next
  // channel's rows can continue from it.
  return produced == expected ? kPsdOk : kPsdInvalid;
}

// One zlib stream into dst; the bytes not produced are zeroed so that no
// stale plane content shows through.
PsdStatus InflateZeroed(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstLen) {
  if (dstLen < 1)
    return kPsdOk;
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK)
    return kPsdInflateFailed;
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = uInt(srcLen);
  zs.next_out = dst;
  zs.avail_out = uInt(dstLen);
  int result;
  // Runs until the stream ends, an error occurs or dst is full. Output beyond dstLen is left
  // undecoded.
  do {
    result = inflate(&zs, Z_PARTIAL_FLUSH);
  } while (result == Z_OK && zs.avail_out > 0);
  // A complete stream that yields fewer bytes than dstLen is accepted and padded below. Input that
  // runs out in mid-stream ends in Z_BUF_ERROR and counts as a failure.
  const bool ok = result == Z_STREAM_END || (result == Z_OK && zs.avail_out == 0);
  const int64_t produced = int64_t(zs.total_out);
  inflateEnd(&zs);
  if (!ok)
    return kPsdInflateFailed;
  if (produced < dstLen)
    memset(dst + produced, 0, size_t(dstLen - produced));
  return kPsdOk;
}

// Samples are stored as differences from their left neighbour, so a running sum restores them,
// starting afresh on each row. Eight-bit sums wrap: 250 followed by 10 becomes 250, 4.
void UndoPrediction(uint8_t* dst, int64_t dstLen, int64_t rowWidth, int depth) {
  // Also keeps the row count below from dividing by zero.
  if (rowWidth < 1)
    return;
  const int64_t rowBytes = depth == 16 ? 2 * rowWidth : rowWidth;
  // Rows are counted from the buffer size, so several planes laid end to end are handled in one
  // call. Three 8-bit planes of 10 x 4 are 120 bytes and 12 rows.
  const int64_t rows = dstLen / rowBytes;
  for (int64_t r = 0; r < rows; ++r) {
    uint8_t* row = dst + r * rowBytes;
    if (depth == 16) {
      for (int64_t x = 1; x < rowWidth; ++x) {
        // Sixteen-bit samples are big-endian and must be added whole, so that the carry reaches
        // the high byte: 00 FF then 00 02 gives 01 01.
        const unsigned prev = unsigned(row[2 * x - 2]) << 8 | row[2 * x - 1];
        const unsigned cur = unsigned(row[2 * x]) << 8 | row[2 * x + 1];
        const unsigned sum = (prev + cur) & 0xFFFF;
        row[2 * x] = uint8_t(sum >> 8);
        row[2 * x + 1] = uint8_t(sum);
      }
    } else {
      for (int64_t x = 1; x < rowWidth; ++x)
        row[x] = uint8_t(row[x] + row[x - 1]);
    }
  }
}

// Decodes one channel's data into a plane of 'bytes' bytes.
PsdStatus DecodeChannel(int compression, const uint8_t* src, int64_t srcLen, uint8_t* dst,
                        int64_t bytes, int64_t rows, int64_t rowWidth, int depth) {
  // Raw and ZIP data may fall short and are padded with zeros, while PackBits must fill the plane
  // exactly.
  switch (compression) {
    case kRawCompression: {
      // Data shorter than the plane fills what it can; the rest is clear.
      const int64_t take = srcLen < bytes ? srcLen : bytes;
      memcpy(dst, src, size_t(take));
      if (take < bytes)
        memset(dst + take, 0, size_t(bytes - take));
      return kPsdOk;
    }
    case kPackBits: {
      // The row counts come first, two bytes per row, and must all be present before the cursor
      // may step past them.
      if (srcLen < 2 * rows)
        return kPsdInvalid;
      const uint8_t* cursor = src + 2 * rows;
      return UnpackBits(src, rows, &cursor, src + srcLen, dst, bytes);
    }
    case kZip:
      return InflateZeroed(src, srcLen, dst, bytes);
    case kZipPredicted:
      return PsdInflatePredicted(src, srcLen, dst, bytes, int(rowWidth), depth);
    default:
      return kPsdInvalid;
  }
}

// Reduces samples to 8 bits. Sixteen-bit samples are big-endian, so taking the even bytes drops
// the low half. The count is in samples, not bytes.
void HighBytes(const uint8_t* plane, int64_t count, int depth, uint8_t* out) {
  if (depth == 16) {
    for (int64_t i = 0; i < count; ++i)
      out[i] = plane[2 * i];
  } else if (depth == 8) {
    memcpy(out, plane, size_t(count));
  } else {
    // One bit per sample: a set bit counts as fully on.
    const int64_t width = count;  // caller passes one row at a time for depth 1
    // The leftmost sample is the top bit: x = 10 reads byte 1 with mask 0x20.
    for (int64_t x = 0; x < width; ++x)
      out[x] = (plane[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
  }
}

PsdStatus ReadCompositePlanes(PsdDocument* doc, int compression, int64_t plane, int64_t total) {
  if (compression == kRawCompression) {
    // Unlike a raw layer channel, a raw composite must be complete.
    if (total > PsdRemaining(doc))
      return kPsdInvalid;
    PsdRead(doc, doc->scratchPlanes, int32_t(total));
    return kPsdOk;
  }
  if (compression < kPackBits || compression > kZipPredicted)
    return kPsdInvalid;
  // No length is read for the compressed composite, so everything that remains is taken as its
  // data.
  const int64_t rest = PsdRemaining(doc) > 0 ? PsdRemaining(doc) : 0;
  uint8_t* data = static_cast<uint8_t*>(PsdMalloc(rest));
  if (!data)
    return kPsdNoMemory;
  PsdRead(doc, data, int32_t(rest));
  PsdStatus status = kPsdOk;
  if (compression == kPackBits) {
    const int64_t rows = int64_t(doc->height) * doc->channels;
    if (rest < 2 * rows) {
      status = kPsdInvalid;
    } else {
      // The counts of all channels stand before the first packed byte. The cursor therefore runs
      // on from channel to channel, while the table pointer moves by 2 * height; at height 100,
      // channel 2 has its counts at byte 400.
      const uint8_t* cursor = data + 2 * rows;
      for (int c = 0; status == kPsdOk && c < doc->channels; ++c)
        status = UnpackBits(data + 2 * int64_t(doc->height) * c, doc->height, &cursor, data + rest,
                            doc->scratchPlanes + c * plane, plane);
    }
  } else if (compression == kZip) {
    status = InflateZeroed(data, rest, doc->scratchPlanes, total);
  } else {
    // All planes form one stream, and prediction is undone over the whole buffer at once.
    status = PsdInflatePredicted(data, rest, doc->scratchPlanes, total, doc->width, doc->depth);
  }
  PsdFree(data);
  return status;
}

// Needs scratchPlanes and planeSize as the composite read left them, so it must run before the
// scratch is released.
PsdStatus FillCompositeAlphaChannels(PsdDocument* doc) {
  const int64_t count = int64_t(doc->width) * doc->height;
  for (int ch = doc->firstAlphaIndex; ch < doc->channels; ++ch) {
    const int index = ch - doc->firstAlphaIndex;
    if (index >= doc->alphaCount || !doc->alphaChannels)
      break;
    PsdAlphaChannel& alpha = doc->alphaChannels[index];
    // Any earlier pixels of the channel are replaced.
    PsdFree(alpha.pixels);
    alpha.pixels = static_cast<uint8_t*>(PsdMalloc(count));
    if (!alpha.pixels)
      return kPsdNoMemory;
    const uint8_t* plane = doc->scratchPlanes + int64_t(ch) * doc->planeSize;
    if (doc->depth == 1) {
      // One-bit rows end on a byte boundary, so each is expanded by itself. A width of 10 occupies
      // 2 bytes, and the next row starts at the third.
      const int64_t rowBytes = (int64_t(doc->width) + 7) / 8;
      for (int64_t y = 0; y < doc->height; ++y)
        HighBytes(plane + y * rowBytes, doc->width, 1, alpha.pixels + y * doc->width);
    } else {
      HighBytes(plane, count, doc->depth, alpha.pixels);
    }
  }
  return kPsdOk;
}

// A layerless file still gets one layer, standing for the composite.
PsdStatus MakeCompositeLayer(PsdDocument* doc) {
  PsdLayerRecord* layer = static_cast<PsdLayerRecord*>(PsdMalloc(sizeof(PsdLayerRecord)));
  if (!layer)
    return kPsdNoMemory;
  memset(layer, 0, sizeof *layer);
  // Linked into the document while still zeroed, so that whatever is allocated before a later
  // failure can be reached through it.
  doc->layers = layer;
  doc->layerCount = 1;
  layer->bottom = layer->height = doc->height;
  layer->right = layer->width = doc->width;
  // Planes from firstAlphaIndex on go to alphaChannels instead and do not become channels of this
  // layer.
  const int count = doc->firstAlphaIndex;
  layer->channelCount = int16_t(count);
  layer->opacity = layer->fillOpacity = 255;
  layer->visible = 1;
  layer->maskDefaultColor = 255;
  layer->maskDisabled = 1;
  layer->blendClippedElements = 1;
  layer->transparencyShapes = 1;
  layer->sectionBlendMode = 23;
  layer->grayBlendRange[1] = layer->grayBlendRange[3] = 0xFFFF;
  layer->channels =
      static_cast<PsdChannelInfo*>(PsdMalloc(count * int64_t(sizeof(PsdChannelInfo))));
  layer->blendRangeCount = count;
  layer->blendSourceBlack = static_cast<uint16_t*>(PsdMalloc(2 * int64_t(count)));
  layer->blendSourceWhite = static_cast<uint16_t*>(PsdMalloc(2 * int64_t(count)));
  layer->blendDestBlack = static_cast<uint16_t*>(PsdMalloc(2 * int64_t(count)));
  layer->blendDestWhite = static_cast<uint16_t*>(PsdMalloc(2 * int64_t(count)));
  if (!layer->channels || !layer->blendSourceBlack || !layer->blendSourceWhite ||
      !layer->blendDestBlack || !layer->blendDestWhite)
    return kPsdNoMemory;
  // With these channel counts the ids start at -1 for transparency: four channels in mode 3 get
  // -1, 0, 1, 2. Otherwise they start at 0.
  const bool withTransparency =
      (doc->colorMode == 3 && count == 4) || (doc->colorMode == 4 && count == 5);
  for (int i = 0; i < count; ++i) {
    layer->channels[i].id = int16_t(i + (withTransparency ? -1 : 0));
    layer->channels[i].length = 0;
    layer->channels[i].blendingRestricted = 0;
    layer->blendSourceBlack[i] = layer->blendDestBlack[i] = 0;
    layer->blendSourceWhite[i] = layer->blendDestWhite[i] = 0xFFFF;
  }
  // When only layers are wanted the layer takes over the composite's buffer, and the pointer is
  // cleared so that it has a single owner. Otherwise the two hold separate copies.
  if (doc->loadTag == kPsdLoadLayers) {
    layer->pixels = doc->compositePixels;
    doc->compositePixels = nullptr;
    return kPsdOk;
  }
  const int64_t bytes = 4 * int64_t(doc->width) * doc->height;
  layer->pixels = static_cast<uint32_t*>(PsdMalloc(bytes));
  if (!layer->pixels)
    return kPsdNoMemory;
  memcpy(layer->pixels, doc->compositePixels, size_t(bytes));
  return kPsdOk;
}

// The position found is also the channel's slot number in scratchPlanes, since layer channels are
// decoded in record order.
int ChannelSlotOf(const PsdLayerRecord* layer, int id) {
  for (int i = 0; i < layer->channelCount; ++i)
    if (layer->channels[i].id == id)
      return i;
  return -1;
}

// Clears each pointer after freeing it, so the entry holds no stale address if it is seen again.
void FreePatternBuffers(PsdPattern* pattern) {
  PsdFree(pattern->name);
  pattern->name = nullptr;
  PsdFree(pattern->pixels);
  pattern->pixels = nullptr;
}

// The most planes a pattern of this mode may use. The reader sizes the scratch by it and stops
// decoding once that many are filled.
int PatternPlanes(uint32_t mode) {
  switch (mode) {
    case 1:
    case 8:
      return 2;
    case 3:
    case 7:
    case 9:
      return 4;
    case 4:
      return 5;
    default:
      return 1;
  }
}

// Everything allocated here hangs on the pattern or on *colorTable, so any step may simply return
// an error and leave the cleanup to PsdReadPattern.
PsdStatus ReadPatternBody(PsdDocument* doc, PsdPattern* pattern, int64_t end,
                          uint32_t** colorTable) {
  pattern->imageMode = PsdReadU32(doc);
  if (pattern->imageMode == 5 || pattern->imageMode == 6 || pattern->imageMode > 9)
    return kPsdInvalid;
  pattern->height = PsdReadU16(doc);
  pattern->width = PsdReadU16(doc);
  const uint32_t nameUnits = PsdReadU32(doc);
  // The claimed name length is held against the data left before memory is requested for it, at
  // two bytes per unit.
  if (2 * int64_t(nameUnits) > PsdRemaining(doc))
    return kPsdShortData;
  pattern->name = static_cast<uint16_t*>(PsdMalloc(2 * int64_t(nameUnits)));
  if (!pattern->name)
    return kPsdNoMemory;
  PsdRead(doc, pattern->name, int32_t(2 * nameUnits));
  pattern->nameLength = nameUnits;
  const int idLength = PsdReadU8(doc);
  PsdRead(doc, pattern->id, idLength);
  if (pattern->imageMode == 2) {
    *colorTable = static_cast<uint32_t*>(PsdMalloc(256 * 4));
    if (!*colorTable)
      return kPsdNoMemory;
    for (int i = 0; i < 256; ++i) {
      uint8_t rgb[3] = {0, 0, 0};
      PsdRead(doc, rgb, 3);
      (*colorTable)[i] = PsdRgbToOpaqueArgb(rgb[0], rgb[1], rgb[2]);
    }
  }
  pattern->arrayVersion = PsdReadU32(doc);
  PsdReadU32(doc);
  for (uint16_t& v : pattern->rect)
    v = uint16_t(PsdReadU32(doc));
  const uint32_t entries = PsdReadU32(doc);
  int64_t pixelDepth = -1;
  int64_t plane = 0;
  int maxPlanes = 0;
  bool planesReady = false;
  for (uint32_t i = 0; i < entries; ++i) {
    const bool written = PsdReadU32(doc) == 1;
    // The 23 bytes taken off are the depth (4), the skipped fields (18) and the compression code
    // (1), leaving the size of the channel's data. A negative result means that no such header
    // follows, and none is read.
    const int64_t length = int64_t(PsdReadU32(doc)) - kPatternChannelHeader;
    if (length >= 0) {
      const uint32_t depth = PsdReadU32(doc);
      if (written) {
        // The first written channel sets the depth, and later written ones must agree with it.
        if (pixelDepth < 0)
          pixelDepth = depth;
        else if (depth != pixelDepth)
          return kPsdInvalid;
      }
      PsdSkip(doc, 18);
      const int compression = PsdReadU8(doc);
      if (!written) {
        PsdSkipTo(doc, doc->consumed + length);
      } else {
        // Done once, at the first written channel. Grow does not keep contents, so growing again
        // later would lose planes already decoded.
        if (!planesReady) {
          plane = PlaneBytes(pattern->width, pattern->height, doc->depth);
          if (plane < 0)
            return kPsdInvalid;
          maxPlanes = PatternPlanes(pattern->imageMode);
          PsdStatus status =
              Grow(&doc->scratchPlanes, &doc->scratchPlanesCapacity, plane * maxPlanes, 0);
          if (status != kPsdOk)
            return status;
          doc->planeSize = int32_t(plane);
          planesReady = true;
        }
        if (length > PsdRemaining(doc))
          return kPsdShortData;
        PsdStatus status =
            Grow(&doc->compressedScratch, &doc->compressedScratchCapacity, length, 0);
        if (status != kPsdOk)
          return status;
        // Read even if the channel is then passed over, so that the stream stands at the next
        // entry.
        if (PsdRead(doc, doc->compressedScratch, int32_t(length)) != length)
          return kPsdShortData;
        // Channels beyond the planes of the pattern's mode are passed over.
        if (pattern->channelsDecoded < maxPlanes) {
          status = DecodeChannel(compression, doc->compressedScratch, length,
                                 doc->scratchPlanes + pattern->channelsDecoded * plane, plane,
                                 pattern->height, pattern->width, doc->depth);
          if (status != kPsdOk)
            return status;
          // Counts planes actually decoded, not entries seen, so unwritten channels leave no gaps
          // between planes.
          ++pattern->channelsDecoded;
        }
      }
    }
    // The entry count comes from the file, so the loop also ends when the pattern or the data has
    // run out.
    if (end - doc->consumed < kPatternMinimumTail || PsdRemaining(doc) <= 0)
      break;
  }
  pattern->pixels =
      static_cast<uint32_t*>(PsdMalloc(4 * int64_t(pattern->width) * pattern->height));
  if (!pattern->pixels)
    return kPsdNoMemory;
  // With no written channel pixelDepth is still -1, so a mode 0 pattern without data is refused
  // here too.
  if (pattern->imageMode == 0 && pixelDepth != 1)
    return kPsdInvalid;
  return PsdConvertPattern(doc, pattern, *colorTable);
}

}  // namespace

PsdStatus PsdInflate(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstLen) {
  return InflateZeroed(src, srcLen, dst, dstLen);
}

// Bytes a short stream did not produce are zero differences by the time prediction is undone. A
// row cut off after 5 therefore continues as 5, 5, 5, while rows missing entirely stay 0.
PsdStatus PsdInflatePredicted(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstLen,
                              int rowWidth, int depth) {
  const PsdStatus status = InflateZeroed(src, srcLen, dst, dstLen);
  if (status != kPsdOk)
    return status;
  UndoPrediction(dst, dstLen, rowWidth, depth);
  return kPsdOk;
}

// Reads the planes into scratch, converts them to pixels, extracts the extra alpha channels and
// only then releases the scratch, as both conversions read from it.
PsdStatus PsdReadCompositeImage(PsdDocument* doc) {
  if (doc->loadTag == kPsdLoadThumbnail || doc->loadTag == kPsdLoadExif)
    return kPsdOk;
  // When only layers are wanted, the composite matters just for a document that has none, where it
  // becomes the single layer.
  if (doc->loadTag == kPsdLoadLayers && doc->layerCount > 0)
    return kPsdOk;
  const int64_t plane = PlaneBytes(doc->width, doc->height, doc->depth);
  if (plane < 0)
    return kPsdInvalid;
  const int64_t total = plane * doc->channels;
  const int compression = PsdReadU16(doc);
  // The sizes are kept in 32-bit fields, so a larger total is refused before any of them is set.
  if (total >= INT32_MAX)
    return kPsdNoMemory;
  // The header alone sets the size; the rest of the file must be able to
  // fill the planes before they are allocated.
  if (!DataCanFill(total, PsdRemaining(doc)))
    return kPsdInvalid;
  // The capacity is cleared along with the buffer, so the two still agree if the allocation fails.
  PsdFree(doc->scratchPlanes);
  doc->scratchPlanesCapacity = 0;
  doc->scratchPlanes = static_cast<uint8_t*>(PsdMalloc(total));
  if (!doc->scratchPlanes)
    return kPsdNoMemory;
  doc->scratchPlanesCapacity = int32_t(total);
  doc->planeSize = int32_t(plane);
  PsdStatus status = ReadCompositePlanes(doc, compression, plane, total);
  if (status != kPsdOk)
    return status;
  doc->compositePixels = static_cast<uint32_t*>(PsdMalloc(4 * int64_t(doc->width) * doc->height));
  if (!doc->compositePixels)
    return kPsdNoMemory;
  status = PsdConvertComposite(doc);
  if (status != kPsdOk)
    return status;
  status = FillCompositeAlphaChannels(doc);
  if (status != kPsdOk)
    return status;
  PsdFree(doc->scratchPlanes);
  doc->scratchPlanes = nullptr;
  doc->scratchPlanesCapacity = 0;
  if (doc->layerCount == 0 && (doc->loadTag == kPsdLoadWhole || doc->loadTag == kPsdLoadLayers))
    return MakeCompositeLayer(doc);
  return kPsdOk;
}

// Decodes the layer's channels into equal slots of the shared scratch, then builds the pixels and
// the mask from them. The stream must stand at the layer's first compression code.
PsdStatus PsdReadLayerChannels(PsdDocument* doc, PsdLayerRecord* layer) {
  const int64_t w = layer->width > 0 ? layer->width : 0;
  const int64_t h = layer->height > 0 ? layer->height : 0;
  const int64_t mw = layer->maskWidth > 0 ? layer->maskWidth : 0;
  const int64_t mh = layer->maskHeight > 0 ? layer->maskHeight : 0;
  const int64_t plane = PlaneBytes(w, h, doc->depth);
  if (plane < 0)
    return kPsdInvalid;
  const int64_t maskPlane = doc->depth == 1 ? 0 : mw * mh * (doc->depth / 8);
  // One slot size serves all channels, so it must hold the larger of the colour and mask planes.
  // An 8-bit layer of 10 x 10 with a 20 x 20 mask gets slots of 400 bytes, of which colours use
  // 100.
  const int64_t slot = plane > maskPlane ? plane : maskPlane;
  // With no area to decode, the channel data is still stepped over, so the next layer starts at
  // the right place.
  if (slot < 1) {
    for (int i = 0; i < layer->channelCount; ++i)
      PsdSkipTo(doc, doc->consumed + int64_t(layer->channels[i].length));
    return kPsdOk;
  }
  if (slot >= INT32_MAX)
    return kPsdNoMemory;
  // Only the bytes the file still holds can fill a plane, whatever lengths
  // the channels claim.
  if (!DataCanFill(slot, std::min(ChannelDataBytes(layer), PsdRemaining(doc))))
    return kPsdInvalid;
  // planeSize is what a colour channel fills, slotSize the distance between channels; they differ
  // when the mask is larger.
  doc->planeSize = int32_t(plane);
  doc->slotSize = int32_t(slot);
  PsdStatus status = Grow(&doc->scratchPlanes, &doc->scratchPlanesCapacity,
                          slot * layer->channelCount, kLayerPlanesFloor);
  if (status != kPsdOk)
    return status;
  // Every channel is decoded: the slots are sized for all of them, and a
  // layer with a mask and a real mask beside its colours has six.
  for (int i = 0; i < layer->channelCount; ++i) {
    const PsdChannelInfo& channel = layer->channels[i];
    uint8_t* target = doc->scratchPlanes + int64_t(i) * slot;
    const int64_t length = int64_t(channel.length) - 2;
    const int compression = PsdReadU16(doc);
    // The compression code has been read by now, so an empty channel needs no more input. Its slot
    // is cleared because the scratch still holds the previous layer's planes.
    if (length < 1) {
      memset(target, 0, size_t(slot));
      continue;
    }
    if (length > PsdRemaining(doc))
      return kPsdShortData;
    status =
        Grow(&doc->compressedScratch, &doc->compressedScratchCapacity, length, kCompressedFloor);
    if (status != kPsdOk)
      return status;
    if (PsdRead(doc, doc->compressedScratch, int32_t(length)) != length)
      return kPsdShortData;
    // The mask has its own dimensions. The exception is a PackBits mask on a gradient fill layer,
    // which is decoded with the layer's width and height.
    if (channel.id == -2) {
      const bool gradientPackBits =
          compression == kPackBits && layer->kind == kPsdLayerGradientFill;
      status = gradientPackBits ? DecodeChannel(compression, doc->compressedScratch, length, target,
                                                plane, h, w, doc->depth)
                                : DecodeChannel(compression, doc->compressedScratch, length, target,
                                                maskPlane, mh, mw, doc->depth);
    } else {
      status = DecodeChannel(compression, doc->compressedScratch, length, target, plane, h, w,
                             doc->depth);
    }
    if (status != kPsdOk)
      return status;
  }
  // A layer without area can still carry a mask, so the pixel conversion and the mask copy are
  // decided separately.
  if (w * h >= 1) {
    PsdFree(layer->pixels);
    layer->pixels = static_cast<uint32_t*>(PsdMalloc(4 * w * h));
    if (!layer->pixels)
      return kPsdNoMemory;
    status = PsdConvertLayer(doc, layer);
    if (status != kPsdOk)
      return status;
  }
  if (mw * mh >= 1 && ChannelSlotOf(layer, -2) >= 0)
    return PsdCopyLayerMask(doc, layer);
  return kPsdOk;
}

// Takes the mask from the scratch slots, so it must run before another layer is decoded over them.
PsdStatus PsdCopyLayerMask(PsdDocument* doc, PsdLayerRecord* layer) {
  const int slot = ChannelSlotOf(layer, -2);
  // One-bit documents have no mask plane, so there is nothing to copy.
  if (slot < 0 || doc->depth == 1 || layer->maskWidth < 1 || layer->maskHeight < 1)
    return kPsdOk;
  const int64_t count = int64_t(layer->maskWidth) * layer->maskHeight;
  PsdFree(layer->maskPixels);
  layer->maskPixels = static_cast<uint8_t*>(PsdMalloc(count));
  if (!layer->maskPixels)
    return kPsdNoMemory;
  HighBytes(doc->scratchPlanes + int64_t(slot) * doc->slotSize, count, doc->depth,
            layer->maskPixels);
  return kPsdOk;
}

PsdStatus PsdReadPattern(PsdDocument* doc) {
  // The stored length is rounded up to a multiple of four, so 21 becomes 24.
  const int64_t length = (int64_t(PsdReadU32(doc)) + 3) & ~int64_t(3);
  const int64_t start = doc->consumed;
  const int64_t end = start + length;
  if (PsdReadU32(doc) != 1)
    return kPsdBadPatternVersion;
  if (doc->patternCount == doc->patternCapacity) {
    const int64_t capacity = doc->patternCapacity < 2 ? 4 : 2 * int64_t(doc->patternCapacity);
    // The result goes to a temporary first, so that doc->patterns is not overwritten with null
    // when growing fails. Capacities run 4, 8, 16 and so on.
    void* grown = PsdRealloc(doc->patterns, capacity * int64_t(sizeof(PsdPattern)));
    if (!grown)
      return kPsdNoMemory;
    doc->patterns = static_cast<PsdPattern*>(grown);
    doc->patternCapacity = int32_t(capacity);
  }
  // Points into the array, so it holds only until the next growth. The slot is zeroed because the
  // cleanup after a failure frees its name and pixels.
  PsdPattern* pattern = &doc->patterns[doc->patternCount];
  memset(pattern, 0, sizeof *pattern);
  uint32_t* colorTable = nullptr;
  const PsdStatus status = ReadPatternBody(doc, pattern, end, &colorTable);
  PsdFree(colorTable);
  if (status != kPsdOk) {
    // Not counted, so the document's free would not reach it.
    FreePatternBuffers(pattern);
    return status;
  }
  ++doc->patternCount;
  // Goes to the computed end wherever the body stopped, passing padding and any entries not read.
  PsdSkipTo(doc, end);
  return kPsdOk;
}
