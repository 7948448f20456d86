// Descriptor values: skipping what the reader does not use, and the colour,
// gradient and pattern-reference objects it keeps. None of these fail their
// caller; a value of an unexpected form stops the reading where it stands.
#include "psd/PsdReader.h"

#include <cmath>
#include <cstring>

namespace {

// Steps through tagged descriptor values from the document's current position, either passing over
// them or storing colours, gradients and pattern references. Skipping recurses from SkipValue into
// SkipDescriptor and SkipList and back, with a depth limit; reading matches an expected run of
// words through Expect. Each call starts where the last one stopped, so the order of reads is the
// file layout itself. Fields are stored as they are met, and an early stop leaves the earlier ones
// filled. Names and stop arrays belong to the record and are released by the two Free functions.
bool AtEnd(const PsdDocument* doc) {
  return PsdRemaining(doc) <= 0;
}

// The target is computed in 64 bits, so a full 32-bit length from the file cannot wrap.
void SkipBytes(PsdDocument* doc, int64_t count) {
  PsdSkipTo(doc, doc->consumed + count);
}

// Truncates toward zero; values no integer can hold give 0.
int64_t Truncate(double v) {
  // Casting NaN, an infinity or an oversized double to int64_t is undefined. The bound 9.0e18 lies
  // just under 2^63; -2.7 gives -2.
  if (!std::isfinite(v) || std::fabs(v) > 9.0e18)
    return 0;
  return int64_t(v);
}

bool SkipList(PsdDocument* doc, int depth);
bool SkipDescriptor(PsdDocument* doc, int depth);

bool SkipReference(PsdDocument* doc) {
  const uint32_t count = PsdReadU32(doc);
  // The count comes from the file, so the end test keeps a huge one from looping on after the data
  // has run out.
  for (uint32_t i = 0; i < count; ++i) {
    if (AtEnd(doc))
      return false;
    switch (PsdReadU32(doc)) {
      case PsdKey("Clss"):
        PsdSkipUnicodeString(doc);
        PsdSkipClassId(doc);
        break;
      // Three ids follow the string here, against one for "Clss" and two for "prop"; a wrong
      // number would put every later read out of step.
      case PsdKey("Enmr"):
        PsdSkipUnicodeString(doc);
        for (int k = 0; k < 3; ++k)
          PsdSkipClassId(doc);
        break;
      case PsdKey("Idnt"):
      case PsdKey("indx"):
        SkipBytes(doc, 4);
        break;
      case PsdKey("name"):
        PsdSkipUnicodeString(doc);
        break;
      case PsdKey("prop"):
        PsdSkipUnicodeString(doc);
        PsdSkipClassId(doc);
        PsdSkipClassId(doc);
        break;
      case PsdKey("rele"):
        PsdSkipUnicodeString(doc);
        PsdSkipClassId(doc);
        SkipBytes(doc, 4);
        break;
      // An unknown form has no known length, so there is nothing to step over and the walk must
      // stop.
      default:
        return false;
    }
  }
  return true;
}

// Skips one value; false stops the enclosing routine. "tdta" is known only
// where an item is skipped on its own.
bool SkipValue(uint32_t type, PsdDocument* doc, int depth, bool acceptRawData) {
  // The caller has already read the type word; the position is at the value's first byte.
  switch (type) {
    case PsdKey("type"):
    case PsdKey("GlbC"):
      PsdSkipUnicodeString(doc);
      PsdSkipClassId(doc);
      return true;
    case PsdKey("Objc"):
    case PsdKey("GlbO"):
      // Nested objects and lists go one level deeper, which is what brings the depth limit into
      // play.
      return SkipDescriptor(doc, depth + 1);
    case PsdKey("TEXT"):
      PsdSkipUnicodeString(doc);
      return true;
    case PsdKey("UntF"):
      // A four-byte unit key and an eight-byte double.
      SkipBytes(doc, 12);
      return true;
    case PsdKey("VlLs"):
      return SkipList(doc, depth + 1);
    case PsdKey("alis"):
      // The length is read before SkipBytes looks at the position, so the skip starts after the
      // length word.
      SkipBytes(doc, PsdReadU32(doc));
      return true;
    case PsdKey("bool"):
      SkipBytes(doc, 1);
      return true;
    case PsdKey("doub"):
      SkipBytes(doc, 8);
      return true;
    case PsdKey("enum"):
      PsdSkipClassId(doc);
      PsdSkipClassId(doc);
      return true;
    case PsdKey("long"):
      SkipBytes(doc, 4);
      return true;
    case PsdKey("obj "):
      return SkipReference(doc);
    case PsdKey("tdta"):
      if (!acceptRawData)
        return false;
      SkipBytes(doc, PsdReadU32(doc));
      return true;
    default:
      return false;
  }
}

bool SkipDescriptor(PsdDocument* doc, int depth) {
  // Depth is tested before anything is read, so nesting in the file cannot drive the recursion
  // past the limit.
  if (depth > kPsdMaxDescriptorDepth)
    return false;
  PsdSkipUnicodeString(doc);
  PsdSkipClassId(doc);
  const uint32_t count = PsdReadU32(doc);
  for (uint32_t i = 0; i < count; ++i) {
    if (AtEnd(doc))
      return false;
    const uint32_t keyLength = PsdReadU32(doc);
    // A key length of 0 stands for a plain four-byte key, the rule PsdSkipClassId also follows.
    SkipBytes(doc, keyLength ? keyLength : 4);
    if (!SkipValue(PsdReadU32(doc), doc, depth, false))
      return false;
  }
  return true;
}

bool SkipList(PsdDocument* doc, int depth) {
  if (depth > kPsdMaxDescriptorDepth)
    return false;
  const uint32_t count = PsdReadU32(doc);
  for (uint32_t i = 0; i < count; ++i) {
    if (AtEnd(doc))
      return false;
    // List items carry a type but no key, unlike those of a descriptor.
    if (!SkipValue(PsdReadU32(doc), doc, depth, false))
      return false;
  }
  return true;
}

// Reads a key of length 0 and checks it; false when it is another.
bool Expect(PsdDocument* doc, uint32_t key) {
  // The word is consumed even when it does not match, so a failed test cannot be followed by a try
  // for another key. Counts are checked this way too.
  return PsdReadU32(doc) == key;
}

bool ExpectItem(PsdDocument* doc, uint32_t key, uint32_t type) {
  // The words are tested left to right: zero key length, key, then type. A mismatch leaves the
  // later ones unread.
  return Expect(doc, 0) && Expect(doc, key) && Expect(doc, type);
}

// A "TEXT" value kept as stored: u32 units then the units.
bool ReadUnicodeText(PsdDocument* doc, uint32_t* length, uint16_t** units) {
  const uint32_t count = PsdReadU32(doc);
  // The text must fit in the remaining data before memory is taken for it, so a false count cannot
  // cause a huge allocation.
  if (2 * int64_t(count) > PsdRemaining(doc))
    return false;
  // A repeated name replaces the earlier one, so *units must be null or a block from PsdMalloc on
  // entry. The length is zeroed with it and set again only after the read.
  PsdFree(*units);
  *length = 0;
  *units = static_cast<uint16_t*>(PsdMalloc(2 * int64_t(count)));
  if (!*units)
    return false;
  // Cleared first so that no unit stays uninitialised if the read falls short.
  memset(*units, 0, 2 * size_t(count));
  PsdRead(doc, *units, int32_t(2 * count));
  *length = count;
  return true;
}

bool ReadColorStop(PsdDocument* doc, PsdColorStop* stop) {
  if (!Expect(doc, PsdKey("Objc")))
    return false;
  PsdSkipUnicodeString(doc);
  // The class must be "Clrt" with exactly four items, which are then expected in the fixed order
  // colour, type, location, midpoint.
  if (!Expect(doc, 0) || !Expect(doc, PsdKey("Clrt")) || !Expect(doc, 4))
    return false;
  if (!ExpectItem(doc, PsdKey("Clr "), PsdKey("Objc")))
    return false;
  if (PsdReadRgbColor(doc, &stop->color) != kPsdOk)
    return false;
  if (!ExpectItem(doc, PsdKey("Type"), PsdKey("enum")))
    return false;
  if (!Expect(doc, 0))
    return false;
  // The enumeration's own type key is stepped over without a check; only its value below matters.
  PsdReadU32(doc);
  if (!Expect(doc, 0))
    return false;
  switch (PsdReadU32(doc)) {
    case PsdKey("FrgC"):
      stop->colorType = 0;
      break;
    case PsdKey("BckC"):
      stop->colorType = 1;
      break;
    case PsdKey("UsrS"):
      stop->colorType = 2;
      break;
    default:
      return false;
  }
  if (!ExpectItem(doc, PsdKey("Lctn"), PsdKey("long")))
    return false;
  stop->location = int32_t(PsdReadU32(doc));
  if (!ExpectItem(doc, PsdKey("Mdpn"), PsdKey("long")))
    return false;
  stop->midpoint = int32_t(PsdReadU32(doc));
  return true;
}

bool ReadTransparencyStop(PsdDocument* doc, PsdTransparencyStop* stop) {
  if (!Expect(doc, PsdKey("Objc")))
    return false;
  PsdSkipUnicodeString(doc);
  if (!Expect(doc, 0) || !Expect(doc, PsdKey("TrnS")) || !Expect(doc, 3))
    return false;
  // Only a value in "#Prc" units is accepted, and its fraction is dropped: 49.8 is stored as 49.
  if (!ExpectItem(doc, PsdKey("Opct"), PsdKey("UntF")) || !Expect(doc, PsdKey("#Prc")))
    return false;
  stop->opacity = uint16_t(Truncate(PsdReadDouble(doc)));
  if (!ExpectItem(doc, PsdKey("Lctn"), PsdKey("long")))
    return false;
  stop->location = int32_t(PsdReadU32(doc));
  if (!ExpectItem(doc, PsdKey("Mdpn"), PsdKey("long")))
    return false;
  stop->midpoint = int32_t(PsdReadU32(doc));
  return true;
}

// Stop counts are 16-bit in the record; a list that cannot be one, or whose
// stops could not lie in the rest of the file, is not read.
template <typename Stop>
Stop* AllocateStops(PsdDocument* doc, uint32_t count) {
  // A stop takes more than one byte in the file, so a count above the bytes left cannot be true.
  // The first limit keeps the int16_t count fields from overflowing.
  if (count > uint32_t(INT16_MAX) || int64_t(count) > PsdRemaining(doc))
    return nullptr;
  Stop* stops = static_cast<Stop*>(PsdMalloc(int64_t(count) * int64_t(sizeof(Stop))));
  // Zeroed so that stops never reached after a failure hold zeros, not stray memory.
  if (stops)
    memset(stops, 0, size_t(count) * sizeof(Stop));
  return stops;
}

bool ReadColorStops(PsdDocument* doc, PsdGradient* g) {
  const uint32_t count = PsdReadU32(doc);
  PsdColorStop* stops = AllocateStops<PsdColorStop>(doc, count);
  if (!stops)
    return false;
  // The old array is freed only once the new one exists. The gradient owns the new array before
  // any stop is read, so a failure inside the loop leaks nothing.
  PsdFree(g->colorStops);
  g->colorStops = stops;
  g->colorStopCount = int16_t(count);
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadColorStop(doc, &stops[i]))
      return false;
  return true;
}

