#pragma once

#include "ZnCG_global.h"

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

namespace ZnCG_NS {

// Sequential little-endian reader over a byte array (own position from 0) or
// over a device (the device's own position). A read that finds fewer bytes
// than asked returns what there is and marks the reader failed, so a caller
// can run a sequence of reads and check once.
class ZNCG_EXPORT MySerialReader {
 public:
  explicit MySerialReader(const QByteArray& data);
  explicit MySerialReader(QIODevice* device);

  // The next n bytes (fewer at the end); advances.
  QByteArray Read(qint64 n);
  // Like Read, but in memory mode the bytes are not copied: they refer to
  // the array the reader was made with and are valid while its memory is.
  QByteArray View(qint64 n);
  // Reads the next n bytes into out, which holds at least n; advances. False
  // (and the reader failed) on a short read.
  bool ReadInto(char* out, qint64 n);
  quint8 ReadByte();
  quint32 ReadUInt32();
  // Moves the position by n; fails (and stays put) past either end.
  bool Skip(qint64 n);
  bool Seek(qint64 pos);

  qint64 Pos() const;
  qint64 Size() const;
  qint64 Remaining() const { return Size() - Pos(); }

  // False once any read came up short or a seek failed.
  bool Ok() const { return m_ok; }
  // Null in memory mode.
  QIODevice* Device() const { return m_device; }

 private:
  QByteArray m_data;
  qint64 m_pos = 0;
  QIODevice* m_device = nullptr;
  bool m_ok = true;
};

}  // namespace ZnCG_NS
