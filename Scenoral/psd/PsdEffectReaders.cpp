// Readers of the object-based layer effects: one descriptor per effect, and
// the shared readers of blend modes, techniques, points and contours.
#include "psd/PsdEffectShared.h"

#include <cmath>
#include <cstring>

using namespace psdfx;

namespace {

// Sizes the point arrays of PsdReadContour, which refuses a larger count before it fills them.
constexpr int kMaxContourPoints = 256;

// Which keys an effect reader passes over instead of refusing.
struct Unknown {
  // An unknown item of a permitted kind is skipped by its type; one of the other kind makes the
  // whole effect kPsdInvalid.
  bool skipCodes;
  bool skipTexts;
};

// Walks a descriptor and offers each item's key and type to the handler, with the stream standing
// at the value. A handler must either consume the value or return kNotMine without having read any
// of it, because PsdSkipItem then starts from the same place. Any other status ends the walk and
// is returned.
template <typename Handler>
PsdStatus ReadItems(PsdDocument* doc, Unknown unknown, Handler handle) {
  SkipDescriptorClass(doc);
  const uint32_t count = PsdReadU32(doc);
  for (uint32_t i = 0; i < count; ++i) {
    // Stops a count from the file that promises more items than there is data.
    if (PsdRemaining(doc) <= 0)
      return kPsdInvalid;
    Key key;
    ReadKey(doc, &key);
    const uint32_t type = PsdReadU32(doc);
    const int status = handle(key, type);
    if (status == kNotMine) {
      // With {false, true}, as the drop shadow passes, an unknown text key is skipped while an
      // unknown four-letter key is refused.
      if (!(key.isText ? unknown.skipTexts : unknown.skipCodes))
        return kPsdInvalid;
      PsdSkipItem(type, doc);
    } else if (status != kPsdOk) {
      return status;
    }
  }
  return kPsdOk;
}

// Reads a colour object into the colour and its native copy.
int Colour(PsdDocument* doc, uint32_t type, uint32_t* color, uint32_t* native) {
  if (type != PsdKey("Objc"))
    return kPsdInvalid;
  PsdReadRgbColor(doc, color);
  // Satin and stroke keep no native copy and pass null.
  if (native)
    *native = *color;
  return kPsdOk;
}

int Gradient(PsdDocument* doc, uint32_t type, PsdGradient* gradient) {
  if (type != PsdKey("Objc"))
    return kPsdInvalid;
  // The old gradient is released first, so a key that occurs twice replaces it instead of leaking
  // it. The struct must therefore hold a gradient that can be freed before the reader is called.
  PsdFreeGradient(gradient);
  PsdReadGradient(gradient, doc);
  return kPsdOk;
}

int PatternRef(PsdDocument* doc, uint32_t type, PsdPatternRef* ref) {
  if (type != PsdKey("Objc"))
    return kPsdInvalid;
  // Released before reading for the same reason as in Gradient.
  PsdFreePatternRef(ref);
  PsdReadPatternRef(ref, doc);
  return kPsdOk;
}

// The contour must have 256 entries, one for each input level, since PsdBuildContour fills it up
// to index 255.
int Contour(PsdDocument* doc, uint32_t type, uint8_t* contour) {
  if (type != PsdKey("Objc"))
    return kPsdInvalid;
  PsdReadContour(contour, doc);
  return kPsdOk;
}

int Point(PsdDocument* doc, uint32_t type, int32_t* x, int32_t* y) {
  if (type != PsdKey("Objc"))
    return kPsdInvalid;
  PsdReadPoint(doc, x, y);
  return kPsdOk;
}

// Like Point, but the result also goes through HoldOffset. Phases are read with Point alone.
int Offset(PsdDocument* doc, uint32_t type, int32_t* x, int32_t* y) {
  const int status = Point(doc, type, x, y);
  HoldOffset(x, y);
  return status;
}

int BlendMode(PsdDocument* doc, uint32_t type, int32_t* mode) {
  if (!EnumType(doc, type, PsdKey("BlnM")))
    return kPsdInvalid;
  *mode = PsdReadBlendModeEnum(doc);
  return kPsdOk;
}

// The enumeration's name is a parameter because the glows store their technique under BETE and the
// bevel under bvlT.
int Technique(PsdDocument* doc, uint32_t type, uint32_t enumType, int32_t* technique) {
  if (!EnumType(doc, type, enumType))
    return kPsdInvalid;
  *technique = PsdReadBevelTechnique(doc);
  return kPsdOk;
}

// An enumeration whose value is read as a key and mapped by the table.
struct Mapping {
  // A value of exactly four characters is compared as a four-letter key, any other length as text.
  // Short codes must keep their trailing spaces, as in "In  ", or they would be looked for as
  // text.
  const char* value;
  int32_t result;
};

// The table's length is deduced from the array, so an entry added to a table is searched without
// further changes. If no entry matches, out keeps its value and kPsdInvalid ends the effect's
// reading.
template <size_t N>
int MappedEnum(PsdDocument* doc, uint32_t type, uint32_t enumType, const Mapping (&map)[N],
               int32_t* out) {
  if (!EnumType(doc, type, enumType))
    return kPsdInvalid;
  Key value;
  ReadKey(doc, &value);
  for (const Mapping& m : map) {
    // "Embs" has four characters and is compared by id; "strokeEmboss" has twelve and is compared
    // as text.
    const bool text = strlen(m.value) != 4;
    if (text ? (value.isText && strcmp(value.text, m.value) == 0)
             : (!value.isText && value.id == CodeOf(m.value))) {
      *out = m.result;
      return kPsdOk;
    }
  }
  return kPsdInvalid;
}

// Keys the drop shadow and the inner shadow share.
int ShadowItem(PsdDocument* doc, PsdShadowEffect* e, uint32_t id, uint32_t type) {
  switch (id) {
    case PsdKey("enab"):
      return Bool(doc, type, &e->enabled);
    case PsdKey("Md  "):
      return BlendMode(doc, type, &e->blendMode);
    case PsdKey("Clr "):
      return Colour(doc, type, &e->color, &e->nativeColor);
    case PsdKey("Opct"):
      return Opacity(doc, type, &e->opacity);
    case PsdKey("uglg"):
      return Bool(doc, type, &e->useGlobalAngle);
    case PsdKey("lagl"):
      return Angle(doc, type, &e->angle);
    case PsdKey("Dstn"):
      return Unit(doc, type, PsdKey("#Pxl"), &e->distance);
    case PsdKey("Ckmt"):
      return Unit(doc, type, PsdKey("#Pxl"), &e->intensity);
    case PsdKey("blur"):
      return Unit(doc, type, PsdKey("#Pxl"), &e->blur);
    case PsdKey("Nose"):
      return Unit(doc, type, PsdKey("#Prc"), &e->noise);
    case PsdKey("AntA"):
      return Bool(doc, type, &e->antiAliased);
    case PsdKey("TrnS"):
      return Contour(doc, type, e->contour);
    default:
      return kNotMine;
  }
}

// Keys the outer glow and the inner glow share.
template <typename Glow>
int GlowItem(PsdDocument* doc, Glow* e, uint32_t id, uint32_t type) {
  switch (id) {
    case PsdKey("enab"):
      return Bool(doc, type, &e->enabled);
    case PsdKey("Md  "):
      return BlendMode(doc, type, &e->blendMode);
    case PsdKey("Clr "):
      // The glow uses either a colour or a gradient. If a descriptor holds both, the one that
      // comes last decides.
      e->useGradient = 0;
      return Colour(doc, type, &e->color, &e->nativeColor);
    case PsdKey("Grad"):
      e->useGradient = 1;
      return Gradient(doc, type, &e->gradient);
    case PsdKey("Opct"):
      return Opacity(doc, type, &e->opacity);
    case PsdKey("GlwT"):
      return Technique(doc, type, PsdKey("BETE"), &e->technique);
    case PsdKey("Ckmt"):
      return Unit(doc, type, PsdKey("#Pxl"), &e->intensity);
    case PsdKey("blur"):
      return Unit(doc, type, PsdKey("#Pxl"), &e->blur);
    case PsdKey("Nose"):
      return Unit(doc, type, PsdKey("#Prc"), &e->noise);
    case PsdKey("ShdN"):
      return Unit(doc, type, PsdKey("#Prc"), &e->jitter);
    case PsdKey("AntA"):
      return Bool(doc, type, &e->antiAliased);
    case PsdKey("TrnS"):
      return Contour(doc, type, e->contour);
    case PsdKey("Inpr"):
      return Unit(doc, type, PsdKey("#Prc"), &e->range);
    default:
      return kNotMine;
  }
}

// Reads one point of a contour curve. The outputs are cleared before the items are read, so a
// missing coordinate counts as 0 and a missing Cnty as no corner.
PsdStatus ReadContourPoint(PsdDocument* doc, uint8_t* input, uint8_t* output, uint8_t* corner) {
  if (PsdReadU32(doc) != PsdKey("Objc"))
    return kPsdInvalid;
  PsdSkipUnicodeString(doc);
  if (PsdReadU32(doc) != 0 || PsdReadU32(doc) != PsdKey("CrPt"))
    return kPsdInvalid;
  *input = *output = *corner = 0;
  const uint32_t items = PsdReadU32(doc);
  for (uint32_t i = 0; i < items; ++i) {
    // The zero in front of each key is the length that marks a four-letter key; a key in text form
    // is refused.
    if (PsdRemaining(doc) <= 0 || PsdReadU32(doc) != 0)
      return kPsdInvalid;
    const uint32_t key = PsdReadU32(doc);
    const uint32_t type = PsdReadU32(doc);
    // Numbers are accepted only as plain doubles, without a unit. Cnty is stored inverted: a byte
    // of 1 gives corner 0 and a byte of 0 gives corner 1.
    if (key == PsdKey("Hrzn") && type == PsdKey("doub"))
      *input = uint8_t(PsdClampToI32(PsdReadDouble(doc)));
    else if (key == PsdKey("Vrtc") && type == PsdKey("doub"))
      *output = uint8_t(PsdClampToI32(PsdReadDouble(doc)));
    else if (key == PsdKey("Cnty") && type == PsdKey("bool"))
      *corner = uint8_t(1 - PsdReadU8(doc));
    else
      return kPsdInvalid;
  }
  return kPsdOk;
}

}  // namespace

