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

// Runs of ink with clear pixels between them: the lines of a text drawn
// across (runs of rows), the columns of one in columns (runs of columns).
inline int inkRuns(const QImage& image, bool columns) {
  const int along = columns ? image.width() : image.height();
  const int across = columns ? image.height() : image.width();
  int runs = 0;
  bool inRun = false;
  for (int i = 0; i < along; ++i) {
    bool ink = false;
    for (int j = 0; j < across && !ink; ++j)
      ink = qAlpha(columns ? image.pixel(i, j) : image.pixel(j, i)) > 0;
    runs += ink && !inRun ? 1 : 0;
    inRun = ink;
  }
  return runs;
}

}  // namespace ZnCGTest
