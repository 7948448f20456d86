#include "CsvReader.h"

#include "UsedRangeBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace ZnPlatform {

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
  reader->sheetName_ = QFileInfo(path).completeBaseName();
  reader->records_ = parse(decode(file.readAll()));
  return reader;
}

QString CsvReader::decode(const QByteArray& bytes) {
  static const QByteArray kUtf8Bom("\xEF\xBB\xBF");
  if (bytes.startsWith(kUtf8Bom))
    return QString::fromUtf8(bytes.constData() + kUtf8Bom.size(), bytes.size() - kUtf8Bom.size());
  QTextCodec::ConverterState state;
  const QString utf8 =
      QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
  if (state.invalidChars == 0 && state.remainingChars == 0)
    return utf8;
  return QTextCodec::codecForName("GBK")->toUnicode(bytes);
}

QVector<QStringList> CsvReader::parse(const QString& text) {
  QVector<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false;
  bool fieldStarted = false;  // something of the record has been read
  const int size = text.size();
  auto endField = [&] {
    record.append(field);
    field.clear();
  };
  auto endRecord = [&] {
    endField();
    records.append(record);
    record.clear();
    fieldStarted = false;
  };
  for (int i = 0; i < size; ++i) {
    const QChar c = text.at(i);
    if (quoted) {
      if (c != QLatin1Char('"')) {
        field.append(c);
      } else if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
        field.append(c);
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == QLatin1Char('"') && field.isEmpty()) {
      quoted = true;
      fieldStarted = true;
    } else if (c == QLatin1Char(',')) {
      endField();
      fieldStarted = true;
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
        ++i;
      endRecord();
    } else {
      field.append(c);
      fieldStarted = true;
    }
  }
  if (fieldStarted || !field.isEmpty() || !record.isEmpty())
    endRecord();
  return records;
}

bool CsvReader::usedRange(const QString& sheet, SheetCells* cells, QString* error) {
  if (sheet != sheetName_) {
    *error = QStringLiteral("no such sheet");
    return false;
  }
  UsedRangeBuilder builder;
  for (int row = 0; row < records_.size(); ++row) {
    const QStringList& record = records_.at(row);
    for (int column = 0; column < record.size(); ++column) {
      if (!builder.add(row, column, record.at(column))) {
        *error = QStringLiteral("the sheet has too many cells");
        return false;
      }
    }
  }
  return builder.build(cells, error);
}

}  // namespace ZnPlatform