bool ReadTransparencyStops(PsdDocument* doc, PsdGradient* g) {
  const uint32_t count = PsdReadU32(doc);
  PsdTransparencyStop* stops = AllocateStops<PsdTransparencyStop>(doc, count);
  if (!stops)
    return false;
  // Same order as in ReadColorStops: allocate, free the old array, hand over the new one, then
  // read.
  PsdFree(g->transparencyStops);
  g->transparencyStops = stops;
  g->transparencyStopCount = int16_t(count);
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadTransparencyStop(doc, &stops[i]))
      return false;
  return true;
}

}  // namespace

void PsdSkipUnicodeString(PsdDocument* doc) {
  // The count is in two-byte units: 3 units make 6 bytes after the length word.
  SkipBytes(doc, 2 * int64_t(PsdReadU32(doc)));
}

void PsdSkipClassId(PsdDocument* doc) {
  const uint32_t length = PsdReadU32(doc);
  // Zero length means a four-byte id, not an empty one.
  SkipBytes(doc, length ? length : 4);
}

// The result is dropped here and in the wrappers below, so a caller is not told when a skip
// stopped early.
void PsdSkipReference(PsdDocument* doc) {
  SkipReference(doc);
}

void PsdSkipDescriptor(PsdDocument* doc, int depth) {
  SkipDescriptor(doc, depth);
}

