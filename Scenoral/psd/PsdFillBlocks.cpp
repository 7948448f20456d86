// Fill layer blocks: solid colour, gradient and pattern fills.
#include "psd/PsdInfoBlocks.h"

using namespace psdinfo;

namespace {

// Common start of the fill descriptors: name skipped, class identifier.
void ReadDescriptorClass(PsdDocument* doc, uint32_t* classId) {
  PsdSkipUnicodeString(doc);
  // A length of 0 marks a four-character identifier. Any other length is that of a string
  // identifier, which is stepped over while *classId keeps its earlier value.
  const uint32_t length = PsdReadU32(doc);
  if (length == 0)
    *classId = PsdReadU32(doc);
  else
    Skip(doc, length);
}

// The unit comes before the number in the stream. On a mismatch the number stays unread and *value
// is unchanged, so the caller has to give up on the block.
bool ReadUnitDouble(PsdDocument* doc, uint32_t unit, double* value) {
  if (PsdReadU32(doc) != unit)
    return false;
  *value = PsdReadDouble(doc);
  return true;
}

// Stricter than the other two fills: the descriptor must hold exactly one item, the colour. The
// layer's kind is set before parsing, so it stays set even when the block is then refused.
PsdStatus ReadSolidFill(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdSolidFill* fill = nullptr;
  PsdStatus status = Append(layer, kPsdInfoSolidFill, &fill);
  if (status != kPsdOk)
    return status;
  layer->kind = kPsdLayerSolidFill;
  if (PsdReadU32(doc) != kDescriptorVersion)
    return -525;
  PsdSkipUnicodeString(doc);
  // A string class identifier is refused here, whereas ReadDescriptorClass would skip it.
  if (PsdReadU32(doc) != 0)
    return kPsdInvalid;
  fill->classId = PsdReadU32(doc);
  // The reads run left to right and stop at the first mismatch: item count 1, key length 0, the
  // key, then the type. Reordering them would test the wrong words.
  if (PsdReadU32(doc) != 1 || PsdReadU32(doc) != 0 || PsdReadU32(doc) != PsdKey("Clr ") ||
      PsdReadU32(doc) != PsdKey("Objc"))
    return kPsdInvalid;
  PsdReadRgbColor(doc, &fill->color);
  return kPsdOk;
}

// Items may come in any order. Each case must consume exactly its own value, because the next turn
// of the loop reads on from there.
PsdStatus ReadGradientFill(PsdDocument* doc, PsdLayerRecord* layer) {
  PsdGradientFill* fill = nullptr;
  PsdStatus status = Append(layer, kPsdInfoGradientFill, &fill);
  if (status != kPsdOk)
    return status;
  layer->kind = kPsdLayerGradientFill;
  // Values for items that the descriptor leaves out; an item that is present overwrites them
  // below.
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
      // The three flags share one type check and one read, and the key then picks the field.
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
        // The type is tested first, so the unit and number are read only when the item really is a
        // unit value.
        if (type != PsdKey("UntF") || !ReadUnitDouble(doc, PsdKey("#Ang"), &value))
          return kPsdInvalid;
        fill->angle = value;
        break;
      case PsdKey("Scl "):
        if (type != PsdKey("UntF") || !ReadUnitDouble(doc, PsdKey("#Prc"), &value))
          return kPsdInvalid;
        // The scale is kept as a whole percentage, so 66.7 becomes 66.
        fill->scale = int32_t(Truncate(value));
        break;
      case PsdKey("Type"):
        // An enumeration carries its own type identifier ahead of the value, which
        // PsdReadGradientType reads next.
        if (type != PsdKey("enum") || PsdReadU32(doc) != 0 || PsdReadU32(doc) != PsdKey("GrdT"))
          return kPsdInvalid;
        fill->gradientType = PsdReadGradientType(doc);
        break;
      default:
        // The size of an unknown item's value is not known, so it cannot be stepped over and the
        // block is refused.
        return kPsdInvalid;
    }
  }
  return kPsdOk;
}

// Works like the gradient reader, but only the pattern and the scale are accepted as items.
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

}  // namespace

// The parsers above have internal linkage; this and the next two functions are how other code
// reaches them.
PsdStatus PsdReadSolidFillBlock(PsdDocument* doc, PsdLayerRecord* layer) {
  return ReadSolidFill(doc, layer);
}

PsdStatus PsdReadGradientFillBlock(PsdDocument* doc, PsdLayerRecord* layer) {
  return ReadGradientFill(doc, layer);
}

PsdStatus PsdReadPatternFillBlock(PsdDocument* doc, PsdLayerRecord* layer) {
  return ReadPatternFill(doc, layer);
}
