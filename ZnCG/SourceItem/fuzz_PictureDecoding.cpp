// Pictures of projects come from anywhere. Any bytes go the way a page's
// loader takes them: the PNG band reader, a band of rows at a time to the
// last row, and Qt's reader for what the band reader does not take or finds
// damaged, then into the format a layer keeps.
#include "SourceItem/PngBandReader.h"
#include "SourceItem/ZnCGSingleImage.h"

#include <platform/testsupport/FuzzApplication.h>

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Larger pictures are refused from their headers before decoding by the
// loader; this bound is lower so that each run stays quick.
constexpr qint64 kMaxPixels = qint64(1) << 22;

bool fits(const QSize& size) {
  return !size.isEmpty() && qint64(size.width()) * size.height() <= kMaxPixels;
}

// True when the band reader took the file and read every row of it.
bool readInBands(const QByteArray& file) {
  PngBandReader reader(file);
  if (!reader.Taken() || !fits(reader.Size()))
    return false;
  const QSize size = reader.Size();
  QImage band(size.width(), qMin(64, size.height()), reader.Format());
  if (band.isNull())
    return false;
  int top = 0;
  while (top < size.height()) {
    const int rows = reader.ReadRows(&band);
    if (rows <= 0)
      return false;
    top += rows;
  }
  if (top != size.height() || reader.ReadRows(&band) != 0)
    std::abort();  // rows beyond the picture's height
  return true;
}

// Qt decodes every frame of a GIF at the size of its logical screen.
QSize declaredSize(const QByteArray& file) {
  QByteArray bytes = file;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QSize size = reader.size();
  if (file.startsWith("GIF") && file.size() >= 10)
    size = size.expandedTo(QSize(qFromLittleEndian<quint16>(file.constData() + 6),
                                 qFromLittleEndian<quint16>(file.constData() + 8)));
  return size;
}

void readWhole(const QByteArray& file) {
  if (!fits(declaredSize(file)))
    return;
  QImage picture;
  if (!ZnCGSingleImage::DecodeInto(ZnCG_NS::CGImgInfo{QStringLiteral("fuzz"), file, QString()},
                                   &picture))
    return;
  const QImage shown = ZnCGSingleImage::ShownPicture(picture);
  if (shown.size() != picture.size())
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZnTest::FuzzApplication();
  const QByteArray file(reinterpret_cast<const char*>(data), int(size));
  if (!readInBands(file))
    readWhole(file);
  return 0;
}
