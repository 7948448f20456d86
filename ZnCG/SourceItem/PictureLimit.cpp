/*
 * Judges a picture by its declared size before decoding it. Decode wraps the bytes in a reader,
 * Check takes the size from the header, and Fits compares it with the texture side and the pixel
 * budgets. Pixels are read only after a MediaOk verdict, so an oversized file costs no more than
 * its header.
 */
#include "PictureLimit.h"

#include <platform/render/RenderDevice.h>

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace {

// The logical screen of a GIF, at which every frame is decoded: the reader's
// size is the first frame's when it takes the screen for implausible, and
// decodes at the screen's all the same.
QSize gifScreen(QIODevice* device) {
  if (!device || device->isSequential())
    return QSize();
  const qint64 at = device->pos();
  QByteArray head;
  if (device->seek(0))
    head = device->read(10);
  // The position goes back to where it was, since the reader goes on using the same device.
  device->seek(at);
  if (head.size() < 10 || !head.startsWith("GIF"))
    return QSize();
  // Width and height follow the six signature bytes as little-endian 16-bit numbers: bytes 80 02
  // give 640.
  return QSize(qFromLittleEndian<quint16>(head.constData() + 6),
               qFromLittleEndian<quint16>(head.constData() + 8));
}

}  // namespace

PictureLimit::PictureLimit(int maxSide) : maxSide_(maxSide > 0 ? maxSide : kDefaultMaxSide) {}

PictureLimit PictureLimit::Of(const ZnRender::RenderDevice* device) {
  return PictureLimit(device ? device->MaxTextureSide() : kDefaultMaxSide);
}

bool PictureLimit::Fits(const QSize& size, qint64 frames) const {
  if (size.isEmpty() || frames < 1)
    return false;
  if (size.width() > maxSide_ || size.height() > maxSide_)
    return false;
  const qint64 pixels = qint64(size.width()) * size.height();
  // Dividing keeps frames * pixels from overflowing. With 1 << 20 pixels a frame, 256 frames fit
  // and 257 do not; a single frame answers to kMaxPixels alone.
  return pixels <= kMaxPixels && (frames == 1 || frames <= kMaxAnimationPixels / pixels);
}

ZnCG_NS::MediaStatus PictureLimit::Check(QImageReader& reader, qint64 frames, QSize* size) const {
  QSize declared = reader.size();
  // The larger value of each side counts. An invalid screen size is -1 by -1 and so leaves the
  // reader's size as it is.
  if (reader.format() == "gif")
    declared = declared.expandedTo(gifScreen(reader.device()));
  if (size)
    *size = declared;
  if (declared.isEmpty())
    return ZnCG_NS::MediaDamaged;
  return Fits(declared, frames) ? ZnCG_NS::MediaOk : ZnCG_NS::MediaTooLarge;
}

QImage PictureLimit::Decode(const QByteArray& file, const QByteArray& format,
                            ZnCG_NS::MediaStatus* status) const {
  QByteArray bytes = file;  // shared, not copied: the buffer only reads
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // The content picks the decoder, so a wrong format name does no harm.
  reader.setDecideFormatFromContent(true);
  ZnCG_NS::MediaStatus verdict = Check(reader, 1);
  QImage picture;
  if (verdict == ZnCG_NS::MediaOk && !reader.read(&picture))
    verdict = ZnCG_NS::MediaDamaged;
  if (status)
    *status = verdict;
  return verdict == ZnCG_NS::MediaOk ? picture : QImage();
}
