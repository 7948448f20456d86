#pragma once

// Picture files whose headers declare a size their data does not hold: a
// reader that believed a header would set out to decode that size. For the
// tests of the limits checked before decoding.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtEndian>

namespace ZnCGTest {

inline quint32 crc32(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= quint8(c);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

inline QImage onePixel() {
  QImage pixel(1, 1, QImage::Format_RGB32);
  pixel.fill(Qt::red);
  return pixel;
}

// A one-pixel PNG whose header (with a valid checksum) declares size.
inline QByteArray pngDeclaring(const QSize& size) {
  QByteArray png = encoded(onePixel(), "PNG");
  // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4).
  qToBigEndian(quint32(size.width()), png.data() + 16);
  qToBigEndian(quint32(size.height()), png.data() + 20);
  qToBigEndian(crc32(png.mid(12, 4 + 13)), png.data() + 29);
  return png;
}

// A one-pixel JPEG whose frame header declares size (each side below 65536).
inline QByteArray jpegDeclaring(const QSize& size) {
  QByteArray jpeg = encoded(onePixel(), "JPEG");
  const int frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  if (frame < 0)
    return QByteArray();
  // Marker (2), length (2), precision (1), height (2), width (2).
  qToBigEndian(quint16(size.height()), jpeg.data() + frame + 5);
  qToBigEndian(quint16(size.width()), jpeg.data() + frame + 7);
  return jpeg;
}

// A GIF of frames one-pixel pictures on a logical screen of size: every
// frame is decoded at the screen's size.
inline QByteArray gifDeclaring(const QSize& screen, int frames) {
  QByteArray gif("GIF89a");
  char sides[4];
  qToLittleEndian(quint16(screen.width()), sides);
  qToLittleEndian(quint16(screen.height()), sides + 2);
  gif.append(sides, 4);
  gif.append("\x80\x00\x00", 3);                  // a global table of two colours
  gif.append("\x00\x00\x00\xFF\xFF\xFF", 6);
  for (int i = 0; i < frames; ++i) {
    gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // 100 ms
    gif.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    gif.append("\x02\x02\x44\x01\x00", 5);
  }
  gif.append('\x3B');
  return gif;
}

}  // namespace ZnCGTest