void PsdSkipList(PsdDocument* doc, int depth) {
  SkipList(doc, depth);
}

void PsdSkipItem(uint32_t typeKey, PsdDocument* doc, int depth) {
  // The one route that accepts "tdta"; inside a descriptor or list the same type stops the skip.
  SkipValue(typeKey, doc, depth, true);
}

// Starts after the "Objc" type word, which the caller has consumed. The three channels must come
// in the order of kKeys, and *color is written only when all were read.
PsdStatus PsdReadRgbColor(PsdDocument* doc, uint32_t* color) {
  PsdSkipUnicodeString(doc);
  if (!Expect(doc, 0) || !Expect(doc, PsdKey("RGBC")) || !Expect(doc, 3))
    return kPsdInvalid;
  static const uint32_t kKeys[3] = {PsdKey("Rd  "), PsdKey("Grn "), PsdKey("Bl  ")};
  int channel[3];
  for (int i = 0; i < 3; ++i) {
    if (!ExpectItem(doc, kKeys[i], PsdKey("doub")))
      return kPsdInvalid;
    // The mask wraps out-of-range values: 255.9 gives 255, 256 gives 0.
    channel[i] = int(Truncate(PsdReadDouble(doc)) & 0xFF);
  }
  *color = PsdRgbToOpaqueArgb(channel[0], channel[1], channel[2]);
  return kPsdOk;
}