// Reads the value of a BlnM enumeration, after its type and name have been taken by the caller,
// and maps it to the mode numbers 0 to 22.
int32_t PsdReadBlendModeEnum(PsdDocument* doc) {
  // The order of the entries does not matter, since the match is exact. "H   " needs its three
  // spaces to count as a four-letter key.
  static const Mapping kModes[] = {
      {"linearBurn", 5}, {"linearDodge", 9}, {"vividLight", 13}, {"linearLight", 14},
      {"pinLight", 15},  {"hardMix", 16},    {"Nrml", 0},        {"Dslv", 1},
      {"Drkn", 2},       {"Mltp", 3},        {"CBrn", 4},        {"Lghn", 6},
      {"Scrn", 7},       {"CDdg", 8},        {"Ovrl", 10},       {"SftL", 11},
      {"HrdL", 12},      {"Dfrn", 17},       {"Xclu", 18},       {"H   ", 19},
      {"Strt", 20},      {"Clr ", 21},       {"Lmns", 22}};
  Key value;
  ReadKey(doc, &value);
  for (const Mapping& m : kModes) {
    const bool text = strlen(m.value) != 4;
    if (text ? (value.isText && strcmp(value.text, m.value) == 0)
             : (!value.isText && value.id == CodeOf(m.value)))
      return m.result;
  }
  return kPsdInvalid;
}

