// Type tool blocks.
#include "psd/PsdInfoBlocks.h"

using namespace psdinfo;

namespace {

// Reads the two kinds of type tool block from the document's current position into records that
// are first appended to the layer. The newer block is a descriptor whose items are picked by key,
// while the older one is a fixed sequence of fields. Versions that do not match end the read with
// kPsdInvalid. Counts are stored after their array has been allocated, so a read that fails at an
// allocation does not leave a count without its array.
constexpr int kTextVersion = 50;
constexpr int kStringKeyBuffer = 256;

// Keeps the transform, the text and the text index. Other items are still read past, since the
// next key starts where the previous value ends.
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
  // The count comes from the file, so the end test stops a huge one once the data runs out.
  for (uint32_t i = 0; i < count && !AtEnd(doc); ++i) {
    const uint32_t keyLength = PsdReadU32(doc);
    // The zero fill ends the key for strcmp, as at most 255 of the 256 bytes are written.
    char key[kStringKeyBuffer] = {0};
    uint32_t id = 0;
    if (keyLength) {
      // A key longer than the buffer keeps its first 255 bytes.
      const uint32_t kept = keyLength < kStringKeyBuffer ? keyLength : kStringKeyBuffer - 1;
      PsdRead(doc, key, int32_t(kept));
      // For a key of 300 bytes, 255 are kept and 45 skipped here; otherwise the type would be read
      // from the key's tail.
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
      // A repeated text item replaces the earlier one. Pointer and length are cleared first, so a
      // failed allocation leaves no stale text.
      PsdFree(r->text);
      r->text = nullptr;
      r->textLength = 0;
      // The byte count is worked out in 64 bits: 0x80000000 units give 4294967296 bytes, where 32
      // bits would give 0.
      if ((status = AllocateArray(doc, units, 2 * int64_t(units), &r->text)) != kPsdOk)
        return status;
      PsdRead(doc, r->text, int32_t(2 * units));
      r->textLength = units;
    } else if (!keyLength && (id == PsdKey("AntA") || id == PsdKey("Ornt"))) {
      if (type != PsdKey("enum"))
        return kPsdInvalid;
      // An enum value is two keys, its type and its choice, and neither is kept.
      PsdSkipClassId(doc);
      PsdSkipClassId(doc);
    } else {
      PsdSkipItem(type, doc);
    }
  }
  return kPsdOk;
}

// A one-byte length allows up to 255 characters, which fits the 256-byte name fields. No
// terminator is written, so the byte after the text keeps what it held.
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
  // A negative count is treated as an empty list for allocation and looping.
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
  // A style takes 27 bytes in the file: two 2-byte marks, five 4-byte numbers and three single
  // bytes, one of them skipped.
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
    // Without this skip the rotate flag would be read from the byte before it.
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
  // A line takes 12 bytes in the file: one 4-byte count and four 2-byte fields.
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

}  // namespace

PsdStatus PsdReadTypeToolBlock(PsdDocument* doc, PsdLayerRecord* layer) {
  return ReadTypeTool(doc, layer);
}

PsdStatus PsdReadTypeToolOldBlock(PsdDocument* doc, PsdLayerRecord* layer) {
  return ReadTypeToolOld(doc, layer);
}
