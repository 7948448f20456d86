/*
 * Cuts a BIFF stream into records and decodes the fields of one record. read joins the payload of
 * a record and its CONTINUE records in data_ and notes in partStarts_ where each began. The field
 * readers then move pos_ forward through take, which checks the bounds and makes a failure stick,
 * so a caller can read several fields and ask failed once at the end. Only characters looks at the
 * part borders.
 */
#include "BiffRecord.h"

#include <QtEndian>

#include <cstring>

namespace ZnPlatform {

namespace {

constexpr quint16 kContinue = 0x003C;
constexpr int kHeaderBytes = 4;

}  // namespace

BiffRecord::Next BiffRecord::read(const QByteArray& stream, int* offset, BiffRecord* record) {
  auto header = [&stream](int at, quint16* type, int* length) {
    if (at < 0 || qint64(at) + kHeaderBytes > stream.size())
      return false;
    *type = qFromLittleEndian<quint16>(stream.constData() + at);
    *length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
    return true;
  };
  quint16 type = 0;
  int length = 0;
  if (!header(*offset, &type, &length))
    return Next::End;
  if (qint64(*offset) + kHeaderBytes + length > stream.size())
    return Next::Damaged;
  *record = BiffRecord();
  record->type_ = type;
  // Most records have no CONTINUE: they are read in place.
  record->data_ = QByteArray::fromRawData(stream.constData() + *offset + kHeaderBytes, length);
  // Entry 0 is the record's own payload: 100 bytes followed by one CONTINUE give the starts 0 and
  // 100.
  record->partStarts_.append(0);
  *offset += kHeaderBytes + length;
  while (header(*offset, &type, &length) && type == kContinue) {
    if (qint64(*offset) + kHeaderBytes + length > stream.size())
      return Next::Damaged;
    record->partStarts_.append(record->data_.size());
    // Appending gives the record its own copy. Without a CONTINUE, data_ still points into the
    // stream, which must then outlive the record unchanged.
    record->data_.append(stream.constData() + *offset + kHeaderBytes, length);
    *offset += kHeaderBytes + length;
  }
  return Next::Record;
}

const char* BiffRecord::take(qint64 bytes) {
  // The sum is done in 64 bits, so an extension length near 4 GB cannot wrap round and pass. A
  // failed take leaves pos_ where it was.
  if (failed_ || bytes < 0 || pos_ + bytes > data_.size()) {
    failed_ = true;
    return nullptr;
  }
  const char* at = data_.constData() + pos_;
  pos_ += int(bytes);
  return at;
}

quint8 BiffRecord::u8() {
  const char* at = take(1);
  return at ? quint8(*at) : 0;
}

quint16 BiffRecord::u16() {
  const char* at = take(2);
  return at ? qFromLittleEndian<quint16>(at) : 0;
}

quint32 BiffRecord::u32() {
  const char* at = take(4);
  return at ? qFromLittleEndian<quint32>(at) : 0;
}

double BiffRecord::f64() {
  const char* at = take(8);
  if (!at)
    return 0;
  const quint64 bits = qFromLittleEndian<quint64>(at);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void BiffRecord::skip(qint64 bytes) {
  take(bytes);
}

QString BiffRecord::unicodeString(int countBytes) {
  const int count = countBytes == 1 ? u8() : u16();
  const quint8 options = u8();
  // The run count and the extension length stand before the characters, their contents after, so
  // both are read now and skipped later; 3 runs take 12 bytes.
  const int runs = options & 0x08 ? u16() : 0;
  const quint32 extension = options & 0x04 ? u32() : 0;
  const QString text = characters(count, options & 0x01);
  skip(qint64(runs) * 4);
  skip(extension);
  return failed_ ? QString() : text;
}

QString BiffRecord::characters(int count, bool wide) {
  QString text;
  // The part the characters start in: at a part's very start they belong
  // to the part before, so the new part's option byte is read first.
  int part = 0;
  while (part + 1 < partStarts_.size() && partStarts_.at(part + 1) < pos_)
    ++part;
  while (count > 0 && !failed_) {
    const int partEnd = part + 1 < partStarts_.size() ? partStarts_.at(part + 1) : data_.size();
    if (pos_ >= partEnd) {
      if (part + 1 >= partStarts_.size()) {
        failed_ = true;
        break;
      }
      ++part;
      // Each part chooses its own width, so a string can begin with two-byte characters and go on
      // with single bytes.
      wide = u8() & 0x01;
      continue;
    }
    const int width = wide ? 2 : 1;
    // Only whole characters are taken: with 7 bytes left in the part and 10 wide characters
    // wanted, n is 3, and the odd byte makes n 0 on the next pass.
    const int n = qMin(count, (partEnd - pos_) / width);
    if (n == 0) {
      failed_ = true;  // half a character before the part's end
      break;
    }
    const char* at = take(qint64(n) * width);
    if (!at)
      break;
    if (wide) {
      QString chunk(n, Qt::Uninitialized);
      qFromLittleEndian<quint16>(at, n, chunk.data());
      text.append(chunk);
    } else {
      text.append(QString::fromLatin1(at, n));
    }
    count -= n;
  }
  return text;
}

QByteArray BiffRecord::byteString(int countBytes) {
  const int count = countBytes == 1 ? u8() : u16();
  // A count of 0 gives an empty result as a failed read does; failed tells them apart.
  const char* at = take(count);
  return at ? QByteArray(at, count) : QByteArray();
}

}  // namespace ZnPlatform