// Reads the key by hand instead of through ReadKey: a length of 0 means that a four-letter id
// follows, and any other length is that of a text.
int32_t PsdReadBevelTechnique(PsdDocument* doc) {
  const uint32_t length = PsdReadU32(doc);
  if (length != 0) {
    // A technique in text form counts as the first; its text is passed over.
    PsdSkipTo(doc, doc->consumed + length);
    return 0;
  }
  switch (PsdReadU32(doc)) {
    case PsdKey("SfBL"):
      return 0;
    case PsdKey("PrBL"):
      return 1;
    case PsdKey("Slmt"):
      return 2;
    default:
      return kPsdInvalid;
  }
}

// Reads a Pnt object into x and y. A coordinate that is missing leaves its output unchanged, and
// one read before a bad item stays written.
PsdStatus PsdReadPoint(PsdDocument* doc, int32_t* x, int32_t* y) {
  PsdSkipUnicodeString(doc);
  if (PsdReadU32(doc) != 0 || PsdReadU32(doc) != PsdKey("Pnt "))
    return kPsdInvalid;
  const uint32_t items = PsdReadU32(doc);
  for (uint32_t i = 0; i < items; ++i) {
    if (PsdRemaining(doc) <= 0 || PsdReadU32(doc) != 0)
      return kPsdInvalid;
    const uint32_t key = PsdReadU32(doc);
    // The key is checked before the type is read, so anything but the two coordinates ends the
    // reading.
    if (key != PsdKey("Hrzn") && key != PsdKey("Vrtc"))
      return kPsdInvalid;
    const uint32_t type = PsdReadU32(doc);
    // Percent values carry a unit word in front of the number and plain doubles do not. Consuming
    // that word here lets both forms share the read below.
    if (type == PsdKey("UntF")) {
      if (PsdReadU32(doc) != PsdKey("#Prc"))
        return kPsdInvalid;
    } else if (type != PsdKey("doub")) {
      return kPsdInvalid;
    }
    const int32_t v = PsdClampToI32(PsdReadDouble(doc));
    *(key == PsdKey("Hrzn") ? x : y) = v;
  }
  return kPsdOk;
}

