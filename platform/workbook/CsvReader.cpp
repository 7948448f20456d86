#include "CsvReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <climits>
#include <cstring>
#include <memory>

namespace ZnPlatform {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Whether the bytes are well-formed UTF-8: no stray continuation bytes,
// overlong forms, surrogates or code points past U+10FFFF.
bool isUtf8(const char* data, qint64 size) {
  const auto* p = reinterpret_cast<const uchar*>(data);
  const uchar* end = p + size;
  while (p < end) {
    const uchar lead = *p++;
    if (lead < 0x80)
      continue;
    int more = 0;
    uchar low = 0x80;
    uchar high = 0xBF;  // bounds of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (end - p < more || *p < low || *p > high)
      return false;
    for (int i = 1; i < more; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        return false;
    }
    p += more;
  }
  return true;
}

// Whether the bytes are well-formed GBK: ASCII, the euro sign 0x80, or a
// lead byte 0x81-0xFE with a trail byte 0x40-0x7E or 0x80-0xFE. Unless
// whole, a lead byte may end them.
bool isGbk(const char* data, qint64 size, bool whole) {
  const auto* p = reinterpret_cast<const uchar*>(data);
  for (qint64 i = 0; i < size; ++i) {
    if (p[i] <= 0x80)
      continue;
    if (p[i] == 0xFF)
      return false;
    if (++i == size)
      return !whole;
    if (p[i] < 0x40 || p[i] == 0x7F || p[i] == 0xFF)
      return false;
  }
  return true;
}

// The length of the bytes without a UTF-8 character cut at their end.
qint64 withoutCutCharacter(const char* data, qint64 size) {
  const auto* p = reinterpret_cast<const uchar*>(data);
  qint64 lead = size - 1;
  while (lead > 0 && lead > size - 4 && (p[lead] & 0xC0) == 0x80)
    --lead;
  if (lead < 0 || p[lead] < 0xC0)
    return size;
  const qint64 length = p[lead] >= 0xF0 ? 4 : p[lead] >= 0xE0 ? 3 : 2;
  return size - lead < length ? lead : size;
}

}  // namespace

bool CsvReader::isText(const QByteArray& head, bool whole) {
  if (head.contains('\0'))
    return false;
  const bool bom = head.startsWith(kUtf8Bom);
  const char* data = head.constData() + (bom ? kUtf8Bom.size() : 0);
  const qint64 size = head.size() - (bom ? kUtf8Bom.size() : 0);
  if (isUtf8(data, whole ? size : withoutCutCharacter(data, size)))
    return true;
  return !bom && isGbk(data, size, whole);
}

std::unique_ptr<WorkbookReader> CsvReader::open(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return nullptr;
  }
  if (file.size() > kMaxFileBytes) {
    *error = QStringLiteral("the file is too large");
    return nullptr;
  }
  std::unique_ptr<CsvReader> reader(new CsvReader);
  reader->path_ = path;
  reader->sheetName_ = QFileInfo(path).completeBaseName();
  return reader;
}

