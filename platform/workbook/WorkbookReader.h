#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace ZnPlatform {

// The cells of one sheet's used range: the bounding box of the cells that
// hold a value, row by row, every row as wide as the box. A value is a
// QString, a double, a bool, a QDate, a QDateTime or a QTime; an empty cell
// is an invalid QVariant.
using SheetCells = QVector<QVector<QVariant>>;

// Reads the sheets of a workbook file: ".xlsx" (Office Open XML), ".xls"
// (BIFF) or ".csv" (one sheet named after the file). GUI-free; every length
// read from the file is checked before it is trusted.
class WorkbookReader {
 public:
  // Used ranges larger than this many cells are refused.
  static constexpr qint64 kMaxCells = 4 * 1024 * 1024;

  virtual ~WorkbookReader() = default;

  // Sheet names in workbook order.
  virtual QStringList sheetNames() const = 0;
  // False when the workbook has no sheet of exactly that name or the sheet
  // cannot be read; error then says why.
  virtual bool usedRange(const QString& sheet, SheetCells* cells, QString* error) = 0;

  // The reader for the file, chosen by its content (then by its extension);
  // null with a reason when the file cannot be opened as a workbook.
  static std::unique_ptr<WorkbookReader> open(const QString& path, QString* error);
};

}  // namespace ZnPlatform