// Reads a ShpC object: an optional name, then the list of curve points. The points are gathered
// first and the table is built only when all of them are good, so on an error the contour keeps
// its earlier curve.
PsdStatus PsdReadContour(uint8_t* contour, PsdDocument* doc) {
  PsdSkipUnicodeString(doc);
  if (PsdReadU32(doc) != 0 || PsdReadU32(doc) != PsdKey("ShpC"))
    return kPsdInvalid;
  const uint32_t items = PsdReadU32(doc);
  // Two items mean that the name stands before the curve; otherwise the curve is expected at once.
  if (items == 2) {
    if (PsdReadU32(doc) != 0 || PsdReadU32(doc) != PsdKey("Nm  ") ||
        PsdReadU32(doc) != PsdKey("TEXT"))
      return kPsdInvalid;
    PsdSkipTo(doc, doc->consumed + 2 * int64_t(PsdReadU32(doc)));
  }
  if (PsdReadU32(doc) != 0 || PsdReadU32(doc) != PsdKey("Crv ") ||
      PsdReadU32(doc) != PsdKey("VlLs"))
    return kPsdInvalid;
  const uint32_t count = PsdReadU32(doc);
  // The table has room for one point per level.
  if (count > kMaxContourPoints)
    return kPsdInvalid;
  uint8_t inputs[kMaxContourPoints], outputs[kMaxContourPoints], corners[kMaxContourPoints];
  for (uint32_t i = 0; i < count; ++i) {
    const PsdStatus status = ReadContourPoint(doc, &inputs[i], &outputs[i], &corners[i]);
    if (status != kPsdOk)
      return status;
  }
  PsdBuildContour(contour, int(count), inputs, outputs, corners);
  return kPsdOk;
}

// Builds the 256-entry table from the points: flat up to the first and from the last, with a curve
// segment between each pair of neighbours. Without points the table is left as it is, so the
// default contour survives an empty list.
void PsdBuildContour(uint8_t* contour, int count, const uint8_t* inputs, const uint8_t* outputs,
                     const uint8_t* corners) {
  if (count < 1)
    return;
  // With a first point of input 40 and output 10, entries 0 to 39 become 10.
  for (int i = 0; i < inputs[0]; ++i)
    contour[i] = outputs[0];
  for (int i = inputs[count - 1]; i < 256; ++i)
    contour[i] = outputs[count - 1];
  for (int i = 0; i + 1 < count; ++i) {
    // A segment runs from the second to the third index; the outer two are the neighbours given to
    // PsdCurveSegment along with them. At the ends of the list the end point stands in for the
    // missing neighbour: with three points the segments use 0, 0, 1, 2 and 0, 1, 2, 2.
    int idx[4] = {i > 0 ? i - 1 : 0, i, i + 1, i + 2 < count ? i + 2 : count - 1};
    // A corner cuts the curve off from what lies beyond it by repeating the corner itself. If the
    // middle one of three points is a corner, the segments use 0, 0, 1, 1 and 1, 1, 2, 2, so
    // neither side sees the other.
    if (corners[idx[1]])
      idx[0] = idx[1];
    if (corners[idx[2]])
      idx[3] = idx[2];
    double x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      x[k] = inputs[idx[k]];
      y[k] = outputs[idx[k]];
    }
    PsdCurveSegment(contour, x, y);
  }
  // Done last so that the table holds the exact output at each point, whatever the segments wrote
  // there. If two points share an input, the later one wins.
  for (int i = 0; i < count; ++i)
    contour[inputs[i]] = outputs[i];
}

