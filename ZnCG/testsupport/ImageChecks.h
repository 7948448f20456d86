#pragma once

// Checks of pictures shared by the engine's tests.

#include <QImage>
#include <QRect>

namespace ZnCGTest {

// The bounding box of the pixels that are not fully transparent.
inline QRect inkBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) > 0)
        bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

}  // namespace ZnCGTest
