/*
 * Reads byte runs and little-endian integers from an array or a QIODevice through one interface.
 * For an array the position is m_pos; a device keeps its own. A short read or refused seek clears
 * m_ok and no method here sets it again, so a caller can chain reads and check once at the end.
 */
#include "MySerialReader.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace ZnCG_NS {

MySerialReader::MySerialReader(const QByteArray& data) : m_data(data) {}

MySerialReader::MySerialReader(QIODevice* device) : m_device(device) {
  if (!m_device)
    m_ok = false;
}

QByteArray MySerialReader::Read(qint64 n) {
  if (n <= 0)
    return QByteArray();
  // With 10 bytes left, Read(100) returns those 10 and clears m_ok.
  if (n > Remaining()) {
    // Never trust a length from outside for an allocation.
    n = qMax<qint64>(0, Remaining());
    m_ok = false;
  }
  if (m_device) {
    QByteArray bytes = m_device->read(n);
    if (bytes.size() < n)
      m_ok = false;
    return bytes;
  }
  QByteArray bytes = m_data.mid(int(m_pos), int(n));
  m_pos += bytes.size();
  return bytes;
}

QByteArray MySerialReader::View(qint64 n) {
  if (m_device || n <= 0)
    return Read(n);
  if (n > Remaining()) {
    n = qMax<qint64>(0, Remaining());
    m_ok = false;
  }
  // The result points into the array's memory, so it must not outlive it.
  const QByteArray bytes = QByteArray::fromRawData(m_data.constData() + m_pos, int(n));
  m_pos += n;
  return bytes;
}

bool MySerialReader::ReadInto(char* out, qint64 n) {
  if (n <= 0)
    return n == 0;
  if (n > Remaining()) {
    m_ok = false;
    return false;
  }
  if (m_device) {
    // Large reads go straight from the device into out, without a buffer.
    for (qint64 done = 0; done < n;) {
      const qint64 got = m_device->read(out + done, n - done);
      // Zero counts as failure too, or a device with nothing to give would keep this loop
      // spinning.
      if (got <= 0) {
        m_ok = false;
        return false;
      }
      done += got;
    }
    return true;
  }
  std::memcpy(out, m_data.constData() + m_pos, size_t(n));
  m_pos += n;
  return true;
}

quint8 MySerialReader::ReadByte() {
  const QByteArray bytes = Read(1);
  return bytes.size() == 1 ? quint8(bytes[0]) : 0;
}

quint32 MySerialReader::ReadUInt32() {
  const QByteArray bytes = Read(4);
  // A truncated value also reads as 0, so only m_ok tells it from a stored zero.
  return bytes.size() == 4 ? qFromLittleEndian<quint32>(bytes.constData()) : 0;
}

bool MySerialReader::Skip(qint64 n) {
  const qint64 target = Pos() + n;
  // At position 10 of 12, Skip(-10) lands on 0, while Skip(3) fails without moving.
  if (n < 0 ? target < 0 : n > Remaining()) {
    m_ok = false;
    return false;
  }
  return Seek(target);
}

bool MySerialReader::Seek(qint64 pos) {
  if (pos < 0 || pos > Size()) {
    m_ok = false;
    return false;
  }
  if (m_device) {
    if (!m_device->seek(pos))
      m_ok = false;
    return m_ok;
  }
  m_pos = pos;
  return true;
}

qint64 MySerialReader::Pos() const {
  return m_device ? m_device->pos() : m_pos;
}

qint64 MySerialReader::Size() const {
  // A sequential device's size() is just the bytes waiting, so this total can grow as more arrive.
  if (m_device)
    return m_device->isSequential() ? m_device->pos() + m_device->bytesAvailable()
                                    : m_device->size();
  return m_data.size();
}

}  // namespace ZnCG_NS