// Sets what a descriptor may leave out. The switch, gradient and offsets are not touched and keep
// what the struct held.
void PsdGradientOverlayDefaults(PsdGradientOverlay* e) {
  e->blendMode = kPsdBlendNormal;
  e->opacity = 255;
  e->reverse = 0;
  e->gradientType = kPsdGradientLinear;
  e->alignWithLayer = 1;
  e->angle = 90;
  e->scale = 100;
}

// Satin starts as opaque black, multiplied in at about half opacity.
void PsdSatinFxDefaults(PsdSatin* e) {
  e->blendMode = kPsdBlendMultiply;
  e->color = 0xFF000000u;
  e->opacity = 128;
  e->angle = 19;
  e->distance = 11;
  e->size = 14;
  // The starting contour is the identity, so a level maps to itself until a contour is read.
  for (int i = 0; i < 256; ++i)
    e->contour[i] = uint8_t(i);
  e->antiAliased = 0;
  e->invert = 1;
}

// The pattern reference is left alone here; PatternRef releases it when a new one is read.
void PsdPatternOverlayFxDefaults(PsdPatternOverlay* e) {
  e->blendMode = kPsdBlendNormal;
  e->opacity = 255;
  e->scale = 100;
  e->alignWithLayer = 1;
}

// Position 0 and fill type 0 correspond to OutF and SClr in the tables of PsdReadStrokeFx.
// Gradient and pattern have a scale each, since either can be the fill.
void PsdStrokeFxDefaults(PsdStroke* e) {
  e->size = 3;
  e->position = 0;
  e->blendMode = kPsdBlendNormal;
  e->opacity = 255;
  e->fillType = 0;
  e->color = 0xFFFF0000u;
  e->reverse = 0;
  e->gradientType = kPsdGradientLinear;
  e->alignWithLayer = 1;
  e->angle = 90;
  e->gradientScale = 100;
  e->offsetX = e->offsetY = 0;
  e->patternScale = 100;
  e->linkWithLayer = 1;
  e->phaseX = e->phaseY = 0;
}

// Defaults come first in each effect reader, because a descriptor need not hold every key and
// fields without one would otherwise keep older values. Here text keys are all skipped and the
// rest goes to GlowItem.
PsdStatus PsdReadOuterGlowFx(PsdDocument* doc, PsdOuterGlow* e) {
  PsdOuterGlowDefaults(e);
  return ReadItems(doc, {true, true}, [&](const Key& key, uint32_t type) -> int {
    return key.isText ? kNotMine : GlowItem(doc, e, key.id, type);
  });
}

