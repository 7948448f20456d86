#include "BinaryJsonReader.h"

#include <QVector>
#include <QtEndian>

#include <cstring>

namespace {

// Layout of Qt 5's binary JSON: an 8-byte header ("qbjs", version 1), then
// the root container. A container starts with its size, a word holding the
// object flag (bit 0) and the length (bits 1-31), and the offset of its
// table. An array's table holds the values; an object's table holds offsets
// of entries, each a value followed by its key. A value keeps its type in
// bits 0-2 and, for containers, their offset from its own container in bits
// 5-31.
constexpr quint32 kHeaderBytes = 8;
constexpr quint32 kBaseBytes = 12;
constexpr quint32 kTypeArray = 4;
constexpr quint32 kTypeObject = 5;

quint32 wordAt(const char* p) {
  quint32 v;
  memcpy(&v, p, sizeof v);
  return qFromLittleEndian(v);
}

struct Container {
  quint32 start;  // from the start of the data
  quint32 size;
  int depth;
};

}  // namespace

bool BinaryJsonReader::ShapeIsSafe(const QByteArray& data) {
  const quint32 total = quint32(data.size());
  if (total < kHeaderBytes + kBaseBytes || memcmp(data.constData(), "qbjs", 4) != 0)
    return false;
  const char* bytes = data.constData();
  QVector<Container> pending;
  pending.append({kHeaderBytes, wordAt(bytes + kHeaderBytes), 1});
  // A well-formed document holds each container once, and each takes at
  // least a header's bytes: more visits mean shared containers.
  quint64 visitsLeft = total / kBaseBytes + 1;
  while (!pending.isEmpty()) {
    const Container c = pending.takeLast();
    if (c.depth > kMaxDepth || visitsLeft-- == 0)
      return false;
    if (c.size < kBaseBytes || c.size > total - c.start)
      return false;
    const char* base = bytes + c.start;
    const quint32 flags = wordAt(base + 4);
    const bool isObject = flags & 1u;
    const quint32 length = flags >> 1;
    const quint32 table = wordAt(base + 8);
    // An empty container may leave its table offset at 0.
    if ((length > 0 && table < kBaseBytes) || table > c.size ||
        quint64(length) * 4 > c.size - table)
      return false;
    for (quint32 i = 0; i < length; ++i) {
      quint32 valueAt = table + 4 * i;
      if (isObject) {
        valueAt = wordAt(base + table + 4 * i);
        if (valueAt < kBaseBytes || quint64(valueAt) + 4 > table)
          return false;
      }
      const quint32 value = wordAt(base + valueAt);
      const quint32 type = value & 7u;
      if (type != kTypeArray && type != kTypeObject)
        continue;
      const quint32 offset = value >> 5;
      // A nested container lies between its parent's header and table, so
      // it is smaller than its parent.
      if (offset < kBaseBytes || quint64(offset) + kBaseBytes > table)
        return false;
      const quint32 size = wordAt(base + offset);
      if (size > table - offset)
        return false;
      pending.append({c.start + offset, size, c.depth + 1});
    }
  }
  return true;
}

QJsonDocument BinaryJsonReader::Read(const QByteArray& data) {
  if (!ShapeIsSafe(data))
    return QJsonDocument();
  return QJsonDocument::fromBinaryData(data, QJsonDocument::Validate);
}
