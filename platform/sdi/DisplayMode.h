#pragma once

#include "OutputCard.h"

#include <QSize>
#include <QString>

namespace ZnSdi {

// A video mode a card can be driven in.
struct DisplayModeInfo {
  FourCC code;
  int width;
  int height;
  int framesPerSecond;  // frames, not fields: 25 for the 50i modes
};

// The modes this layer knows; null for any other code.
const DisplayModeInfo* FindDisplayMode(FourCC code);
// "Hp25" for 'Hp25'; the code in hexadecimal when it holds other bytes.
QString FourCCName(FourCC code);
// The code of a four-character name; 0 for any other text.
FourCC FourCCFromName(const QString& name);

}  // namespace ZnSdi