// Text keys and four-letter keys are matched apart, since a key carries only one of the two forms.
// Unknown keys of both forms are skipped.
PsdStatus PsdReadBevelEmbossFx(PsdDocument* doc, PsdBevelEmboss* e) {
  PsdBevelEmbossDefaults(e);
  // Mixes both forms of value, which MappedEnum tells apart by length.
  static const Mapping kStyles[] = {
      {"OtrB", 0}, {"InrB", 1}, {"Embs", 2}, {"PlEb", 3}, {"strokeEmboss", 4}};
  static const Mapping kDirections[] = {{"In  ", 0}, {"Out ", 1}};
  return ReadItems(doc, {true, true}, [&](const Key& key, uint32_t type) -> int {
    if (key.isText) {
      if (strcmp(key.text, "antialiasGloss") == 0)
        return Bool(doc, type, &e->glossAntiAliased);
      if (strcmp(key.text, "useShape") == 0)
        return Bool(doc, type, &e->useContour);
      if (strcmp(key.text, "useTexture") == 0)
        return Bool(doc, type, &e->useTexture);
      if (strcmp(key.text, "textureDepth") == 0)
        return Unit(doc, type, PsdKey("#Prc"), &e->textureDepth);
      if (strcmp(key.text, "phase") == 0)
        return Point(doc, type, &e->texturePhaseX, &e->texturePhaseY);
      return kNotMine;
    }
    switch (key.id) {
      case PsdKey("enab"):
        return Bool(doc, type, &e->enabled);
      case PsdKey("hglM"):
        return BlendMode(doc, type, &e->highlightBlendMode);
      case PsdKey("hglC"):
        return Colour(doc, type, &e->highlightColor, &e->highlightNativeColor);
      case PsdKey("hglO"):
        return Opacity(doc, type, &e->highlightOpacity);
      case PsdKey("sdwM"):
        return BlendMode(doc, type, &e->shadowBlendMode);
      case PsdKey("sdwC"):
        return Colour(doc, type, &e->shadowColor, &e->shadowNativeColor);
      case PsdKey("sdwO"):
        return Opacity(doc, type, &e->shadowOpacity);
      case PsdKey("bvlT"):
        return Technique(doc, type, PsdKey("bvlT"), &e->technique);
      case PsdKey("bvlS"):
        return MappedEnum(doc, type, PsdKey("BESl"), kStyles, &e->style);
      case PsdKey("bvlD"):
        return MappedEnum(doc, type, PsdKey("BESs"), kDirections, &e->direction);
      case PsdKey("uglg"):
        return Bool(doc, type, &e->useGlobalAngle);
      case PsdKey("lagl"):
        return Angle(doc, type, &e->angle);
      case PsdKey("Lald"):
        return Angle(doc, type, &e->altitude);
      case PsdKey("srgR"):
        return Unit(doc, type, PsdKey("#Prc"), &e->depth);
      case PsdKey("blur"):
        return Unit(doc, type, PsdKey("#Pxl"), &e->size);
      case PsdKey("Sftn"):
        return Unit(doc, type, PsdKey("#Pxl"), &e->soften);
      // In shadows and glows TrnS is the contour of the effect itself. For the bevel it is the
      // gloss contour, and MpgS fills the contour field instead.
      case PsdKey("TrnS"):
        return Contour(doc, type, e->glossContour);
      case PsdKey("MpgS"):
        return Contour(doc, type, e->contour);
      case PsdKey("AntA"):
        return Bool(doc, type, &e->contourAntiAliased);
      case PsdKey("Inpr"):
        return Unit(doc, type, PsdKey("#Prc"), &e->contourRange);
      case PsdKey("Ptrn"):
        return PatternRef(doc, type, &e->texture);
      // The texture's scale is held to the same limits as the scale of the pattern overlay.
      case PsdKey("Scl "):
        return HeldPercent(doc, type, kMinPatternScale, kMaxPatternScale, &e->textureScale);
      case PsdKey("InvT"):
        return Bool(doc, type, &e->textureInvert);
      case PsdKey("Algn"):
        return Bool(doc, type, &e->textureLinked);
      default:
        return kNotMine;
    }
  });
}

// The strictest setting: any key that ShadowItem does not know, in either form, makes the effect
// invalid.
PsdStatus PsdReadInnerShadowFx(PsdDocument* doc, PsdShadowEffect* e) {
  PsdInnerShadowDefaults(e);
  return ReadItems(doc, {false, false}, [&](const Key& key, uint32_t type) -> int {
    return key.isText ? kNotMine : ShadowItem(doc, e, key.id, type);
  });
}

// Unknown four-letter keys are skipped, but any text key is refused, because the handler disowns
// them all and skipTexts is false.
PsdStatus PsdReadGradientOverlayFx(PsdDocument* doc, PsdGradientOverlay* e) {
  PsdGradientOverlayDefaults(e);
  return ReadItems(doc, {true, false}, [&](const Key& key, uint32_t type) -> int {
    if (key.isText)
      return kNotMine;
    switch (key.id) {
      case PsdKey("enab"):
        return Bool(doc, type, &e->enabled);
      case PsdKey("Md  "):
        return BlendMode(doc, type, &e->blendMode);
      case PsdKey("Opct"):
        return Opacity(doc, type, &e->opacity);
      case PsdKey("Grad"):
        return Gradient(doc, type, &e->gradient);
      case PsdKey("Angl"):
        return Angle(doc, type, &e->angle);
      case PsdKey("Type"):
        // The enumeration's name has to be accepted before PsdReadGradientType can read the value
        // behind it.
        if (!EnumType(doc, type, PsdKey("GrdT")))
          return kPsdInvalid;
        e->gradientType = PsdReadGradientType(doc);
        return kPsdOk;
      case PsdKey("Rvrs"):
        return Bool(doc, type, &e->reverse);
      case PsdKey("Algn"):
        return Bool(doc, type, &e->alignWithLayer);
      case PsdKey("Scl "):
        return HeldPercent(doc, type, kMinGradientScale, kMaxGradientScale, &e->scale);
      case PsdKey("Ofst"):
        return Offset(doc, type, &e->offsetX, &e->offsetY);
      default:
        return kNotMine;
    }
  });
}

