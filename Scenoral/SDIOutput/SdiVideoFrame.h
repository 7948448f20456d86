#pragma once

#include <QImage>
#include <QtGlobal>

// One rendered frame on its way to the output card: 8-bit BGRA pixels, rows
// from the top, rowBytes apart. Owned by the device manager once pushed.
struct SdiVideoFrame {
  uchar* bytes = nullptr;
  quint32 byteSize = 0;
  quint32 rowBytes = 0;
  bool ownsBytes = false;

  SdiVideoFrame() = default;
  ~SdiVideoFrame();
  SdiVideoFrame(const SdiVideoFrame&) = delete;
  SdiVideoFrame& operator=(const SdiVideoFrame&) = delete;

  // Frees owned bytes, then holds a copy of size bytes of data.
  void SetData(const uchar* data, quint32 size, quint32 rowBytes);
  // Takes the pixels of a read-back picture (32-bit ARGB, which is BGRA in
  // memory) without copying them; the picture may stay shared.
  void Adopt(QImage image);

 private:
  void release();

  QImage adopted_;  // keeps adopted pixels alive
};
