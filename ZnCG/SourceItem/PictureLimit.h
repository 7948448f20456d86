#pragma once

#include "ZnCGNamespace.h"
#include "ZnCG_global.h"

#include <QImage>
#include <QSize>

class QImageReader;

// How large a picture from a file may be, checked from its header before
// anything is decoded: a file of a few kilobytes can declare a picture of
// gigabytes. A picture must fit into one texture of the device that shows
// it and into a budget of pixels. Any thread.
class ZNCG_EXPORT PictureLimit {
 public:
  // One picture: 256 MiB decoded.
  static constexpr qint64 kMaxPixels = qint64(1) << 26;
  // All frames of one animation, which are kept decoded together: 1 GiB.
  static constexpr qint64 kMaxAnimationPixels = qint64(1) << 28;
  // Without a device to ask.
  static constexpr int kDefaultMaxSide = 16384;

  explicit PictureLimit(int maxSide = kDefaultMaxSide);
  // The limit of pictures shown by device (the default one for null).
  static PictureLimit Of(const ZnRender::RenderDevice* device);

  int MaxSide() const { return maxSide_; }
  // Whether frames pictures of this size may be decoded.
  bool Fits(const QSize& size, qint64 frames = 1) const;
  // The verdict on the picture the reader is about to read, of frames
  // frames, from its header alone: MediaOk, MediaTooLarge, or MediaDamaged
  // when the header declares no size. size gets the declared size. The
  // reader's device holds the file from its first byte on.
  ZnCG_NS::MediaStatus Check(QImageReader& reader, qint64 frames, QSize* size = nullptr) const;
  // The first picture of file, decoded only when it passes Check; null
  // otherwise, with the verdict in status (MediaDamaged when it does not
  // decode).
  QImage Decode(const QByteArray& file, const QByteArray& format,
                ZnCG_NS::MediaStatus* status = nullptr) const;

 private:
  int maxSide_;
};