// Shares ShadowItem with the inner shadow and adds the one text key that only this effect has.
// Other text keys are skipped, other four-letter keys refused.
PsdStatus PsdReadDropShadowFx(PsdDocument* doc, PsdShadowEffect* e) {
  PsdDropShadowDefaults(e);
  return ReadItems(doc, {false, true}, [&](const Key& key, uint32_t type) -> int {
    if (key.isText)
      return strcmp(key.text, "layerConceals") == 0 ? Bool(doc, type, &e->knocksOut) : kNotMine;
    return ShadowItem(doc, e, key.id, type);
  });
}

PsdStatus PsdReadInnerGlowFx(PsdDocument* doc, PsdInnerGlow* e) {
  PsdInnerGlowDefaults(e);
  static const Mapping kSources[] = {{"SrcC", 0}, {"SrcE", 1}};
  return ReadItems(doc, {true, true}, [&](const Key& key, uint32_t type) -> int {
    if (key.isText)
      return kNotMine;
    // Has to be caught before GlowItem, which does not know this key: the item would then be
    // skipped silently and source would keep its default.
    if (key.id == PsdKey("glwS"))
      return MappedEnum(doc, type, PsdKey("IGSr"), kSources, &e->source);
    return GlowItem(doc, e, key.id, type);
  });
}

// Unknown keys of both forms are refused. Unlike in the shadows, the contour comes under MpgS, not
// TrnS.
PsdStatus PsdReadSatinFx(PsdDocument* doc, PsdSatin* e) {
  PsdSatinFxDefaults(e);
  return ReadItems(doc, {false, false}, [&](const Key& key, uint32_t type) -> int {
    if (key.isText)
      return kNotMine;
    switch (key.id) {
      case PsdKey("enab"):
        return Bool(doc, type, &e->enabled);
      case PsdKey("Md  "):
        return BlendMode(doc, type, &e->blendMode);
      case PsdKey("Clr "):
        return Colour(doc, type, &e->color, nullptr);
      case PsdKey("Opct"):
        return Opacity(doc, type, &e->opacity);
      case PsdKey("lagl"):
        return Angle(doc, type, &e->angle);
      case PsdKey("Dstn"):
        return Unit(doc, type, PsdKey("#Pxl"), &e->distance);
      case PsdKey("blur"):
        return Unit(doc, type, PsdKey("#Pxl"), &e->size);
      case PsdKey("MpgS"):
        return Contour(doc, type, e->contour);
      case PsdKey("AntA"):
        return Bool(doc, type, &e->antiAliased);
      case PsdKey("Invr"):
        return Bool(doc, type, &e->invert);
      default:
        return kNotMine;
    }
  });
}

// Unknown keys of both forms are refused, so a descriptor may hold only the four items below.
PsdStatus PsdReadColorOverlayFx(PsdDocument* doc, PsdColorOverlay* e) {
  PsdColorOverlayDefaults(e);
  return ReadItems(doc, {false, false}, [&](const Key& key, uint32_t type) -> int {
    if (key.isText)
      return kNotMine;
    switch (key.id) {
      case PsdKey("enab"):
        return Bool(doc, type, &e->enabled);
      case PsdKey("Md  "):
        return BlendMode(doc, type, &e->blendMode);
      case PsdKey("Clr "):
        return Colour(doc, type, &e->color, &e->nativeColor);
      case PsdKey("Opct"):
        return Opacity(doc, type, &e->opacity);
      default:
        return kNotMine;
    }
  });
}

