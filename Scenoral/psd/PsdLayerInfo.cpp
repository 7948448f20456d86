// Additional layer information blocks: the keys the reader knows, the records
// it keeps for fill, adjustment, type and old-style effect blocks.
#include "psd/PsdReader.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kSignature8BIM = PsdKey("8BIM");
constexpr uint32_t kDescriptorVersion = 16;
constexpr int kTextVersion = 50;
constexpr int kLevelRecords = 29;
constexpr int kCheckedLevelRecords = 27;
constexpr int kMaxCurvePoints = 19;
constexpr int kStringKeyBuffer = 256;

int64_t Truncate(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 9.0e18)
    return 0;
  return int64_t(v);
}

bool AtEnd(const PsdDocument* doc) {
  return PsdRemaining(doc) <= 0;
}

void Skip(PsdDocument* doc, int64_t n) {
  PsdSkipTo(doc, doc->consumed + n);
}

int16_t ReadI16(PsdDocument* doc) {
  return int16_t(PsdReadU16(doc));
}

// Appends an entry that owns a zeroed record; the layer frees it even when
// the block fails half-way.
template <typename Record>
PsdStatus Append(PsdLayerRecord* layer, uint32_t kind, Record** out) {
  if (layer->infoCount >= kPsdMaxInfoEntries)
    return kPsdInvalid;
  Record* record = static_cast<Record*>(PsdMalloc(sizeof(Record)));
  if (!record)
    return kPsdNoMemory;
  memset(record, 0, sizeof(Record));
  layer->infoKinds[layer->infoCount] = kind;
  layer->infoData[layer->infoCount] = record;
  ++layer->infoCount;
  *out = record;
  return kPsdOk;
}

// A run of bytes or units a block announces must lie in the rest of the file.
template <typename T>
PsdStatus AllocateArray(PsdDocument* doc, int64_t count, int64_t bytesInFile, T** out) {
  if (count < 0 || bytesInFile > PsdRemaining(doc))
    return kPsdInvalid;
  *out = static_cast<T*>(PsdMalloc(count * int64_t(sizeof(T))));
  if (!*out)
    return kPsdNoMemory;
  memset(*out, 0, size_t(count) * sizeof(T));
  return kPsdOk;
}

void IdentityContour(uint8_t* contour) {
  for (int i = 0; i < 256; ++i)
    contour[i] = uint8_t(i);
}

// Common start of the fill descriptors: name skipped, class identifier.
void ReadDescriptorClass(PsdDocument* doc, uint32_t* classId) {
  PsdSkipUnicodeString(doc);
  const uint32_t length = PsdReadU32(doc);
  if (length == 0)
    *classId = PsdReadU32(doc);
  else
    Skip(doc, length);
}

bool ReadUnitDouble(PsdDocument* doc, uint32_t unit, double* value) {
  if (PsdReadU32(doc) != unit)
    return false;
  *value = PsdReadDouble(doc);
  return true;
}

PsdStatus ReadSolidFill(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdSolidFill* fill = nullptr;
  PsdStatus status = Append(layer, kPsdInfoSolidFill, &fill);
  if (status != kPsdOk)
    return status;
  layer->kind = kPsdLayerSolidFill;
  if (PsdReadU32(doc) != kDescriptorVersion)
    return -525;
  PsdSkipUnicodeString(doc);
  if (PsdReadU32(doc) != 0)
    return kPsdInvalid;
  fill->classId = PsdReadU32(doc);
  if (PsdReadU32(doc) != 1 || PsdReadU32(doc) != 0 || PsdReadU32(doc) != PsdKey("Clr ") ||
      PsdReadU32(doc) != PsdKey("Objc"))
    return kPsdInvalid;
  PsdReadRgbColor(doc, &fill->color);
  return kPsdOk;
}

