/*
 * Looks up video modes by four-character code and converts such codes to and from text. The first
 * character sits in the highest byte, so both conversions work from the top byte down.
 */
#include "DisplayMode.h"

namespace ZnSdi {

namespace {

const DisplayModeInfo kModes[] = {
    {MakeFourCC("Hp25"), 1920, 1080, 25}, {MakeFourCC("Hi50"), 1920, 1080, 25},
    {MakeFourCC("Hp50"), 1920, 1080, 50}, {MakeFourCC("Hp60"), 1920, 1080, 60},
    {MakeFourCC("hp50"), 1280, 720, 50},  {MakeFourCC("hp60"), 1280, 720, 60},
    {MakeFourCC("pal "), 720, 576, 25},   {MakeFourCC("palp"), 720, 576, 50},
    {MakeFourCC("4k25"), 3840, 2160, 25}, {MakeFourCC("4k50"), 3840, 2160, 50},
    {MakeFourCC("4k60"), 3840, 2160, 60},
};

}  // namespace

const DisplayModeInfo* FindDisplayMode(FourCC code) {
  for (const DisplayModeInfo& mode : kModes) {
    if (mode.code == code)
      return &mode;
  }
  return nullptr;
}

QString FourCCName(FourCC code) {
  QString name;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // A char may be signed: bytes from 0x80 up are then negative and fail the first test,
    // otherwise the second.
    const char c = char((code >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E)
      return QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0'));
    name += QLatin1Char(c);
  }
  return name;
}

FourCC FourCCFromName(const QString& name) {
  if (name.size() != 4)
    return 0;
  FourCC code = 0;
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E)
      return 0;
    // Moves the earlier characters up one byte: "Hp25" becomes 0x48703235.
    code = (code << 8) | FourCC(c.unicode());
  }
  return code;
}

}  // namespace ZnSdi