void CsvReader::forEachField(const QByteArray& bytes, const FieldSink& field) {
  const bool bom = bytes.startsWith(kUtf8Bom);
  const char* data = bytes.constData() + (bom ? kUtf8Bom.size() : 0);
  const int size = bytes.size() - (bom ? kUtf8Bom.size() : 0);
  // The separators are ASCII, and neither UTF-8 nor GBK uses ASCII bytes
  // inside a character: fields are split on the bytes, then decoded.
  // One decoder for the whole file: a codec without one sets its converter
  // up again for every field. A well-formed field leaves nothing pending.
  std::unique_ptr<QTextDecoder> gbk;
  if (!bom && !isUtf8(data, size))
    gbk.reset(QTextCodec::codecForName("GBK")->makeDecoder());
  QByteArray text;
  text.reserve(256);  // kept across fields
  int row = 0;
  int column = 0;
  bool quoted = false;
  bool started = false;  // something of the record has been read
  bool stop = false;
  auto endField = [&] {
    const QString value = gbk ? gbk->toUnicode(text.constData(), text.size())
                              : QString::fromUtf8(text.constData(), text.size());
    text.resize(0);
    stop = !field(row, column++, value);
  };
  auto endRecord = [&] {
    endField();
    ++row;
    column = 0;
    started = false;
  };
  auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  for (int i = 0; i < size && !stop; ++i) {
    const char c = data[i];
    if (quoted) {
      // Everything up to the next quote is the field's.
      const auto* quote = static_cast<const char*>(std::memchr(data + i, '"', size_t(size - i)));
      const int end = quote ? int(quote - data) : size;
      text.append(data + i, end - i);
      i = end;
      if (i + 1 < size && data[i + 1] == '"') {
        text.append('"');
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '"' && text.isEmpty()) {
      quoted = true;
      started = true;
    } else if (c == ',') {
      endField();
      started = true;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
        ++i;
      endRecord();
    } else {
      int end = i + 1;
      while (end < size && !special(data[end]))
        ++end;
      text.append(data + i, end - i);
      i = end - 1;
      started = true;
    }
  }
  if (!stop && (started || !text.isEmpty() || column > 0))
    endRecord();
}

QVector<QStringList> CsvReader::parse(const QByteArray& bytes) {
  QVector<QStringList> records;
  forEachField(bytes, [&records](int row, int, const QString& text) {
    if (row == records.size())
      records.append(QStringList());
    records.last().append(text);
    return true;
  });
  return records;
}

bool CsvReader::usedRange(const QString& sheet, SheetCells* cells, QString* error) {
  cells->clear();
  if (sheet != sheetName_) {
    *error = QStringLiteral("no such sheet");
    return false;
  }
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return false;
  }
  const QByteArray bytes = file.size() > kMaxFileBytes ? QByteArray() : file.readAll();
  if (file.size() > kMaxFileBytes || bytes.size() > kMaxFileBytes) {
    *error = QStringLiteral("the file is too large");
    return false;
  }
  // Rows are kept from the first with text to the last, each only from its
  // first field with text to its last: empty fields around the used range
  // cost nothing. Every field counts against the cap, empty ones too, so a
  // file of separators alone ends early.
  SheetCells rows;
  QVector<int> firstColumns;  // of the kept part of each row
  int firstRow = -1;
  int firstColumn = INT_MAX;
  int lastColumn = -1;
  qint64 count = 0;
  forEachField(bytes, [&](int row, int column, const QString& text) {
    if (++count > kMaxCells)
      return false;
    if (text.isEmpty())
      return true;
    if (firstRow < 0)
      firstRow = row;
    while (firstRow + rows.size() <= row) {
      rows.append(QVector<QVariant>());
      firstColumns.append(column);
    }
    QVector<QVariant>& values = rows.last();
    if (values.isEmpty()) {
      // Rows are mostly as wide as the one before: one allocation each. The
      // room follows that row's size, not its room, so a wide row's room is
      // not handed on from row to row.
      values.reserve(rows.size() > 1 ? rows.at(rows.size() - 2).size() : 16);
      firstColumns.last() = column;
    }
    values.resize(column - firstColumns.last());  // the empty fields between
    values.append(text);
    firstColumn = qMin(firstColumn, column);
    lastColumn = qMax(lastColumn, column);
    return true;
  });
  if (count > kMaxCells) {
    *error = QStringLiteral("the sheet has too many cells");
    return false;
  }
  if (rows.isEmpty())
    return true;
  const int width = lastColumn - firstColumn + 1;
  if (qint64(rows.size()) * width > kMaxCells) {
    *error = QStringLiteral("the used range is too large");
    return false;
  }
  for (int i = 0; i < rows.size(); ++i) {
    QVector<QVariant>& row = rows[i];
    if (!row.isEmpty() && firstColumns.at(i) > firstColumn)
      row.insert(0, firstColumns.at(i) - firstColumn, QVariant());
    row.resize(width);
  }
  *cells = std::move(rows);
  return true;
}

}  // namespace ZnPlatform
