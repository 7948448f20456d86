#pragma once

#include "WorkbookReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ZnPlatform {

// A CSV file as one sheet named after the file's base name. RFC 4180
// fields; text in UTF-8 with or without a byte order mark, else GBK. Cells
// stay text, as written.
class CsvReader : public WorkbookReader {
 public:
  // Larger files are refused.
  static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

  static std::unique_ptr<WorkbookReader> open(const QString& path, QString* error);
  // The file's bytes as text.
  static QString decode(const QByteArray& bytes);
  // The records of the text, each a list of fields.
  static QVector<QStringList> parse(const QString& text);

  QStringList sheetNames() const override { return {sheetName_}; }
  bool usedRange(const QString& sheet, SheetCells* cells, QString* error) override;

 private:
  QString sheetName_;
  QVector<QStringList> records_;
};

}  // namespace ZnPlatform
