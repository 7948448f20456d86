// Adjustment layer blocks.
#include "psd/PsdInfoBlocks.h"

using namespace psdinfo;

namespace {

// Parses adjustment layer blocks from the document stream into records attached to the layer. Each
// reader first obtains its record, or for invert writes a bare entry, then sets layer->kind and
// reads the fields in file order, so moving one read shifts all that follow. A wrong version or
// tag returns its own negative code, while a value out of range returns kPsdInvalid.
// adjustmentChanged becomes 1 on full success, which tells the apply step to rebuild its lookup
// tables. The functions after the namespace expose the internal readers.
constexpr int kLevelRecords = 29;
constexpr int kCheckedLevelRecords = 27;
// Matches the size of the arrays in PsdCurve, so a larger point count must be refused before its
// points are read.
constexpr int kMaxCurvePoints = 19;

void ReadLevelRecord(PsdDocument* doc, PsdLevelRecord* r) {
  r->inputFloor = PsdReadU16(doc);
  r->inputCeiling = PsdReadU16(doc);
  r->outputFloor = PsdReadU16(doc);
  r->outputCeiling = PsdReadU16(doc);
  // Gamma is stored in hundredths: 100 becomes exactly 1.0, the value the table builder compares
  // against to skip the power function.
  r->gamma = float(ReadI16(doc)) / 100.0f;
}

// length counts from the stream position at entry and must be used up exactly, so trailing padding
// is rejected. The version and 29 ten-byte records take 292 bytes; with length 340 the other 48
// hold 8 bytes of tag, version and count, then 4 extra records.
PsdStatus ReadLevels(PsdDocument* doc, PsdLayerRecord* layer, uint32_t length) {
  const int64_t start = doc->consumed;
  PsdLevels* levels = nullptr;
  PsdStatus status = Append(layer, kPsdInfoLevels, &levels);
  if (status != kPsdOk)
    return status;
  layer->kind = kPsdLayerLevels;
  if (PsdReadU16(doc) != 2)
    return -503;
  for (int i = 0; i < kLevelRecords; ++i) {
    PsdLevelRecord& r = levels->levels[i];
    ReadLevelRecord(doc, &r);
    // Records from index 27 on are stored without the range check.
    if (i >= kCheckedLevelRecords)
      continue;
    // Both gamma limits are inclusive: stored values 10 and 999 pass as 0.1 and 9.99, while 9 and
    // 1000 fail.
    if (r.inputFloor > 255 || r.inputCeiling < 2 || r.inputCeiling > 255 || r.outputFloor > 255 ||
        r.outputCeiling > 255 || !(r.gamma >= 0.1f && r.gamma <= 9.99f))
      return kPsdInvalid;
  }
  // The extra section is read when more than 4 bytes remain. The signed cast keeps a length below
  // 4 from wrapping to a huge unsigned value.
  if (doc->consumed - start < int64_t(length) - 4) {
    if (PsdReadU32(doc) != PsdKey("Lvls"))
      return -505;
    if (PsdReadU16(doc) != 3)
      return -507;
    const int16_t count = ReadI16(doc);
    // count includes the 29 records already read, so a smaller one is refused before the
    // subtraction could wrap; 33 leaves 4 extra records.
    if (count < kLevelRecords)
      return kPsdInvalid;
    levels->extraCount = uint16_t(count - kLevelRecords);
    status = AllocateArray(doc, levels->extraCount, 10 * int64_t(levels->extraCount),
                           &levels->extraLevels);
    if (status != kPsdOk)
      return status;
    for (int i = 0; i < levels->extraCount; ++i)
      ReadLevelRecord(doc, &levels->extraLevels[i]);
  }
  if (doc->consumed - start != int64_t(length))
    return -506;
  layer->adjustmentChanged = 1;
  return kPsdOk;
}

// Reads the curves selected by a bit mask, then compares a tagged second copy with them if one
// follows. Unlike the levels reader, it does not compare the final position with length.
PsdStatus ReadCurves(PsdDocument* doc, PsdLayerRecord* layer, uint32_t length) {
  const int64_t start = doc->consumed;
  PsdCurves* curves = nullptr;
  PsdStatus status = Append(layer, kPsdInfoCurves, &curves);
  if (status != kPsdOk)
    return status;
  layer->kind = kPsdLayerCurves;
  Skip(doc, 1);
  const uint16_t version = PsdReadU16(doc);
  if (version != 1 && version != 4)
    return -508;
  const uint32_t bits = PsdReadU32(doc);
  int count = 0;
  // One curve follows for each set bit, and the bit index is its channel: mask 0x0B gives 3
  // curves, for channels 0, 1 and 3.
  for (int b = 0; b < 32; ++b)
    count += (bits >> b) & 1;
  status = AllocateArray(doc, count, 0, &curves->curves);
  if (status != kPsdOk)
    return status;
  curves->curveCount = uint16_t(count);
  for (int b = 0, i = 0; b < 32; ++b)
    if ((bits >> b) & 1)
      curves->curves[i++].channel = uint16_t(b);
  for (int i = 0; i < count; ++i) {
    PsdCurve& c = curves->curves[i];
    c.pointCount = PsdReadU16(doc);
    if (c.pointCount < 2 || c.pointCount > kMaxCurvePoints)
      return kPsdInvalid;
    for (int p = 0; p < c.pointCount; ++p) {
      // The file puts the output of a point before its input.
      c.outputs[p] = PsdReadU16(doc);
      c.inputs[p] = PsdReadU16(doc);
      if (c.outputs[p] > 255 || c.inputs[p] > 255)
        return kPsdInvalid;
    }
  }
  // The second copy repeats channel, point count and points. Its channel number replaces the one
  // taken from the mask, but a different point count or coordinate rejects the block.
  if (doc->consumed - start < int64_t(length) - 4) {
    if (PsdReadU32(doc) != PsdKey("Crv "))
      return -509;
    if (PsdReadU16(doc) != 4)
      return -510;
    if (PsdReadU32(doc) != uint32_t(count))
      return kPsdInvalid;
    for (int i = 0; i < count; ++i) {
      PsdCurve& c = curves->curves[i];
      c.channel = PsdReadU16(doc);
      if (PsdReadU16(doc) != c.pointCount)
        return kPsdInvalid;
      // The left operand of || is evaluated first, so the output is read before the input, as in
      // the first copy.
      for (int p = 0; p < c.pointCount; ++p)
        if (PsdReadU16(doc) != c.outputs[p] || PsdReadU16(doc) != c.inputs[p])
          return kPsdInvalid;
    }
  }
  layer->adjustmentChanged = 1;
  return kPsdOk;
}

bool InPercentRange(int16_t v) {
  return v >= -100 && v <= 100;
}

// Handles the kinds that are read without a block length. A key outside the switch returns kPsdOk
// without touching the layer or the stream, so success alone does not mean that a record was
// added.
PsdStatus ReadAdjustment(PsdDocument* doc, PsdLayerRecord* layer, uint32_t key) {
  PsdStatus status = kPsdOk;
  switch (key) {
    case PsdKey("brit"): {
      PsdBrightnessContrast* r = nullptr;
      if ((status = Append(layer, kPsdInfoBrightness, &r)) != kPsdOk)
        return status;
      layer->kind = kPsdLayerBrightness;
      r->brightness = ReadI16(doc);
      r->contrast = ReadI16(doc);
      r->mean = ReadI16(doc);
      r->labOnly = PsdReadU8(doc);
      break;
    }
    case PsdKey("blnc"): {
      PsdColorBalance* r = nullptr;
      if ((status = Append(layer, kPsdInfoColorBalance, &r)) != kPsdOk)
        return status;
      layer->kind = kPsdLayerColorBalance;
      for (int range = 0; range < 3; ++range) {
        r->cyanRed[range] = ReadI16(doc);
        r->magentaGreen[range] = ReadI16(doc);
        r->yellowBlue[range] = ReadI16(doc);
        if (!InPercentRange(r->cyanRed[range]) || !InPercentRange(r->magentaGreen[range]) ||
            !InPercentRange(r->yellowBlue[range]))
          return kPsdInvalid;
      }
      // The low byte of the 16-bit field is kept and must be 0 or 1.
      r->preserveLuminosity = uint8_t(PsdReadU16(doc) & 0xFF);
      if (r->preserveLuminosity > 1)
        return kPsdInvalid;
      break;
    }
    case PsdKey("hue2"): {
      PsdHueSaturation* r = nullptr;
      if ((status = Append(layer, kPsdInfoHueSaturation, &r)) != kPsdOk)
        return status;
      layer->kind = kPsdLayerHueSaturation;
      if (PsdReadU16(doc) != 2)
        return -511;
      r->colorize = PsdReadU8(doc);
      Skip(doc, 1);
      r->colorizeHue = ReadI16(doc);
      r->colorizeSaturation = ReadI16(doc);
      r->colorizeLightness = ReadI16(doc);
      r->masterHue = ReadI16(doc);
      r->masterSaturation = ReadI16(doc);
      r->masterLightness = ReadI16(doc);
      for (int range = 0; range < 6; ++range) {
        for (int16_t& v : r->ranges[range])
          v = ReadI16(doc);
        for (int16_t& v : r->settings[range])
          v = ReadI16(doc);
      }
      break;
    }
    case PsdKey("selc"): {
      PsdSelectiveColor* r = nullptr;
      if ((status = Append(layer, kPsdInfoSelectiveColor, &r)) != kPsdOk)
        return status;
      layer->kind = kPsdLayerSelectiveColor;
      if (PsdReadU16(doc) != 1)
        return -512;
      r->method = ReadI16(doc);
      // All ten plates are stored; the pixel function picks from indices 1 to 9.
      for (int plate = 0; plate < 10; ++plate) {
        r->cyan[plate] = ReadI16(doc);
        r->magenta[plate] = ReadI16(doc);
        r->yellow[plate] = ReadI16(doc);
        r->black[plate] = ReadI16(doc);
        if (!InPercentRange(r->cyan[plate]) || !InPercentRange(r->magenta[plate]) ||
            !InPercentRange(r->yellow[plate]) || !InPercentRange(r->black[plate]))
          return kPsdInvalid;
      }
      break;
    }
    case PsdKey("thrs"): {
      PsdThreshold* r = nullptr;
      if ((status = Append(layer, kPsdInfoThreshold, &r)) != kPsdOk)
        return status;
      layer->kind = kPsdLayerThreshold;
      r->level = PsdReadU16(doc);
      if (r->level < 1 || r->level > 255)
        return kPsdInvalid;
      Skip(doc, 2);
      break;
    }
    // Invert has no parameters, so its entry is added by hand with a null data pointer. The
    // capacity test comes first because infoCount indexes both arrays.
    case PsdKey("nvrt"):
      if (layer->infoCount >= kPsdMaxInfoEntries)
        return kPsdInvalid;
      layer->infoKinds[layer->infoCount] = kPsdInfoInvert;
      layer->infoData[layer->infoCount] = nullptr;
      ++layer->infoCount;
      layer->kind = kPsdLayerInvert;
      break;
    case PsdKey("post"): {
      PsdPosterize* r = nullptr;
      if ((status = Append(layer, kPsdInfoPosterize, &r)) != kPsdOk)
        return status;
      layer->kind = kPsdLayerPosterize;
      r->levels = PsdReadU16(doc);
      if (r->levels < 2 || r->levels > 255)
        return kPsdInvalid;
      Skip(doc, 2);
      break;
    }
    case PsdKey("mixr"): {
      PsdChannelMixer* r = nullptr;
      if ((status = Append(layer, kPsdInfoChannelMixer, &r)) != kPsdOk)
        return status;
      layer->kind = kPsdLayerChannelMixer;
      if (PsdReadU16(doc) != 1)
        return -513;
      r->monochrome = uint8_t(PsdReadU16(doc) & 0xFF);
      for (int out = 0; out < 4; ++out) {
        r->red[out] = ReadI16(doc);
        r->green[out] = ReadI16(doc);
        r->blue[out] = ReadI16(doc);
        r->black[out] = ReadI16(doc);
        r->constant[out] = ReadI16(doc);
      }
      break;
    }
    case PsdKey("phfl"): {
      PsdPhotoFilter* r = nullptr;
      if ((status = Append(layer, kPsdInfoPhotoFilter, &r)) != kPsdOk)
        return status;
      layer->kind = kPsdLayerPhotoFilter;
      if (PsdReadU16(doc) != 3)
        return -514;
      // The shift drops the lowest 8 bits: 0x00012345 is kept as 0x00000123.
      r->x = PsdReadU32(doc) >> 8;
      r->y = PsdReadU32(doc) >> 8;
      r->z = PsdReadU32(doc) >> 8;
      r->density = PsdReadU32(doc);
      r->preserveLuminosity = PsdReadBool(doc) ? 1 : 0;
      Skip(doc, 1);
      break;
    }
    default:
      return kPsdOk;
  }
  layer->adjustmentChanged = 1;
  return kPsdOk;
}

// Keeps the signed high byte of each 16-bit component, so 0x7F00 gives 127 and -256 gives -1.
// kPsdNoColor remains the result if the conversion writes nothing.
uint32_t ReadSignedColor(PsdDocument* doc, int model) {
  double c[4];
  for (double& v : c)
    v = double(ReadI16(doc) >> 8);
  uint32_t argb = kPsdNoColor;
  PsdColorToArgb(&argb, model, c[0], c[1], c[2], c[3]);
  return argb;
}

// The name and both stop lists are each preceded by their count. A count goes into the record
// after its array is allocated, so a failed allocation leaves no new count without an array.
PsdStatus ReadGradientMap(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdGradientMap* r = nullptr;
  PsdStatus status = Append(layer, kPsdInfoGradientMap, &r);
  if (status != kPsdOk)
    return status;
  layer->kind = kPsdLayerGradientMap;
  if (PsdReadU16(doc) != 1)
    return -515;
  r->reverse = PsdReadBool(doc) ? 1 : 0;
  r->dither = PsdReadBool(doc) ? 1 : 0;
  const uint32_t nameUnits = PsdReadU32(doc);
  if ((status = AllocateArray(doc, nameUnits, 2 * int64_t(nameUnits), &r->name)) != kPsdOk)
    return status;
  PsdRead(doc, r->name, int32_t(2 * nameUnits));
  r->nameLength = nameUnits;
  const uint16_t colorStops = PsdReadU16(doc);
  if ((status = AllocateArray(doc, colorStops, 14 * int64_t(colorStops), &r->colorStops)) != kPsdOk)
    return status;
  r->colorStopCount = colorStops;
  for (int i = 0; i < colorStops; ++i) {
    PsdColorStop& s = r->colorStops[i];
    s.location = int32_t(PsdReadU32(doc));
    s.midpoint = int32_t(PsdReadU32(doc));
    s.color = PsdReadColor(doc);
    Skip(doc, 2);
    s.colorType = 2;
  }
  const uint16_t transparencyStops = PsdReadU16(doc);
  if ((status = AllocateArray(doc, transparencyStops, 10 * int64_t(transparencyStops),
                              &r->transparencyStops)) != kPsdOk)
    return status;
  r->transparencyStopCount = transparencyStops;
  for (int i = 0; i < transparencyStops; ++i) {
    PsdTransparencyStop& s = r->transparencyStops[i];
    s.location = int32_t(PsdReadU32(doc));
    s.midpoint = int32_t(PsdReadU32(doc));
    s.opacity = PsdReadU16(doc);
  }
  r->expansionCount = PsdReadU16(doc);
  if (r->expansionCount > 0) {
    r->interpolation = PsdReadU16(doc);
    r->expansionLength = PsdReadU16(doc);
    // The fields below take exactly 32 bytes: 16 for the scalars, colour model included, and 8 for
    // each of the two colours. A shorter expansion is left unread, and its fields keep their
    // earlier values.
    if (r->expansionLength >= 32) {
      r->mode = PsdReadU16(doc);
      r->randomSeed = PsdReadU32(doc);
      r->showTransparency = PsdReadU16(doc);
      r->useVectorColor = PsdReadU16(doc);
      r->roughness = PsdReadU32(doc);
      const int model = ReadI16(doc);
      r->minColor = ReadSignedColor(doc, model);
      r->maxColor = ReadSignedColor(doc, model);
    }
  }
  Skip(doc, 2);
  layer->adjustmentChanged = 1;
  return kPsdOk;
}

}  // namespace

// length must be the whole size of the block data, since any difference is an error.
PsdStatus PsdReadLevelsBlock(PsdDocument* doc, PsdLayerRecord* layer, uint32_t length) {
  return ReadLevels(doc, layer, length);
}

PsdStatus PsdReadCurvesBlock(PsdDocument* doc, PsdLayerRecord* layer, uint32_t length) {
  return ReadCurves(doc, layer, length);
}

PsdStatus PsdReadGradientMapBlock(PsdDocument* doc, PsdLayerRecord* layer) {
  return ReadGradientMap(doc, layer);
}

PsdStatus PsdReadAdjustmentBlock(PsdDocument* doc, PsdLayerRecord* layer, uint32_t key) {
  return ReadAdjustment(doc, layer, key);
}