// The gradient type and the error share one return value, so callers must compare with kPsdInvalid
// before using it.
int32_t PsdReadGradientType(PsdDocument* doc) {
  if (PsdReadU32(doc) != 0)
    return kPsdInvalid;
  switch (PsdReadU32(doc)) {
    case PsdKey("Lnr "):
      return kPsdGradientLinear;
    case PsdKey("Rdl "):
      return kPsdGradientRadial;
    case PsdKey("Angl"):
      return kPsdGradientAngle;
    case PsdKey("Rflc"):
      return kPsdGradientReflected;
    case PsdKey("Dmnd"):
      return kPsdGradientDiamond;
    default:
      return kPsdInvalid;
  }
}

// The record's pointers must be null or PsdMalloc blocks on entry, because a name or stop list
// that is read frees the one before it.
void PsdReadGradient(PsdGradient* g, PsdDocument* doc) {
  PsdSkipUnicodeString(doc);
  if (!Expect(doc, 0) || !Expect(doc, PsdKey("Grdn")))
    return;
  const uint32_t count = PsdReadU32(doc);
  // Items may come in any order here, unlike the fields inside a stop.
  for (uint32_t i = 0; i < count; ++i) {
    if (AtEnd(doc) || !Expect(doc, 0))
      return;
    const uint32_t key = PsdReadU32(doc);
    const uint32_t type = PsdReadU32(doc);
    switch (key) {
      case PsdKey("Nm  "):
        if (type != PsdKey("TEXT") || !ReadUnicodeText(doc, &g->nameLength, &g->name))
          return;
        break;
      // Only the "CstS" form is read further; another form ends the gradient at this point.
      case PsdKey("GrdF"):
        if (type != PsdKey("enum") || !Expect(doc, 0) || !Expect(doc, PsdKey("GrdF")) ||
            !Expect(doc, 0) || !Expect(doc, PsdKey("CstS")))
          return;
        break;
      case PsdKey("Intr"):
        if (type != PsdKey("doub"))
          return;
        g->smoothness = int32_t(Truncate(PsdReadDouble(doc)));
        break;
      case PsdKey("Clrs"):
        if (type != PsdKey("VlLs") || !ReadColorStops(doc, g))
          return;
        break;
      case PsdKey("Trns"):
        if (type != PsdKey("VlLs") || !ReadTransparencyStops(doc, g))
          return;
        break;
      // An unknown key ends the reading instead of being skipped, so items after it are not seen.
      default:
        return;
    }
  }
}

void PsdReadPatternRef(PsdPatternRef* ref, PsdDocument* doc) {
  PsdSkipUnicodeString(doc);
  if (!Expect(doc, 0) || !Expect(doc, PsdKey("Ptrn")))
    return;
  const uint32_t count = PsdReadU32(doc);
  for (uint32_t i = 0; i < count; ++i) {
    if (AtEnd(doc) || !Expect(doc, 0))
      return;
    const uint32_t key = PsdReadU32(doc);
    // Both known items are text, so one type test serves them.
    if (PsdReadU32(doc) != PsdKey("TEXT"))
      return;
    if (key == PsdKey("Idnt")) {
      // Units beyond the identifier buffer are passed over; it stays terminated.
      const uint32_t units = PsdReadU32(doc);
      const uint32_t kept = units < sizeof ref->id - 1 ? units : uint32_t(sizeof ref->id - 1);
      memset(ref->id, 0, sizeof ref->id);
      // Only the low byte of each unit is kept, so characters above 0xFF are not preserved.
      for (uint32_t u = 0; u < kept; ++u)
        ref->id[u] = char(PsdReadU16(doc) & 0xFF);
      // Brings the position to the end of the string. Of 300 units 255 are kept, and the other 45
      // take 90 bytes.
      SkipBytes(doc, 2 * (int64_t(units) - kept));
    } else if (key == PsdKey("Nm  ")) {
      if (!ReadUnicodeText(doc, &ref->nameLength, &ref->name))
        return;
    } else {
      return;
    }
  }
}

void PsdFreeGradient(PsdGradient* gradient) {
  PsdFree(gradient->name);
  // Pointers are cleared but the stop counts are not, so the counts must not be used to walk the
  // arrays afterwards. The record itself is not freed.
  gradient->name = nullptr;
  PsdFree(gradient->colorStops);
  gradient->colorStops = nullptr;
  PsdFree(gradient->transparencyStops);
  gradient->transparencyStops = nullptr;
}

// Only the name is allocated; the id lies inside the record.
void PsdFreePatternRef(PsdPatternRef* ref) {
  PsdFree(ref->name);
  ref->name = nullptr;
}
