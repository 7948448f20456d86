// Pictures of projects come from anywhere. Any bytes go the way a page's
// loader takes them: the PNG band reader, a band of rows at a time to the
// last row, and Qt's reader for what the band reader does not take or finds
// damaged, then into the format a layer keeps.
#include "SourceItem/PictureLimit.h"
#include "SourceItem/PngBandReader.h"
#include "SourceItem/ZnCGSingleImage.h"

#include <platform/testsupport/FuzzApplication.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A smaller side than a device's, so that each run stays quick.
const PictureLimit kLimit(2048);

// True when the band reader took the file and read every row of it.
bool readInBands(const QByteArray& file) {
  PngBandReader reader(file);
  if (!reader.Taken() || !kLimit.Fits(reader.Size()))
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

void readWhole(const QByteArray& file) {
  QImage picture;
  const ZnCG_NS::MediaFault fault = ZnCGSingleImage::DecodeInto(
      ZnCG_NS::CGImgInfo{QStringLiteral("fuzz"), file, QString()}, &picture, kLimit);
  if (fault.status == ZnCG_NS::MediaTooLarge && kLimit.Fits(fault.size))
    std::abort();  // refused although its size fits
  if (fault.status != ZnCG_NS::MediaOk)
    return;
  if (picture.isNull() || ZnCGSingleImage::ShownPicture(picture).size() != picture.size())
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