PsdStatus ReadGradientFill(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdGradientFill* fill = nullptr;
  PsdStatus status = Append(layer, kPsdInfoGradientFill, &fill);
  if (status != kPsdOk)
    return status;
  layer->kind = kPsdLayerGradientFill;
  fill->scale = 100;
  fill->align = 1;
  if (PsdReadU32(doc) != kDescriptorVersion)
    return -526;
  ReadDescriptorClass(doc, &fill->classId);
  const uint32_t count = PsdReadU32(doc);
  for (uint32_t i = 0; i < count; ++i) {
    if (PsdReadU32(doc) != 0)
      return kPsdInvalid;
    const uint32_t key = PsdReadU32(doc);
    const uint32_t type = PsdReadU32(doc);
    double value = 0;
    switch (key) {
      case PsdKey("Grad"):
        if (type != PsdKey("Objc"))
          return kPsdInvalid;
        PsdReadGradient(&fill->gradient, doc);
        break;
      case PsdKey("Algn"):
      case PsdKey("Dthr"):
      case PsdKey("Rvrs"): {
        if (type != PsdKey("bool"))
          return kPsdInvalid;
        const uint8_t flag = PsdReadBool(doc) ? 1 : 0;
        if (key == PsdKey("Algn"))
          fill->align = flag;
        else if (key == PsdKey("Dthr"))
          fill->dither = flag;
        else
          fill->reverse = flag;
        break;
      }
      case PsdKey("Angl"):
        if (type != PsdKey("UntF") || !ReadUnitDouble(doc, PsdKey("#Ang"), &value))
          return kPsdInvalid;
        fill->angle = value;
        break;
      case PsdKey("Scl "):
        if (type != PsdKey("UntF") || !ReadUnitDouble(doc, PsdKey("#Prc"), &value))
          return kPsdInvalid;
        fill->scale = int32_t(Truncate(value));
        break;
      case PsdKey("Type"):
        if (type != PsdKey("enum") || PsdReadU32(doc) != 0 || PsdReadU32(doc) != PsdKey("GrdT"))
          return kPsdInvalid;
        fill->gradientType = PsdReadGradientType(doc);
        break;
      default:
        return kPsdInvalid;
    }
  }
  return kPsdOk;
}

PsdStatus ReadPatternFill(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdPatternFill* fill = nullptr;
  PsdStatus status = Append(layer, kPsdInfoPatternFill, &fill);
  if (status != kPsdOk)
    return status;
  layer->kind = kPsdLayerPatternFill;
  if (PsdReadU32(doc) != kDescriptorVersion)
    return -530;
  ReadDescriptorClass(doc, &fill->classId);
  const uint32_t count = PsdReadU32(doc);
  for (uint32_t i = 0; i < count; ++i) {
    if (PsdReadU32(doc) != 0)
      return kPsdInvalid;
    const uint32_t key = PsdReadU32(doc);
    const uint32_t type = PsdReadU32(doc);
    double value = 0;
    if (key == PsdKey("Ptrn")) {
      if (type != PsdKey("Objc"))
        return kPsdInvalid;
      PsdReadPatternRef(&fill->pattern, doc);
    } else if (key == PsdKey("Scl ")) {
      if (type != PsdKey("UntF") || !ReadUnitDouble(doc, PsdKey("#Prc"), &value))
        return kPsdInvalid;
      fill->scale = int32_t(Truncate(value));
    } else {
      return kPsdInvalid;
    }
  }
  return kPsdOk;
}

void ReadLevelRecord(PsdDocument* doc, PsdLevelRecord* r) {
  r->inputFloor = PsdReadU16(doc);
  r->inputCeiling = PsdReadU16(doc);
  r->outputFloor = PsdReadU16(doc);
  r->outputCeiling = PsdReadU16(doc);
  r->gamma = float(ReadI16(doc)) / 100.0f;
}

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
    if (i >= kCheckedLevelRecords)
      continue;
    if (r.inputFloor > 255 || r.inputCeiling < 2 || r.inputCeiling > 255 || r.outputFloor > 255 ||
        r.outputCeiling > 255 || !(r.gamma >= 0.1f && r.gamma <= 9.99f))
      return kPsdInvalid;
  }
  if (doc->consumed - start < int64_t(length) - 4) {
    if (PsdReadU32(doc) != PsdKey("Lvls"))
      return -505;
    if (PsdReadU16(doc) != 3)
      return -507;
    const int16_t count = ReadI16(doc);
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
      c.outputs[p] = PsdReadU16(doc);
      c.inputs[p] = PsdReadU16(doc);
      if (c.outputs[p] > 255 || c.inputs[p] > 255)
        return kPsdInvalid;
    }
  }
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

uint32_t ReadSignedColor(PsdDocument* doc, int model) {
  double c[4];
  for (double& v : c)
    v = double(ReadI16(doc) >> 8);
  uint32_t argb = kPsdNoColor;
  PsdColorToArgb(&argb, model, c[0], c[1], c[2], c[3]);
  return argb;
}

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