// Unknown text keys are skipped and unknown four-letter keys refused.
PsdStatus PsdReadPatternOverlayFx(PsdDocument* doc, PsdPatternOverlay* e) {
  PsdPatternOverlayFxDefaults(e);
  return ReadItems(doc, {false, true}, [&](const Key& key, uint32_t type) -> int {
    if (key.isText) {
      if (strcmp(key.text, "phase") != 0)
        return kNotMine;
      // Point has to consume the value so that the next key is found; the coordinates it gives are
      // not kept.
      const int status = Point(doc, type, &e->phaseX, &e->phaseY);
      e->phaseX = e->phaseY = 0;
      return status;
    }
    switch (key.id) {
      case PsdKey("enab"):
        return Bool(doc, type, &e->enabled);
      case PsdKey("Md  "):
        return BlendMode(doc, type, &e->blendMode);
      case PsdKey("Opct"):
        return Opacity(doc, type, &e->opacity);
      case PsdKey("Ptrn"):
        return PatternRef(doc, type, &e->pattern);
      case PsdKey("Scl "):
        return HeldPercent(doc, type, kMinPatternScale, kMaxPatternScale, &e->scale);
      case PsdKey("Algn"):
        return Bool(doc, type, &e->alignWithLayer);
      default:
        return kNotMine;
    }
  });
}

// Combines the settings of three kinds of fill in one descriptor. Colour, gradient and pattern are
// each stored when present, and fillType tells which one applies. Unknown keys of both forms are
// refused.
PsdStatus PsdReadStrokeFx(PsdDocument* doc, PsdStroke* e) {
  PsdStrokeFxDefaults(e);
  static const Mapping kPositions[] = {{"OutF", 0}, {"InsF", 1}, {"CtrF", 2}};
  // GrFl is a fill value here, whereas ReadEffect knows the same code as the key of the gradient
  // overlay.
  static const Mapping kFills[] = {{"SClr", 0}, {"GrFl", 1}, {"Ptrn", 2}};
  return ReadItems(doc, {false, false}, [&](const Key& key, uint32_t type) -> int {
    if (key.isText) {
      if (strcmp(key.text, "phase") != 0)
        return kNotMine;
      const int status = Point(doc, type, &e->phaseX, &e->phaseY);
      e->phaseX = e->phaseY = 0;
      return status;
    }
    switch (key.id) {
      case PsdKey("enab"):
        return Bool(doc, type, &e->enabled);
      case PsdKey("Styl"):
        return MappedEnum(doc, type, PsdKey("FStl"), kPositions, &e->position);
      case PsdKey("PntT"):
        return MappedEnum(doc, type, PsdKey("FrFl"), kFills, &e->fillType);
      case PsdKey("Md  "):
        return BlendMode(doc, type, &e->blendMode);
      case PsdKey("Opct"):
        return Opacity(doc, type, &e->opacity);
      case PsdKey("Sz  "):
        return Unit(doc, type, PsdKey("#Pxl"), &e->size);
      case PsdKey("Clr "):
        return Colour(doc, type, &e->color, nullptr);
      case PsdKey("Grad"):
        return Gradient(doc, type, &e->gradient);
      case PsdKey("Angl"):
        return Angle(doc, type, &e->angle);
      case PsdKey("Type"):
        if (!EnumType(doc, type, PsdKey("GrdT")))
          return kPsdInvalid;
        e->gradientType = PsdReadGradientType(doc);
        return kPsdOk;
      case PsdKey("Rvrs"):
        return Bool(doc, type, &e->reverse);
      case PsdKey("Scl "): {
        // One key serves two fields, so the fill type read so far decides where the scale goes and
        // PntT has to come before it. After a PntT of Ptrn, fillType is 2 and the value goes to
        // patternScale. With fill type 0 it is consumed and dropped.
        int32_t scale = 0;
        const int status = Unit(doc, type, PsdKey("#Prc"), &scale);
        if (status == kPsdOk && e->fillType == 1)
          e->gradientScale = HeldTo(scale, kMinGradientScale, kMaxGradientScale);
        else if (status == kPsdOk && e->fillType == 2)
          e->patternScale = HeldTo(scale, kMinPatternScale, kMaxPatternScale);
        return status;
      }
      case PsdKey("Algn"):
        return Bool(doc, type, &e->alignWithLayer);
      case PsdKey("Ofst"):
        return Offset(doc, type, &e->offsetX, &e->offsetY);
      case PsdKey("Ptrn"):
        return PatternRef(doc, type, &e->pattern);
      case PsdKey("Lnkd"):
        return Bool(doc, type, &e->linkWithLayer);
      default:
        return kNotMine;
    }
  });
}
