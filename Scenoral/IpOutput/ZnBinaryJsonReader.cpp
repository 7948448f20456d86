#include "ZnBinaryJsonReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QtEndian>

#include <cstring>

namespace {

// Layout: an 8-byte header ("qbjs", version 1), then the top container.
// A container starts with its size, a word holding the object flag (bit 0)
// and the element count (bits 1 to 31), and the offset of its table; all
// offsets are from the container's start. An object's table holds offsets
// of entries (a value word, then the key); an array's table holds value
// words. A value word: type (bits 0 to 2), "Latin-1 or inline integer"
// (bit 3), "Latin-1 key" (bit 4) and a 27-bit payload (bits 5 to 31), which
// is the inline value or the offset of the value's data.
constexpr int kHeaderBytes = 8;
constexpr int kBaseBytes = 12;
constexpr quint32 kVersion = 1;

enum ValueType {
  TypeNull = 0,
  TypeBool = 1,
  TypeDouble = 2,
  TypeString = 3,
  TypeArray = 4,
  TypeObject = 5
};

class Reader {
 public:
  explicit Reader(const QByteArray& data)
      : bytes_(reinterpret_cast<const uchar*>(data.constData())),
        size_(data.size()),
        valuesLeft_(data.size() / 4) {}

  bool document(QJsonDocument* out) {
    if (size_ < kHeaderBytes + kBaseBytes || std::memcmp(bytes_, "qbjs", 4) != 0 ||
        u32(4) != kVersion)
      return false;
    const qint64 rootSize = u32(kHeaderBytes);
    if (rootSize < kBaseBytes || kHeaderBytes + rootSize > size_)
      return false;
    QJsonValue root;
    if (!container(kHeaderBytes, rootSize, -1, 0, &root))
      return false;
    *out = root.isObject() ? QJsonDocument(root.toObject()) : QJsonDocument(root.toArray());
    return true;
  }

 private:
  quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(bytes_ + at); }
  quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(bytes_ + at); }

  // A container at base whose size its parent has checked to lie within
  // the data. wantObject: 1 object, 0 array, -1 either.
  bool container(qint64 base, qint64 size, int wantObject, int depth, QJsonValue* out) {
    if (depth > ZnBinaryJsonReader::kMaxDepth || size < kBaseBytes)
      return false;
    const quint32 word = u32(base + 4);
    const bool isObject = word & 1;
    const qint64 length = word >> 1;
    const qint64 table = u32(base + 8);
    if (wantObject >= 0 && int(isObject) != wantObject)
      return false;
    // An empty container is written with a table offset of 0.
    if (length > 0 && (table < kBaseBytes || table + length * 4 > size))
      return false;
    if (isObject) {
      QJsonObject object;
      for (qint64 i = 0; i < length; ++i) {
        QString key;
        QJsonValue value;
        if (!entry(base, size, u32(base + table + 4 * i), depth, &key, &value))
          return false;
        object.insert(key, value);
      }
      *out = object;
      return true;
    }
    QJsonArray array;
    for (qint64 i = 0; i < length; ++i) {
      QJsonValue value;
      if (!this->value(base, size, u32(base + table + 4 * i), depth, &value))
        return false;
      array.append(value);
    }
    *out = array;
    return true;
  }

  bool entry(qint64 base, qint64 size, qint64 offset, int depth, QString* key, QJsonValue* value) {
    if (offset < kBaseBytes || offset + 4 > size)
      return false;
    const quint32 word = u32(base + offset);
    const bool latinKey = (word >> 4) & 1;
    if (!string(base, size, offset + 4, latinKey, key))
      return false;
    return this->value(base, size, word, depth, value);
  }

  // A string at base + offset: Latin-1 (16-bit length, bytes) or UTF-16
  // (32-bit length, 16-bit units).
  bool string(qint64 base, qint64 size, qint64 offset, bool latin1, QString* out) {
    if (offset < kBaseBytes)
      return false;
    if (latin1) {
      if (offset + 2 > size)
        return false;
      const qint64 length = u16(base + offset);
      if (offset + 2 + length > size)
        return false;
      *out = QString::fromLatin1(reinterpret_cast<const char*>(bytes_ + base + offset + 2),
                                 int(length));
      return true;
    }
    if (offset + 4 > size)
      return false;
    const qint64 length = qint32(u32(base + offset));
    if (length < 0 || offset + 4 + 2 * length > size)
      return false;
    QString text(int(length), Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
      text[int(i)] = QChar(u16(base + offset + 4 + 2 * i));
    *out = text;
    return true;
  }

  bool value(qint64 base, qint64 size, quint32 word, int depth, QJsonValue* out) {
    // Every value written takes at least one 4-byte word: more values than
    // that means tables pointing at shared data, which could multiply
    // without end.
    if (--valuesLeft_ < 0)
      return false;
    const int type = word & 7;
    const bool latinOrInt = (word >> 3) & 1;
    const qint64 payload = word >> 5;
    switch (type) {
      case TypeNull:
        *out = QJsonValue(QJsonValue::Null);
        return true;
      case TypeBool:
        *out = QJsonValue(payload != 0);
        return true;
      case TypeDouble: {
        if (latinOrInt) {
          *out = QJsonValue(double(qint32(word) >> 5));
          return true;
        }
        if (payload < kBaseBytes || payload + 8 > size)
          return false;
        const quint64 bits = qFromLittleEndian<quint64>(bytes_ + base + payload);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        *out = QJsonValue(d);
        return true;
      }
      case TypeString: {
        QString text;
        if (!string(base, size, payload, latinOrInt, &text))
          return false;
        *out = QJsonValue(text);
        return true;
      }
      case TypeArray:
      case TypeObject: {
        if (payload < kBaseBytes || payload + kBaseBytes > size)
          return false;
        const qint64 innerSize = u32(base + payload);
        if (payload + innerSize > size)
          return false;
        return container(base + payload, innerSize, type == TypeObject ? 1 : 0, depth + 1, out);
      }
      default:
        return false;
    }
  }

  const uchar* bytes_;
  qint64 size_;
  qint64 valuesLeft_;
};

}  // namespace

bool ZnBinaryJsonReader::Read(const QByteArray& data, QJsonDocument* document) {
  QJsonDocument read;
  if (!Reader(data).document(&read))
    return false;
  if (document)
    *document = read;
  return true;
}
