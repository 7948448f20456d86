/*
 * Keeps a frame's pixels either as a private copy or as a shared hold on a QImage, letting go of
 * the previous pixels before taking new ones.
 */
#include "SdiVideoFrame.h"

#include <cstring>

SdiVideoFrame::~SdiVideoFrame() {
  release();
}

void SdiVideoFrame::release() {
  if (ownsBytes)
    delete[] bytes;
  bytes = nullptr;
  byteSize = 0;
  rowBytes = 0;
  ownsBytes = false;
  adopted_ = QImage();
}

void SdiVideoFrame::SetData(const uchar* data, quint32 size, quint32 rows) {
  // data must not point into this frame's own pixels, which are freed before the copy.
  release();
  if (!data || size == 0)
    return;
  bytes = new uchar[size];
  std::memcpy(bytes, data, size);
  byteSize = size;
  rowBytes = rows;
  ownsBytes = true;
}

void SdiVideoFrame::Adopt(QImage image) {
  release();
  if (image.isNull())
    return;
  adopted_ = std::move(image);
  // Read only from here on; bits() would copy pixels the renderer still
  // shares.
  bytes = const_cast<uchar*>(adopted_.constBits());
  byteSize = quint32(adopted_.sizeInBytes());
  rowBytes = quint32(adopted_.bytesPerLine());
}