PsdStatus ReadTypeTool(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdTypeTool* r = nullptr;
  PsdStatus status = Append(layer, kPsdInfoTypeTool, &r);
  if (status != kPsdOk)
    return status;
  if (PsdReadU16(doc) != 1)
    return kPsdInvalid;
  for (double& v : r->transform)
    v = PsdReadDouble(doc);
  if (PsdReadU16(doc) != kTextVersion || PsdReadU32(doc) != kDescriptorVersion)
    return kPsdInvalid;
  PsdSkipUnicodeString(doc);
  PsdSkipClassId(doc);
  const uint32_t count = PsdReadU32(doc);
  for (uint32_t i = 0; i < count && !AtEnd(doc); ++i) {
    const uint32_t keyLength = PsdReadU32(doc);
    char key[kStringKeyBuffer] = {0};
    uint32_t id = 0;
    if (keyLength) {
      // A key longer than the buffer keeps its first 255 bytes.
      const uint32_t kept = keyLength < kStringKeyBuffer ? keyLength : kStringKeyBuffer - 1;
      PsdRead(doc, key, int32_t(kept));
      Skip(doc, int64_t(keyLength) - kept);
    } else {
      id = PsdReadU32(doc);
    }
    const uint32_t type = PsdReadU32(doc);
    if (keyLength && strcmp(key, "TextIndex") == 0) {
      if (type != PsdKey("long"))
        return kPsdInvalid;
      r->textIndex = int32_t(PsdReadU32(doc));
    } else if (!keyLength && id == PsdKey("Txt ")) {
      if (type != PsdKey("TEXT"))
        return kPsdInvalid;
      const uint32_t units = PsdReadU32(doc);
      PsdFree(r->text);
      r->text = nullptr;
      r->textLength = 0;
      if ((status = AllocateArray(doc, units, 2 * int64_t(units), &r->text)) != kPsdOk)
        return status;
      PsdRead(doc, r->text, int32_t(2 * units));
      r->textLength = units;
    } else if (!keyLength && (id == PsdKey("AntA") || id == PsdKey("Ornt"))) {
      if (type != PsdKey("enum"))
        return kPsdInvalid;
      PsdSkipClassId(doc);
      PsdSkipClassId(doc);
    } else {
      PsdSkipItem(type, doc);
    }
  }
  return kPsdOk;
}

void ReadPascalString(PsdDocument* doc, char* buffer) {
  const int n = PsdReadU8(doc);
  PsdRead(doc, buffer, n);
}

PsdStatus ReadTypeToolOld(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdTypeToolOld* r = nullptr;
  PsdStatus status = Append(layer, kPsdInfoTypeToolOld, &r);
  if (status != kPsdOk)
    return status;
  if (PsdReadU16(doc) != 1)
    return kPsdInvalid;
  for (double& v : r->transform)
    v = PsdReadDouble(doc);
  if (PsdReadU16(doc) != 6)
    return kPsdInvalid;
  const int16_t faces = ReadI16(doc);
  const int64_t faceCount = faces > 0 ? faces : 0;
  if ((status = AllocateArray(doc, faceCount, 12 * faceCount, &r->faces)) != kPsdOk)
    return status;
  r->faceCount = faces;
  for (int64_t i = 0; i < faceCount; ++i) {
    PsdFontFace& f = r->faces[i];
    f.mark = PsdReadU16(doc);
    f.fontType = PsdReadU32(doc);
    ReadPascalString(doc, f.fontName);
    ReadPascalString(doc, f.familyName);
    ReadPascalString(doc, f.styleName);
    f.script = PsdReadU16(doc);
    const uint32_t axes = PsdReadU32(doc);
    if ((status = AllocateArray(doc, axes, 4 * int64_t(axes), &f.designAxes)) != kPsdOk)
      return status;
    f.designAxisCount = axes;
    for (uint32_t a = 0; a < axes; ++a)
      f.designAxes[a] = PsdReadU32(doc);
  }
  const int16_t styles = ReadI16(doc);
  const int64_t styleCount = styles > 0 ? styles : 0;
  if ((status = AllocateArray(doc, styleCount, 27 * styleCount, &r->styles)) != kPsdOk)
    return status;
  r->styleCount = styles;
  for (int64_t i = 0; i < styleCount; ++i) {
    PsdTextStyle& s = r->styles[i];
    s.mark = PsdReadU16(doc);
    s.faceMark = PsdReadU16(doc);
    s.size = PsdReadU32(doc);
    s.tracking = PsdReadU32(doc);
    s.kerning = PsdReadU32(doc);
    s.leading = PsdReadU32(doc);
    s.baseShift = PsdReadU32(doc);
    s.autoKern = PsdReadBool(doc) ? 1 : 0;
    Skip(doc, 1);
    s.rotate = PsdReadBool(doc) ? 1 : 0;
  }
  r->textType = PsdReadU16(doc);
  r->scaling = PsdReadU32(doc);
  r->characterCount = PsdReadU32(doc);
  r->horizontalPlacement = PsdReadU32(doc);
  r->verticalPlacement = PsdReadU32(doc);
  r->selectStart = PsdReadU32(doc);
  r->selectEnd = PsdReadU32(doc);
  const int16_t lines = ReadI16(doc);
  const int64_t lineCount = lines > 0 ? lines : 0;
  if ((status = AllocateArray(doc, lineCount, 12 * lineCount, &r->lines)) != kPsdOk)
    return status;
  r->lineCount = lines;
  for (int64_t i = 0; i < lineCount; ++i) {
    PsdTextLine& l = r->lines[i];
    l.characterCount = PsdReadU32(doc);
    l.orientation = PsdReadU16(doc);
    l.alignment = PsdReadU16(doc);
    l.actualCharacter = PsdReadU16(doc);
    l.style = PsdReadU16(doc);
  }
  r->color = PsdReadColor(doc);
  r->antiAlias = PsdReadBool(doc) ? 1 : 0;
  return kPsdOk;
}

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
  e->blur = ReadI16(doc);
  e->intensity = int32_t(PsdReadU32(doc));
  e->angle = int32_t(PsdReadU32(doc));
  e->distance = int32_t(PsdReadU32(doc));
  Skip(doc, 2);
  e->color = PsdReadColor(doc);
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
  if (ReadGlowCommon(doc, e, &version) && version == 2)
    e->nativeColor = PsdReadColor(doc);
}

