#pragma once

// What the pool's entries, writer and reader share: the block's constants and
// the small byte and file helpers.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <limits>
#include <memory>

namespace ZnCG_NS {
namespace PoolIo {

constexpr char kExtractFolder[] = "CGPublichTemp";
constexpr int kRecordHeadLength = 13;   // type, R, N, reserved (without the name)
constexpr int kRecordPrefixLength = 9;  // type, R, N
constexpr quint32 kFileBodyTag = 1;
// A byte array holds at most this much (with room for its own header).
constexpr qint64 kMaxArrayBytes = std::numeric_limits<int>::max() - (1 << 16);

inline void AppendUInt32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

inline void PutUInt32(QByteArray& out, int offset, quint32 value) {
  qToLittleEndian(value, out.data() + offset);
}

// Bytes of pieces laid one after another.
inline qint64 TotalSize(const QList<QByteArray>& pieces) {
  qint64 size = 0;
  for (const QByteArray& piece : pieces)
    size += piece.size();
  return size;
}

// The pieces as one array; the caller makes sure they fit in one.
inline QByteArray Join(const QList<QByteArray>& pieces) {
  if (pieces.size() == 1)
    return pieces.front();
  QByteArray whole;
  whole.reserve(int(TotalSize(pieces)));
  for (const QByteArray& piece : pieces)
    whole.append(piece);
  return whole;
}

// Opens only regular files: a path from a template may name a device or a
// pipe, whose open or read would block or never end.
std::unique_ptr<QFile> OpenRegularFile(const QString& path);

// Whole content of an open file, or an empty array when it does not fit in
// one (ok becomes false then).
QByteArray ReadWhole(QFile* file, bool* ok = nullptr);

// Last component of a path written on any system, never a way out of the
// folder it is joined to.
QString SafeFileName(const QString& path);

}  // namespace PoolIo
}  // namespace ZnCG_NS
