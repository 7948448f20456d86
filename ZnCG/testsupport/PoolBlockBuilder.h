#pragma once

// Pool blocks built by hand, for the pool's tests, fuzz seeds and benchmarks.

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace ZnCGTest {

inline QByteArray le32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}

// A pool record; r and n override the computed lengths.
inline QByteArray record(int type, const QString& name, const QByteArray& body, qint64 r = -1,
                         qint64 n = -1) {
  const QByteArray utf8 = name.toUtf8();
  return char(type) + le32(quint32(r >= 0 ? r : 13 + utf8.size() + body.size())) +
         le32(quint32(n >= 0 ? n : utf8.size())) + utf8 + le32(0) + body;
}

// The body of a file record (types 2 and 3 without chunks); d overrides the
// content length.
inline QByteArray fileBody(const QByteArray& path, const QByteArray& content, qint64 d = -1) {
  return le32(1) + le32(quint32(path.size())) + path + le32(0) +
         le32(quint32(d >= 0 ? d : content.size())) + content;
}

// A pool block of records; p overrides the payload length.
inline QByteArray block(const QByteArray& records, qint64 p = -1) {
  return QByteArray::fromHex("890925ff00") + le32(quint32(p >= 0 ? p : records.size())) + le32(0) +
         records;
}

}  // namespace ZnCGTest