void ReadInnerGlow(PsdDocument* doc, PsdInnerGlow* e) {
  PsdInnerGlowDefaults(e);
  uint32_t version = 0;
  if (!ReadGlowCommon(doc, e, &version) || version != 2)
    return;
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
  PsdStatus status = Append(layer, kPsdInfoEffects, &r);
  if (status != kPsdOk)
    return status;
  if (PsdReadU16(doc) != 0)
    return -516;
  r->count = ReadI16(doc);
  for (int i = 0; i < r->count; ++i) {
    if (PsdReadU32(doc) != kSignature8BIM)
      return -517;
    int slot = -1;
    switch (PsdReadU32(doc)) {
      case PsdKey("cmnS"):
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
      default:
        return kPsdInvalid;
    }
    if (slot >= 0)
      r->effectPresent[slot] = r->effectDirty[slot] = 1;
  }
  return kPsdOk;
}

uint8_t ReadFlagPadded(PsdDocument* doc) {
  const uint8_t flag = PsdReadBool(doc) ? 1 : 0;
  Skip(doc, 3);
  return flag;
}

PsdStatus ReadSectionDivider(PsdDocument* doc, PsdLayerRecord* layer, uint32_t length) {
  layer->sectionType = int32_t(PsdReadU32(doc));
  if (layer->sectionType == 1 || layer->sectionType == 2)
    layer->kind = kPsdLayerGroupStart;
  else if (layer->sectionType == 3)
    layer->kind = kPsdLayerGroupEnd;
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
  constexpr int64_t kIds = 65536;
  int32_t* firstChannel = static_cast<int32_t*>(PsdMalloc(kIds * 4));
  if (!firstChannel)
    return kPsdNoMemory;
  for (int64_t i = 0; i < kIds; ++i)
    firstChannel[i] = -1;
  for (int c = layer->channelCount - 1; c >= 0; --c)
    firstChannel[layer->channels[c].id + 32768] = c;
  for (uint32_t i = 0; i < length / 4 && !AtEnd(doc); ++i) {
    const int32_t id = int32_t(PsdReadU32(doc));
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

PsdStatus PsdReadLayerInfoBlock(PsdDocument* doc, PsdLayerRecord* layer, uint32_t key,
                                uint32_t length) {
  switch (key) {
    case PsdKey("luni"): {
      const uint32_t units = PsdReadU32(doc);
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
    case PsdKey("fxrp"):
      layer->referenceX = int32_t(Truncate(PsdReadDouble(doc)));
      layer->referenceY = int32_t(Truncate(PsdReadDouble(doc)));
      return kPsdOk;
    case PsdKey("brst"):
      return ReadBlendingRestrictions(doc, layer, length);
    case PsdKey("lsct"):
      return ReadSectionDivider(doc, layer, length);
    case PsdKey("SoCo"):
      return ReadSolidFill(doc, layer);
    case PsdKey("GdFl"):
      return ReadGradientFill(doc, layer);
    case PsdKey("PtFl"):
      return ReadPatternFill(doc, layer);
    case PsdKey("levl"):
      return ReadLevels(doc, layer, length);
    case PsdKey("curv"):
      return ReadCurves(doc, layer, length);
    case PsdKey("grdm"):
      return ReadGradientMap(doc, layer);
    case PsdKey("tySh"):
      return ReadTypeToolOld(doc, layer);
    case PsdKey("TySh"):
      return ReadTypeTool(doc, layer);
    case PsdKey("lrFX"):
      return ReadOldEffects(doc, layer);
    default:
      return ReadAdjustment(doc, layer, key);
  }
}

void PsdDropShadowDefaults(PsdShadowEffect* e) {
  PsdInnerShadowDefaults(e);
  e->knocksOut = 0;
}

void PsdInnerShadowDefaults(PsdShadowEffect* e) {
  e->blendMode = 3;
  e->color = e->nativeColor = 0xFF000000u;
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
  e->opacity = 255;
}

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
