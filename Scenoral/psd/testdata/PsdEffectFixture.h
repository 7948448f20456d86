// Writes object-based layer-effect descriptors from the public format for
// the effect readers' tests and the fuzz corpus.
#pragma once

#include <QByteArray>
#include <QVector>

#include <cstring>

#include "psd/testdata/PsdFixtureWriter.h"

namespace PsdEffectFixture {

using namespace PsdFixture;

// A key: a four-character code, or text of any other length.
inline void KeyOf(QByteArray& b, const char* key) {
  const int n = int(strlen(key));
  // A zero length announces a four-byte code, so "Grdn" becomes four zero bytes and the code,
  // while "masterFXSwitch" becomes 14 and its text.
  if (n == 4) {
    U32(b, 0);
    Key(b, key);
  } else {
    U32(b, n);
    b.append(key, n);
  }
}

// The value must already be encoded to suit the type, as nothing here checks that they agree.
inline QByteArray Item(const char* key, const char* type, const QByteArray& value) {
  QByteArray b;
  KeyOf(b, key);
  Key(b, type);
  b.append(value);
  return b;
}

// The item count is taken from the list, so each entry has to be exactly one complete item.
inline QByteArray Descriptor(const char* cls, const QVector<QByteArray>& items) {
  QByteArray b;
  // An empty name still takes four bytes, its zero length.
  UnicodeString(b, QString());
  KeyOf(b, cls);
  U32(b, items.size());
  for (const QByteArray& item : items)
    b.append(item);
  return b;
}

// The unit is written as exactly four bytes ahead of the number; "#Prc" marks a percentage.
inline QByteArray UnitItem(const char* key, const char* unit, double v) {
  QByteArray value;
  Key(value, unit);
  F64(value, v);
  return Item(key, "UntF", value);
}

inline QByteArray BoolItem(const char* key, bool v) {
  QByteArray value;
  U8(value, v ? 1 : 0);
  return Item(key, "bool", value);
}

// Type and value both go through KeyOf, so either may be longer than four characters.
inline QByteArray EnumItem(const char* key, const char* type, const char* v) {
  QByteArray value;
  KeyOf(value, type);
  KeyOf(value, v);
  return Item(key, "enum", value);
}

// Only the low 32 bits are written, so -1 becomes FFFFFFFF.
inline QByteArray LongItem(const char* key, qint64 v) {
  QByteArray value;
  U32(value, v);
  return Item(key, "long", value);
}

inline QByteArray DoubleItem(const char* key, double v) {
  QByteArray value;
  F64(value, v);
  return Item(key, "doub", value);
}

// The integers are stored as doubles, which is how an RGB colour object holds its components.
inline QByteArray ColourItem(const char* key, int r, int g, int b) {
  return Item(key, "Objc", RgbColorObject(r, g, b));
}

struct CurvePoint {
  int input, output;
  bool corner;
};

inline QByteArray ContourItem(const char* key, const QVector<CurvePoint>& points) {
  QByteArray list;
  // A list is a count followed by values that carry a type but no key, so each point is a bare
  // descriptor after its "Objc" tag.
  U32(list, points.size());
  for (const CurvePoint& p : points) {
    Key(list, "Objc");
    // The format stores continuity, the opposite of a corner, hence the negation.
    list.append(Descriptor("CrPt", {DoubleItem("Hrzn", p.input), DoubleItem("Vrtc", p.output),
                                    BoolItem("Cnty", !p.corner)}));
  }
  return Item(key, "Objc", Descriptor("ShpC", {Item("Crv ", "VlLs", list)}));
}

// Both coordinates are percentages, not pixels.
inline QByteArray PointItem(const char* key, double x, double y) {
  return Item(key, "Objc",
              Descriptor("Pnt ", {UnitItem("Hrzn", "#Prc", x), UnitItem("Vrtc", "#Prc", y)}));
}

// One stop feeds both gradient lists: the colour goes to one and the opacity, in percent, to the
// other.
struct Stop {
  int location;
  int r, g, b;
  int opacity;
};

// A gradient of colour stops and as many transparency stops, midpoints 50.
inline QByteArray GradientItem(const char* key, const QVector<Stop>& stops) {
  // Both lists get the same count and the same locations, so colour and transparency stops always
  // pair up.
  QByteArray colours, opacities;
  U32(colours, stops.size());
  U32(opacities, stops.size());
  for (const Stop& s : stops) {
    Key(colours, "Objc");
    colours.append(
        Descriptor("Clrt", {ColourItem("Clr ", s.r, s.g, s.b), EnumItem("Type", "Clry", "UsrS"),
                            LongItem("Lctn", s.location), LongItem("Mdpn", 50)}));
    Key(opacities, "Objc");
    opacities.append(Descriptor("TrnS", {UnitItem("Opct", "#Prc", s.opacity),
                                         LongItem("Lctn", s.location), LongItem("Mdpn", 50)}));
  }
  QByteArray name;
  UnicodeString(name, QStringLiteral("g"));
  return Item(key, "Objc",
              Descriptor("Grdn", {Item("Nm  ", "TEXT", name), EnumItem("GrdF", "GrdF", "CstS"),
                                  DoubleItem("Intr", 4096), Item("Clrs", "VlLs", colours),
                                  Item("Trns", "VlLs", opacities)}));
}

// An effect of the "lfx2" block: its key and its descriptor.
inline QByteArray Effect(const char* key, const QVector<QByteArray>& items) {
  // The key tells which effect this is; the class is the generic "null".
  return Item(key, "Objc", Descriptor("null", items));
}

// The body of an "lfx2" block: versions, then the outer descriptor whose
// scale is followed by the master switch.
inline QByteArray Lfx2(const QVector<QByteArray>& effects, bool visible = true) {
  QByteArray b;
  U32(b, 0);
  // The second word is the version of the descriptor that follows.
  U32(b, 16);
  // The scale and the switch count as items too, so two effects give a descriptor of four.
  QVector<QByteArray> items = {UnitItem("Scl ", "#Prc", 100), BoolItem("masterFXSwitch", visible)};
  items += effects;
  b.append(Descriptor("null", items));
  return b;
}

}  // namespace PsdEffectFixture
