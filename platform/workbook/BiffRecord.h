#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace ZnPlatform {

// One record of a BIFF stream with the CONTINUE records that follow it,
// read front to back. A read past the end marks the record failed and gives
// zeros. Where a string's characters run on into a CONTINUE part, that part
// begins with an option byte of its own saying how they are stored.
class BiffRecord {
 public:
  enum class Next { Record, End, Damaged };

  // Reads the record at *offset of the stream into record and moves *offset
  // past it; End when no whole record header remains, Damaged when a record
  // is longer than what remains.
  static Next read(const QByteArray& stream, int* offset, BiffRecord* record);

  int type() const { return type_; }
  int size() const { return data_.size(); }
  bool failed() const { return failed_; }

  quint8 u8();
  quint16 u16();
  quint32 u32();
  double f64();
  void skip(qint64 bytes);
  // A string of the BIFF8 layout: a character count of countBytes bytes, an
  // option byte, then the characters; rich-text runs and extension data
  // after them are skipped.
  QString unicodeString(int countBytes);
  // The bytes of a string of the BIFF5 layout, a count of countBytes bytes
  // and single-byte characters in the workbook's code page.
  QByteArray byteString(int countBytes);

 private:
  const char* take(qint64 bytes);
  QString characters(int count, bool wide);

  int type_ = 0;
  QByteArray data_;
  QVector<int> partStarts_;  // where each CONTINUE part begins in data_
  int pos_ = 0;
  bool failed_ = false;
};

}  // namespace ZnPlatform
