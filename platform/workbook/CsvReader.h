#pragma once

#include "WorkbookReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace ZnPlatform {

// A CSV file as one sheet named after the file's base name. RFC 4180
// fields; text in UTF-8 with or without a byte order mark, else GBK. Cells
// stay text, as written. The file is read when its sheet is, straight into
// the sheet's cells.
class CsvReader : public WorkbookReader {
 public:
  // Larger files are refused.
  static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

  static std::unique_ptr<WorkbookReader> open(const QString& path, QString* error);
  // The records of a file's bytes, each a list of fields.
  static QVector<QStringList> parse(const QByteArray& bytes);
  // Whether a file's first bytes are text as read here: no NUL byte, and
  // UTF-8 after a byte order mark, else UTF-8 or GBK. Unless whole, the
  // bytes are only the file's beginning and their last character may be cut.
  static bool isText(const QByteArray& head, bool whole);

  QStringList sheetNames() const override { return {sheetName_}; }
  bool usedRange(const QString& sheet, SheetCells* cells, QString* error) override;

 private:
  // Calls field with the row, column and text of every field in file
  // order, until it returns false.
  using FieldSink = std::function<bool(int row, int column, const QString& text)>;
  static void forEachField(const QByteArray& bytes, const FieldSink& field);

  QString path_;
  QString sheetName_;
};

}  // namespace ZnPlatform
